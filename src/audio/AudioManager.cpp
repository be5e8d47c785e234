/*
 * Plays, stops and fades sounds and music by clip type. Awake gives each list entry an audio
 * source and stores the pointer in the entry; later calls look the entry up by type, so the lists
 * must be filled before Awake runs. A type without an entry or source plays nothing and raises no
 * error. The last track asked for is remembered, so that music switched off can be brought back.
 */
#include "audio/AudioManager.h"

#include <algorithm>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTweens.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Tasks.h"

namespace Tessory::Managers {
namespace {
// The first entry of the type in list order; a duplicate never plays.
template <typename Data, typename Type>
engine::AudioSource* FirstSource(const std::vector<Data>& p_list, Type p_type) {
    // Null stands for two cases, no entry of the type and an entry without a source; callers treat
    // both alike.
    const auto it =
        std::find_if(p_list.begin(), p_list.end(), [&](const Data& d) { return d.clipType == p_type; });
    return it != p_list.end() ? it->source : nullptr;
}

// Gives the whole entry, for callers that also need its volume. The pointer leads into the vector
// and is invalid once the list reallocates.
template <typename Data, typename Type>
const Data* FirstEntry(const std::vector<Data>& p_list, Type p_type) {
    const auto it =
        std::find_if(p_list.begin(), p_list.end(), [&](const Data& d) { return d.clipType == p_type; });
    return it != p_list.end() ? &*it : nullptr;
}

// No ease is named: the tweens' default applies. A tween still running on the source is
// left alone.
void Fade(E_FadeType p_fadeType, const BaseSoundData& p_entry, float p_fadeDuration) {
    engine::AudioSource* source = p_entry.source;
    if (source == nullptr) {
        return;
    }
    switch (p_fadeType) {
    case E_FadeType::FadeIn:
        // Silenced before Play, so that the clip is not heard at its old volume first. The target
        // is the entry's own volume: the background music, built with 0.5, climbs from 0 to 0.5.
        source->SetVolume(0);
        source->Play();
        engine::tween::Volume(*source, p_entry.volume, p_fadeDuration);
        break;
    // The stop waits for the end of the tween, so the clip stays audible while it fades. The
    // callback holds only the bare source pointer.
    case E_FadeType::FadeOut:
        // The volume stays at 0 after the stop; a play or fade-in sets it again.
        engine::tween::Volume(*source, 0, p_fadeDuration).OnComplete([source] { source->Stop(); });
        break;
    }
}

template <typename Data>
void CreateSources(engine::GameObject& p_group, std::vector<Data>& p_list,
                   const std::shared_ptr<engine::AudioMixerGroup>& p_output) {
    for (Data& entry : p_list) {
        auto& source = p_group.AddComponent<engine::AudioSource>();
        // The loop runs by reference so that the pointer lands in the list itself and not in a
        // copy. The source belongs to the group object; the entry only points to it.
        entry.source = &source;
        source.SetClip(entry.clip);
        source.SetOutput(p_output);
        source.SetLoop(entry.loop);
        source.SetVolume(entry.volume);
    }
}
} // namespace

void AudioManager::Awake() {
    ClaimInstance(this);
    CreateAudioSourceList();
}

void AudioManager::OnDestroy() {
    ReleaseInstance();
}

// To be called once, which Awake does: a further call would add new groups and sources and point
// the entries at them, without removing the earlier ones.
void AudioManager::CreateAudioSourceList() {
    _musicGroup = &engine::GameObject::Create("MUSIC_LIST", &gameObject());
    CreateSources(*_musicGroup, musicList, musicMixer);
    _soundsGroup = &engine::GameObject::Create("SOUND_LIST", &gameObject());
    CreateSources(*_soundsGroup, soundsList, sfxMixer);
}

// p_stopWhilePlaying stops the call, not the sound: a sound already running plays on undisturbed.
void AudioManager::PlaySound(E_AudioClipType p_audioClipType, bool p_stopWhilePlaying) {
    engine::AudioSource* source = FirstSource(soundsList, p_audioClipType);
    if (source == nullptr || (p_stopWhilePlaying && source->IsPlaying())) {
        return;
    }
    source->Play();
}

void AudioManager::StopSound(E_AudioClipType p_audioClipType) {
    if (engine::AudioSource* source = FirstSource(soundsList, p_audioClipType)) {
        source->Stop();
    }
}

void AudioManager::FadeSound(E_FadeType p_fadeType, E_AudioClipType p_audioClipType, float p_fadeDuration) {
    if (const SoundData* entry = FirstEntry(soundsList, p_audioClipType)) {
        Fade(p_fadeType, *entry, p_fadeDuration);
    }
}

void AudioManager::PlayMusic(E_MusicClipType p_musicClipType) {
    // Noted before the lookup, so even a type without an entry becomes the one that
    // SwitchMusicBehaviour fades in. isMusicAllowed is not consulted here; respecting it is up to
    // the caller.
    _lastMusicPlaying = p_musicClipType;
    const MusicData* entry = FirstEntry(musicList, p_musicClipType);
    if (entry == nullptr || entry->source == nullptr) {
        return;
    }
    // Needed because a finished fade-out leaves the source at volume 0.
    entry->source->SetVolume(entry->volume);
    entry->source->Play();
}

void AudioManager::StopMusic(E_MusicClipType p_musicClipType) {
    if (engine::AudioSource* source = FirstSource(musicList, p_musicClipType)) {
        source->Stop();
    }
}

void AudioManager::FadeMusic(E_FadeType p_fadeType, E_MusicClipType p_musicClipType, float p_fadeDuration) {
    const MusicData* entry = FirstEntry(musicList, p_musicClipType);
    if (entry == nullptr) {
        return;
    }
    // A fade-out must not change the remembered track, or switching the music on again could bring
    // back the one that was leaving. Unlike in PlayMusic, a type without an entry is not
    // remembered.
    if (p_fadeType == E_FadeType::FadeIn) {
        _lastMusicPlaying = p_musicClipType;
    }
    Fade(p_fadeType, *entry, p_fadeDuration);
}

void AudioManager::SwitchMusicBehaviour() {
    const bool wasAllowed = isMusicAllowed;
    isMusicAllowed = !wasAllowed;
    if (wasAllowed) {
        // Stops the whole list and not just the remembered track, since an earlier one may still
        // be fading out.
        for (const MusicData& entry : musicList) {
            if (entry.source != nullptr) {
                entry.source->Stop();
            }
        }
    } else {
        // Before any track was asked for, the remembered type is None; with no such entry in the
        // list, only the flag changes.
        FadeMusic(E_FadeType::FadeIn, _lastMusicPlaying, MUSIC_SWITCH_FADE_SECONDS);
    }
}

void AudioManager::PlayIntelligenceSound() {
    engine::Tasks::Start(C_PlayIntelligenceSound());
}

engine::Task AudioManager::C_PlayIntelligenceSound() {
    // Bound to no object, so switching the manager off does not cut the sequence; but it
    // must not outlive the manager it plays through.
    const auto alive = gameObject().LifeToken();
    // Looks only at the local token and not at the manager, which may be destroyed by the time a
    // wait ends. A token that cannot be locked and one that holds false both count as gone.
    const auto gone = [&alive] {
        const auto life = alive.lock();
        return !life || !*life;
    };
    // 15 ticks, 0.065 s apart, put the closing sound about 0.975 s after the first tick. Passing
    // false restarts the tick even if the previous one still sounds.
    for (int i = 0; i < INTELLIGENCE_TICKS; ++i) {
        PlaySound(E_AudioClipType::IntelligenceIncreaseStart, false);
        co_await engine::WaitForSeconds{INTELLIGENCE_TICK_SECONDS};
        // Must directly follow the wait, before a member is used again; after the last tick it
        // also guards the closing sound.
        if (gone()) {
            co_return;
        }
    }
    PlaySound(E_AudioClipType::IntelligenceIncreaseEnd, false);
}

void AudioManager::MuteMasterAudio(bool p_state) {
    if (mixer) {
        // 0 dB leaves the mix as it is; -80 dB scales the amplitude to 0.0001. Acting on the mixer
        // leaves source volumes and running fades alone.
        mixer->SetFloat("MasterVolume", p_state ? MUTED_DECIBELS : 0.0f);
    }
}

} // namespace Tessory::Managers
