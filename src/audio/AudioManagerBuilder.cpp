#include "audio/AudioManagerBuilder.h"

#include <string>
#include <string_view>

#include "audio/AudioManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/io/Paths.h"
#include "platform/scene/GameObject.h"

namespace Tessory::Managers {
namespace {
// Effects play at full volume; the music sits under them.
constexpr float SOUND_VOLUME = 1.0f;
constexpr float MUSIC_VOLUME = 0.5f;
// The browser's data carries the effects as Ogg Vorbis, a third of the WAVs' download; the
// desktop reads its WAVs, which decode without a codec.
#ifdef FIVEFOLD_EFFECTS_OGG
constexpr std::string_view EFFECT_EXTENSION = ".ogg";
#else
constexpr std::string_view EFFECT_EXTENSION = ".wav";
#endif

std::shared_ptr<engine::AudioClip> LoadClip(const std::filesystem::path& p_assetsDir,
                                            std::string_view p_name) {
    return engine::AudioClip::Load(p_assetsDir / "sounds" / (std::string(p_name).append(EFFECT_EXTENSION)));
}
} // namespace

AudioManager& BuildAudioManager(engine::GameObject& p_parent, const std::filesystem::path& p_assetsDir) {
    auto& object = engine::GameObject::Create("AudioManager", &p_parent);
    auto& manager = object.AddComponent<AudioManager>();

    manager.mixer = engine::AudioMixer::Create("MainMixer");
    manager.musicMixer = manager.mixer->AddGroup("Music");
    manager.sfxMixer = manager.mixer->AddGroup("Sfx");

    MusicData background;
    background.clipType = E_MusicClipType::Background;
    // The loop is long: Ogg Vorbis, played from its file instead of sitting decoded in memory.
    background.clip = engine::AudioClip::LoadStreamed(
        p_assetsDir / "sounds" / (std::string(ToString(E_MusicClipType::Background)) + ".ogg"));
    background.loop = true;
    background.volume = MUSIC_VOLUME;
    manager.musicList.push_back(std::move(background));

    // Every effect in value order, None included: a button left without a tap sound of its
    // own gets the neutral tap.
    for (std::size_t i = 0; i < AUDIO_CLIP_TYPE_NAMES.size(); ++i) {
        SoundData sound;
        sound.clipType = static_cast<E_AudioClipType>(i);
        sound.clip = LoadClip(p_assetsDir, AUDIO_CLIP_TYPE_NAMES[i]);
        sound.loop = false;
        sound.volume = SOUND_VOLUME;
        manager.soundsList.push_back(std::move(sound));
    }
    return manager;
}

AudioManager& BuildAudioManager(engine::GameObject& p_parent) {
    return BuildAudioManager(p_parent, engine::Paths::StreamingAssetsPath());
}

} // namespace Tessory::Managers
