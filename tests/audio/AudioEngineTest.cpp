#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "AudioFixture.h"
#include "audio/AudioManager.h"
#include "audio/AudioManagerBuilder.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSdlMixerBackend.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTweens.h"
#include "platform/io/LogCapture.h"
#include "platform/loop/Engine.h"
#include "platform/scene/GameObject.h"

using namespace engine;
using Kind = AudioRecordingBackend::Kind;

namespace {
class AudioEngineTest : public fivefold_test::AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        mixer = AudioMixer::Create("Mixer");
        music = mixer->AddGroup("Music");
        sfx = mixer->AddGroup("Sfx");
        holder = &GameObject::Create("Sources");
    }
    AudioSource& NewSource(std::shared_ptr<AudioMixerGroup> p_group, float p_length = 1.0f) {
        auto& source = holder->AddComponent<AudioSource>();
        source.SetClip(AudioClip::Silent("Clip", p_length));
        source.SetOutput(std::move(p_group));
        return source;
    }

    std::shared_ptr<AudioMixer> mixer;
    std::shared_ptr<AudioMixerGroup> music;
    std::shared_ptr<AudioMixerGroup> sfx;
    GameObject* holder = nullptr;
};
} // namespace

TEST(AudioMixerGroupTest, DecibelsToGain) {
    struct Case {
        float decibels;
        float gain;
    };
    for (const Case c : {Case{0, 1}, Case{-6.0206f, 0.5f}, Case{-20, 0.1f}, Case{-40, 0.01f},
                         Case{6.0206f, 2}, Case{-79.9f, 1.0116e-4f}, Case{-80, 0}, Case{-200, 0}}) {
        EXPECT_NEAR(AudioMixerGroup::DecibelsToGain(c.decibels), c.gain, 1e-4f * std::max(1.0f, c.gain))
            << c.decibels;
    }
}

TEST_F(AudioEngineTest, ExposedParametersAndGroupVolumesReachEverySource) {
    AudioSource& song = NewSource(music);
    AudioSource& click = NewSource(sfx);
    song.SetVolume(0.5f);

    float value = 1;
    ASSERT_TRUE(mixer->GetFloat("MasterVolume", value));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(mixer->SetFloat("Volume", -10));
    EXPECT_FALSE(mixer->GetFloat("Volume", value));

    ASSERT_TRUE(mixer->SetFloat("MasterVolume", -20));
    EXPECT_NEAR(recorder->Gain(song.Channel()), 0.05f, 1e-6);
    EXPECT_NEAR(recorder->Gain(click.Channel()), 0.1f, 1e-6);

    music->SetVolumeDecibels(-6.0206f);
    EXPECT_NEAR(recorder->Gain(song.Channel()), 0.025f, 1e-5);
    EXPECT_NEAR(recorder->Gain(click.Channel()), 0.1f, 1e-6);

    // A group volume exposed by name, and a group of another mixer refused.
    EXPECT_TRUE(mixer->ExposeVolume("SfxVolume", *sfx));
    EXPECT_FALSE(mixer->ExposeVolume("Other", *AudioMixer::Create("Other")->Master()));
    ASSERT_TRUE(mixer->SetFloat("SfxVolume", -80));
    EXPECT_EQ(recorder->Gain(click.Channel()), 0);
    EXPECT_EQ(click.EffectiveGain(), 0);

    // Values outside the fader's range are clamped.
    mixer->SetFloat("MasterVolume", 50);
    ASSERT_TRUE(mixer->GetFloat("MasterVolume", value));
    EXPECT_EQ(value, AudioMixerGroup::MAX_DECIBELS);
}

TEST_F(AudioEngineTest, GroupKeepsItsMixerAlive) {
    std::weak_ptr<AudioMixer> weak = mixer;
    AudioSource& source = NewSource(music);
    mixer.reset();
    music.reset();
    sfx.reset();
    ASSERT_FALSE(weak.expired());
    source.Output()->Parent()->SetVolumeDecibels(-20);
    EXPECT_NEAR(recorder->Gain(source.Channel()), 0.1f, 1e-6);
    source.SetOutput(nullptr);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(recorder->Gain(source.Channel()), 1);
}

