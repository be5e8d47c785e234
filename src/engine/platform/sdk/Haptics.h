#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

enum class HapticPreset { LightImpact, SoftImpact, Success, Failure };

std::string_view HapticPresetName(HapticPreset p_preset);

// The device's haptic presets. Desktops have no actuator: a play writes a debug line. With
// recording on (tests), every play is kept with the frame it happened in instead.
class Haptics {
public:
    struct Played {
        HapticPreset preset;
        std::int64_t frame;
    };

    static void Play(HapticPreset p_preset);

    static void SetRecording(bool p_recording);
    static const std::vector<Played>& Recorded() { return s_recorded; }
    static void ClearRecorded() { s_recorded.clear(); }

private:
    static inline bool s_recording = false;
    static inline std::vector<Played> s_recorded;
};

} // namespace engine
