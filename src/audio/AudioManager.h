#pragma once

#include <memory>
#include <vector>

#include "audio/E_AudioClipType.h"
#include "audio/E_FadeType.h"
#include "audio/E_MusicClipType.h"
#include "audio/MusicData.h"
#include "audio/SoundData.h"
#include "platform/scene/Component.h"
#include "platform/scene/Singleton.h"
#include "platform/scene/Task.h"

namespace engine {
class AudioMixer;
class AudioMixerGroup;
class GameObject;
} // namespace engine

namespace Tessory::Managers {

// Plays the game's sound effects and music by type. Every list entry gets an audio source
// of its own at creation, so a sound restarts instead of overlapping itself.
class AudioManager : public engine::Component, public engine::Singleton<AudioManager> {
public:
    std::shared_ptr<engine::AudioMixer> mixer;
    std::shared_ptr<engine::AudioMixerGroup> musicMixer;
    std::shared_ptr<engine::AudioMixerGroup> sfxMixer;
    std::vector<MusicData> musicList;

private:
    engine::GameObject* _musicGroup = nullptr;
    E_MusicClipType _lastMusicPlaying = E_MusicClipType::None;

public:
    std::vector<SoundData> soundsList;

private:
    engine::GameObject* _soundsGroup = nullptr;

public:
    bool isMusicAllowed = false;

    // Restarts the sound, unless p_stopWhilePlaying and it is playing already.
    void PlaySound(E_AudioClipType p_audioClipType, bool p_stopWhilePlaying);
    void StopSound(E_AudioClipType p_audioClipType);
    void FadeSound(E_FadeType p_fadeType, E_AudioClipType p_audioClipType, float p_fadeDuration);
    void PlayMusic(E_MusicClipType p_musicClipType);
    void StopMusic(E_MusicClipType p_musicClipType);
    void FadeMusic(E_FadeType p_fadeType, E_MusicClipType p_musicClipType, float p_fadeDuration);
    // Off, or back on with a 2 s fade-in of the last track.
    void SwitchMusicBehaviour();
    // The rising ticks while the intelligence score counts up.
    void PlayIntelligenceSound();
    // Silences the whole mix while a full-screen ad is open.
    void MuteMasterAudio(bool p_state);
    void CreateAudioSourceList();

    static constexpr float MUTED_DECIBELS = -80.0f;
    static constexpr int INTELLIGENCE_TICKS = 15;
    static constexpr float INTELLIGENCE_TICK_SECONDS = 0.065f;
    static constexpr float MUSIC_SWITCH_FADE_SECONDS = 2.0f;

private:
    void Awake() override;
    void OnDestroy() override;
    engine::Task C_PlayIntelligenceSound();
};

} // namespace Tessory::Managers