TEST_F(AudioEngineTest, PlayRestartsAndPlaysForTheClipLength) {
    AudioSource& source = NewSource(sfx, 0.5f);
    EXPECT_FALSE(source.IsPlaying());
    source.Play();
    Frames(20);
    EXPECT_TRUE(source.IsPlaying());
    source.Play(); // from the beginning again
    Frames(29);
    EXPECT_TRUE(source.IsPlaying());
    Frames(1);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(recorder->PlayFrames("Clip"), (std::vector<std::int64_t>{0, 20}));

    source.SetLoop(true);
    source.Play();
    Seconds(3);
    EXPECT_TRUE(source.IsPlaying());
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());

    // A new clip stops the old one; no clip is silence.
    source.Play();
    source.SetClip(nullptr);
    EXPECT_FALSE(source.IsPlaying());
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioEngineTest, VolumeIsClampedAndTweened) {
    AudioSource& source = NewSource(sfx);
    source.SetVolume(1.5f);
    EXPECT_EQ(source.Volume(), 1);
    source.SetVolume(-1);
    EXPECT_EQ(source.Volume(), 0);

    tween::Volume(source, 1, 0.5f).SetEase(Ease::Linear);
    Frames(15);
    EXPECT_NEAR(source.Volume(), 0.5f, 1e-5);
    EXPECT_NEAR(recorder->Gain(source.Channel()), 0.5f, 1e-5);
    Frames(15);
    EXPECT_EQ(source.Volume(), 1);
}

TEST_F(AudioEngineTest, PauseFreezesPlaybackAndDestroyFreesTheChannel) {
    AudioSource& source = NewSource(sfx, 0.5f);
    Frames(1); // awake: application events reach awake components only
    source.Play();
    Frames(15);
    Engine::SendApplicationPause(true);
    Seconds(2);
    EXPECT_TRUE(source.IsPlaying());
    Engine::SendApplicationPause(false);
    Frames(14);
    EXPECT_TRUE(source.IsPlaying());
    Frames(1);
    EXPECT_FALSE(source.IsPlaying());
    ASSERT_EQ(EntriesOf(Kind::Pause, source.Channel()).size(), 1u);
    ASSERT_EQ(EntriesOf(Kind::Resume, source.Channel()).size(), 1u);

    tween::Volume(source, 0, 1);
    EXPECT_EQ(recorder->OpenChannels(), 1u);
    GameObject::Destroy(*holder);
    EXPECT_EQ(recorder->OpenChannels(), 0u);
    Frames(2); // the tween on the destroyed source stops silently
    EXPECT_EQ(Tweens::Count(), 0u);
}

TEST_F(AudioEngineTest, RecordingLoadReadsTheWavLengthAndLogsAnUnreadableFile) {
    fivefold_test::ScratchFolder dir;
    fivefold_test::WriteToneWav(dir.Path() / "Tone.wav", 0.25);
    const auto tone = AudioClip::Load(dir.Path() / "Tone.wav");
    EXPECT_EQ(tone->Name(), "Tone");
    EXPECT_NEAR(tone->Length(), 0.25f, 1e-4);

    engine::LogCapture log;
    const auto missing = AudioClip::Load(dir.Path() / "Missing.wav");
    EXPECT_EQ(missing->Name(), "Missing");
    EXPECT_EQ(missing->Length(), 0);
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_EQ(
        log.Texts()[0].rfind("AudioClip::Load(): cannot read " + (dir.Path() / "Missing.wav").string(), 0),
        0u)
        << log.Texts()[0];

    // A clip that could not be read plays silence.
    auto& source = GameObject::Create("Source").AddComponent<AudioSource>();
    source.SetClip(missing);
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
}

