#pragma once

#include <memory>

namespace engine {

class AudioBackend;
class AudioRecordingBackend;
class AudioSource;

// The process's audio back end. Until the application opens the device, audio is silent
// (a recording back end that keeps no log), so headless runs and tests never touch a device.
class Audio {
public:
    static std::shared_ptr<AudioBackend> Backend();
    // Sources created from now on use this back end; existing ones keep theirs.
    static void SetBackend(std::shared_ptr<AudioBackend> p_backend);

    // Opens SDL_mixer on the default device at the first call and reuses it afterwards:
    // closing a device costs twice its buffer, so it stays open for the life of the process.
    // Without a device it runs silent, with one log line. With p_openLater the device opens
    // at the back end's OpenOutput instead (the game: after its first frame).
    static std::shared_ptr<AudioBackend> UseSdlMixer(bool p_openLater = false);
    // A fresh recording back end, current from now on. Tests.
    static std::shared_ptr<AudioRecordingBackend> UseRecording();
    // Back to silence, and closes the device once its last source and clip are gone. At exit.
    static void Shutdown();

    // Re-applies every live source's gain after a mixer or group volume changed.
    static void RefreshGains();

private:
    friend class AudioSource;
    static void Register(AudioSource& p_source);
    static void Unregister(AudioSource& p_source);
};

} // namespace engine
