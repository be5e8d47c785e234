/*
 * Sends a haptic play to one of two places: while recording is on it is stored with the current
 * frame count and not logged, otherwise it becomes a debug line.
 */
#include "platform/sdk/Haptics.h"

#include <spdlog/spdlog.h>

#include "platform/scene/Time.h"

namespace engine {

std::string_view HapticPresetName(HapticPreset p_preset) {
    switch (p_preset) {
    case HapticPreset::LightImpact:
        return "LightImpact";
    case HapticPreset::SoftImpact:
        return "SoftImpact";
    case HapticPreset::Success:
        return "Success";
    case HapticPreset::Failure:
        return "Failure";
    }
    return "Unknown";
}

void Haptics::Play(HapticPreset p_preset) {
    if (s_recording) {
        s_recorded.push_back({p_preset, Time::frameCount()});
        return;
    }
    spdlog::debug("[Haptics] {}", HapticPresetName(p_preset));
}

void Haptics::SetRecording(bool p_recording) {
    s_recording = p_recording;
    // Runs when switching on and off alike, so a test must read Recorded() before it turns
    // recording off.
    s_recorded.clear();
}

} // namespace engine