// The real mixer on SDL's dummy driver: files decode and play. It stays open for the rest
// of the process.
TEST_F(AudioEngineTest, SdlMixerLoadsAndPlaysAWav) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    fivefold_test::ScratchFolder dir;
    fivefold_test::WriteToneWav(dir.Path() / "Tone.wav", 2.0);
    {
        const auto backend = std::dynamic_pointer_cast<AudioSdlMixerBackend>(Audio::UseSdlMixer());
        ASSERT_TRUE(backend);
        ASSERT_TRUE(backend->IsOpen());
        EXPECT_EQ(Audio::UseSdlMixer(), backend) << "opened once per process";

        const auto clip = AudioClip::Load(dir.Path() / "Tone.wav");
        EXPECT_TRUE(clip->HasSamples());
        EXPECT_NEAR(clip->Length(), 2.0f, 0.01f); // resampled to the device rate, same length

        engine::LogCapture log;
        std::ofstream(dir.Path() / "Broken.wav") << "not a sound";
        EXPECT_FALSE(AudioClip::Load(dir.Path() / "Broken.wav")->HasSamples());
        EXPECT_EQ(log.Texts().size(), 1u);

        auto& first = GameObject::Create("A").AddComponent<AudioSource>();
        auto& second = GameObject::Create("B").AddComponent<AudioSource>();
        EXPECT_NE(first.Channel(), second.Channel());
        first.SetClip(clip);
        first.SetOutput(mixer->Master());
        first.Play();
        EXPECT_TRUE(first.IsPlaying());
        EXPECT_FALSE(second.IsPlaying());
        mixer->SetFloat("MasterVolume", -6);
        first.Stop();
        EXPECT_FALSE(first.IsPlaying());

        // The shipped clips, decoded by the device, through the manager the play scene builds.
        auto& manager = Tessory::Managers::BuildAudioManager(GameObject::Create("Scene"));
        Frames(1);
        manager.PlayMusic(E_MusicClipType::Background);
        manager.PlaySound(E_AudioClipType::Win, false);
        for (const auto& entry : manager.soundsList) {
            EXPECT_TRUE(entry.clip->HasSamples()) << entry.clip->Name();
        }
        EXPECT_TRUE(manager.musicList[0].source->IsPlaying());
        EXPECT_TRUE(manager.soundsList[4].source->IsPlaying());
        manager.MuteMasterAudio(true);
        EXPECT_TRUE(manager.musicList[0].source->IsPlaying());
        EXPECT_EQ(log.Texts().size(), 1u) << "nothing logged but the broken file";
        Engine::Reset();
    }
    Audio::UseRecording();
}

TEST_F(AudioEngineTest, SdlMixerStreamsMusicBesideDecodedEffects) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    fivefold_test::ScratchFolder dir;
    fivefold_test::WriteToneWav(dir.Path() / "Music.wav", 3.0);
    fivefold_test::WriteToneWav(dir.Path() / "Effect.wav", 2.0);
    {
        const auto backend = Audio::UseSdlMixer();
        engine::LogCapture log;
        const auto music = AudioClip::LoadStreamed(dir.Path() / "Music.wav");
        const auto effect = AudioClip::Load(dir.Path() / "Effect.wav");
        EXPECT_NEAR(music->Length(), 3.0f, 0.01f); // from the header, nothing decoded
        EXPECT_NEAR(effect->Length(), 2.0f, 0.01f);
        backend->DecodePending();

        auto& musicSource = GameObject::Create("Music").AddComponent<AudioSource>();
        auto& effectSource = GameObject::Create("Effect").AddComponent<AudioSource>();
        musicSource.SetClip(music);
        musicSource.SetLoop(true);
        effectSource.SetClip(effect);
        musicSource.Play();
        effectSource.Play();
        EXPECT_TRUE(musicSource.IsPlaying());
        EXPECT_TRUE(effectSource.IsPlaying());
        // Each channel stops alone, the stream included.
        effectSource.Stop();
        EXPECT_TRUE(musicSource.IsPlaying());
        EXPECT_FALSE(effectSource.IsPlaying());
        effectSource.Play();
        musicSource.Stop();
        EXPECT_FALSE(musicSource.IsPlaying());
        EXPECT_TRUE(effectSource.IsPlaying());
        // The stream follows its channel to another source.
        effectSource.SetClip(music);
        effectSource.Play();
        EXPECT_TRUE(effectSource.IsPlaying());
        EXPECT_FALSE(musicSource.IsPlaying());
        EXPECT_TRUE(log.Texts().empty());
        Engine::Reset();
    }
    Audio::UseRecording();
}

