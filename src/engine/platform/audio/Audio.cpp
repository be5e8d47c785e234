/*
 * Keeps the process-wide audio state: the back end in use, the SDL_mixer device once made, and the
 * list of registered sources. The device is held apart from the current back end, so switching to
 * another one leaves it alive for UseSdlMixer to return to.
 */
#include "platform/audio/Audio.h"

#include <algorithm>
#include <vector>

#include "platform/audio/AudioRecordingBackend.h"
#include "platform/audio/AudioSdlMixerBackend.h"
#include "platform/audio/AudioSource.h"

namespace engine {
namespace {
struct State {
    std::shared_ptr<AudioBackend> current;
    std::shared_ptr<AudioBackend> device;
    // Not owned: a source must unregister before it is destroyed, or RefreshGains would follow a
    // dangling pointer.
    std::vector<AudioSource*> sources;
};

State& S() {
    // Never destroyed: sources may still leave while the program exits.
    static State* state = new State;
    return *state;
}
} // namespace

std::shared_ptr<AudioBackend> Audio::Backend() {
    if (!S().current) {
        S().current = std::make_shared<AudioRecordingBackend>(false);
    }
    return S().current;
}

void Audio::SetBackend(std::shared_ptr<AudioBackend> p_backend) {
    S().current = std::move(p_backend);
}

std::shared_ptr<AudioBackend> Audio::UseSdlMixer(bool p_openLater) {
    if (!S().device) {
        // p_openLater counts only when the device is made; later calls ignore it until Shutdown.
        S().device = std::make_shared<AudioSdlMixerBackend>(p_openLater);
    }
    S().current = S().device;
    return S().device;
}

std::shared_ptr<AudioRecordingBackend> Audio::UseRecording() {
    auto recorder = std::make_shared<AudioRecordingBackend>(true);
    S().current = recorder;
    return recorder;
}

void Audio::Shutdown() {
    S().current.reset();
    S().device.reset();
}

void Audio::RefreshGains() {
    for (AudioSource* source : S().sources) {
        // ApplyGain must not register or unregister sources, as that would invalidate this loop.
        source->ApplyGain();
    }
}

void Audio::Register(AudioSource& p_source) {
    S().sources.push_back(&p_source);
}

void Audio::Unregister(AudioSource& p_source) {
    std::erase(S().sources, &p_source);
}

} // namespace engine