TEST_F(AudioEngineTest, SdlMixerOpenedLaterTakesOverWhatTheSourcesAskedBefore) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    fivefold_test::ScratchFolder dir;
    fivefold_test::WriteToneWav(dir.Path() / "Music.wav", 3.0);
    fivefold_test::WriteToneWav(dir.Path() / "Effect.wav", 2.0);
    {
        const auto backend = std::make_shared<AudioSdlMixerBackend>(true);
        Audio::SetBackend(backend);
        EXPECT_FALSE(backend->IsOpen());
        const auto music = AudioClip::LoadStreamed(dir.Path() / "Music.wav");
        const auto effect = AudioClip::Load(dir.Path() / "Effect.wav");
        EXPECT_NEAR(effect->Length(), 2.0f, 0.01f);

        auto& musicSource = GameObject::Create("Music").AddComponent<AudioSource>();
        auto& stopped = GameObject::Create("Stopped").AddComponent<AudioSource>();
        auto& paused = GameObject::Create("Paused").AddComponent<AudioSource>();
        musicSource.SetClip(music);
        musicSource.SetLoop(true);
        musicSource.SetOutput(mixer->Master());
        mixer->SetFloat("MasterVolume", -6);
        musicSource.Play();
        stopped.SetClip(effect);
        stopped.Play();
        stopped.Stop();
        paused.SetClip(effect);
        paused.Play();
        backend->SetPaused(paused.Channel(), true);
        EXPECT_TRUE(musicSource.IsPlaying());
        EXPECT_FALSE(stopped.IsPlaying());

        backend->DecodePending();
        ASSERT_TRUE(backend->IsOpen());
        EXPECT_TRUE(musicSource.IsPlaying());
        EXPECT_FALSE(stopped.IsPlaying());
        // Paused on the device as asked, and resumes from there.
        EXPECT_TRUE(paused.IsPlaying());
        backend->SetPaused(paused.Channel(), false);
        EXPECT_TRUE(paused.IsPlaying());
        Engine::Reset();
    }
    Audio::UseRecording();
}

// Runs in a fresh process, so that the device opened by another test is not reused.
TEST_F(AudioEngineTest, WithoutADeviceSdlMixerRunsSilentWithOneLogLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fivefold_test::ScratchFolder dir;
    fivefold_test::WriteToneWav(dir.Path() / "Tone.wav", 0.5);
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
            std::string problems;
            {
                engine::LogCapture log;
                const auto device = std::make_shared<AudioSdlMixerBackend>();
                AudioSdlMixerBackend& backend = *device;
                if (backend.IsOpen()) {
                    problems += "device opened; ";
                }
                const auto clip = backend.LoadClip(dir.Path() / "Tone.wav", false);
                const int channel = backend.OpenChannel();
                backend.SetGain(channel, 0.5f);
                backend.Play(channel, clip.get(), true);
                if (backend.IsPlaying(channel) || clip->HasSamples() || clip->Name() != "Tone") {
                    problems += "not silent; ";
                }
                const auto lines = log.Texts();
                if (lines.size() != 1 ||
                    lines[0].rfind("AudioSdlMixerBackend::OpenDevice(): no audio device (", 0) != 0 ||
                    lines[0].find("); running silent") == std::string::npos) {
                    problems += "expected one log line, got " + std::to_string(lines.size()) + "; ";
                }
            }
            std::fputs(problems.c_str(), stderr);
            std::exit(problems.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A machine without a sound card: the device is not probed (which prints a screen of ALSA
// errors), the game says once that it runs silent.
TEST(AudioOutputTest, ADeviceIsProbedOnlyWhereAnOutputMayExist) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("fivefold_audio_hints_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "snd");
    std::filesystem::create_directories(root / "run");
    const auto touch = [](const std::filesystem::path& p_file) {
        std::filesystem::create_directories(p_file.parent_path());
        std::ofstream(p_file) << "";
    };
    using Hints = engine::AudioSdlMixerBackend::OutputHints;
    const Hints none{"", "", root / "run", root / "snd"};
    EXPECT_FALSE(engine::AudioSdlMixerBackend::OutputMayExist(none));
    touch(root / "snd" / "controlC0");
    touch(root / "snd" / "pcmC0D0c");
    EXPECT_FALSE(engine::AudioSdlMixerBackend::OutputMayExist(none)) << "a capture device plays nothing";
    EXPECT_TRUE(engine::AudioSdlMixerBackend::OutputMayExist({"dummy", "", root / "run", root / "snd"}));
    EXPECT_TRUE(engine::AudioSdlMixerBackend::OutputMayExist({"", "tcp:host", root / "run", root / "snd"}));
    EXPECT_FALSE(engine::AudioSdlMixerBackend::OutputMayExist({"", "", root / "missing", root / "missing"}));
    touch(root / "run" / "pipewire-0");
    EXPECT_TRUE(engine::AudioSdlMixerBackend::OutputMayExist(none));
    std::filesystem::remove(root / "run" / "pipewire-0");
    touch(root / "snd" / "pcmC1D3p");
    EXPECT_TRUE(engine::AudioSdlMixerBackend::OutputMayExist(none));
    std::filesystem::remove_all(root);
}
