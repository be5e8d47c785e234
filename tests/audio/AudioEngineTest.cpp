#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "AudioFixture.h"
#include "audio/AudioManager.h"
#include "audio/AudioManagerBuilder.h"
#include "audio/E_AudioClipType.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSdlMixerBackend.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTweens.h"
#include "platform/audio/EffectDecoder.h"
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
    // Puts each source on the one holder object, so destroying the holder takes them all with it.
    // The clip is silent but has a length, which decides when playback ends, and its name Clip is
    // what PlayFrames looks up.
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
    // The gain is 10 to the power of decibels / 20, so -20 gives 0.1, and from -80 down it is
    // plain 0. At -79.9 the gain is still 1.0116e-4, just above the tolerance of 1e-4, so a result
    // of 0 there would fail.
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

    // -20 dB is a factor of 0.1: the song at volume 0.5 comes to 0.05, the click at full volume to
    // 0.1.
    ASSERT_TRUE(mixer->SetFloat("MasterVolume", -20));
    EXPECT_NEAR(recorder->Gain(song.Channel()), 0.05f, 1e-6);
    EXPECT_NEAR(recorder->Gain(click.Channel()), 0.1f, 1e-6);

    // Factors multiply along the chain of source, group and master: 0.5 times 0.5 times 0.1 is
    // 0.025 for the song. The click belongs to Sfx and stays at 0.1.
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
    // Dropping the fixture's own pointers leaves the source's output group as the one holder, and
    // through it the mixer lives on. Its parent is the master, so the -20 dB set there still
    // arrives at the channel as 0.1.
    mixer.reset();
    music.reset();
    sfx.reset();
    ASSERT_FALSE(weak.expired());
    source.Output()->Parent()->SetVolumeDecibels(-20);
    EXPECT_NEAR(recorder->Gain(source.Channel()), 0.1f, 1e-6);
    // Without an output the last reference goes, and the mixer with it; the source then plays
    // unscaled, at gain 1.
    source.SetOutput(nullptr);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(recorder->Gain(source.Channel()), 1);
}

TEST_F(AudioEngineTest, PlayRestartsAndPlaysForTheClipLength) {
    // Half a second is 30 frames at 60 a second. The restart after 20 frames counts from zero
    // again, so the end comes at frame 50 and not at 30, and the recorder lists starts at 0 and
    // 20.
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

    // Starts from the volume 0 left by the clamp above and runs for 30 frames, so 15 linear steps
    // reach 0.5 and the other 15 reach 1.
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
    // The clip lasts 30 frames: 15 pass before the pause, the two seconds inside it do not count,
    // and 14 plus 1 after it use up the rest. A paused source still reports that it is playing.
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

    // The tween would run for a second, but its source is destroyed before the next frame, so it
    // has to notice that and remove itself. The channel is free right after Destroy, without
    // waiting for a frame.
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
    // A failed load still returns a clip, named after the file and of length 0, which a source can
    // take like any other.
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
    // The last argument 0 keeps a driver already chosen in the environment. The variable has to be
    // set before the mixer opens the device.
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
        // Win is expected at position 4 of the list, so a change in the order of soundsList has to
        // be followed here.
        EXPECT_TRUE(manager.soundsList[4].source->IsPlaying());
        manager.MuteMasterAudio(true);
        EXPECT_TRUE(manager.musicList[0].source->IsPlaying());
        EXPECT_EQ(log.Texts().size(), 1u) << "nothing logged but the broken file";

        // The mixer is built in with WAV alone: neither a system SDL_mixer nor a library of
        // its other codecs is mapped, with the device open and every clip decoded.
        std::ifstream maps("/proc/self/maps");
        ASSERT_TRUE(maps);
        std::set<std::string> mapped;
        for (std::string line; std::getline(maps, line);) {
            for (const char* library :
                 {"libSDL2_mixer", "libfluidsynth", "libmodplug", "libxmp", "libopusfile", "libvorbisfile"}) {
                if (line.find(library) != std::string::npos) {
                    mapped.insert(library);
                }
            }
        }
        EXPECT_TRUE(mapped.empty()) << ::testing::PrintToString(mapped);
        // Sources made on this backend have to go before the recorder returns, since their
        // channels belong to the SDL mixer.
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
        backend->OpenOutput();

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
        // The same check the other way round: the streamed music stops and the effect goes on.
        effectSource.Play();
        musicSource.Stop();
        EXPECT_FALSE(musicSource.IsPlaying());
        EXPECT_TRUE(effectSource.IsPlaying());
        // The stream follows its channel to another source.
        effectSource.SetClip(music);
        // musicSource still holds the clip but was stopped; the stream now plays on the second
        // channel, and the first must not report it as its own.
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
        // Built with true, the backend leaves the device closed until OpenOutput. Until then
        // loading, lengths, gains and play state have to work without it.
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

        // The device has to take over three states at once: the music plays, the stopped source
        // stays silent although it was once asked to play, and the paused one arrives paused.
        backend->OpenOutput();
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

// A file whose header reads well but whose samples the mixer cannot decode (an unknown
// format tag): loading keeps its length, the first play logs once and plays nothing, later
// plays stay silent without another line.
TEST_F(AudioEngineTest, SdlMixerLogsAClipItCannotDecodeOnceAndPlaysNothing) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    fivefold_test::ScratchFolder dir;
    const std::filesystem::path file = dir.Path() / "Packed.wav";
    fivefold_test::WriteToneWav(file, 1.0);
    {
        std::fstream patch(file, std::ios::in | std::ios::out | std::ios::binary);
        // The RIFF header takes 12 bytes and the chunk header 8, so the tag sits at offset 20. It
        // is stored low byte first, which makes these two bytes 0x1234; the sizes stay as they
        // were, so the length still reads as one second.
        patch.seekp(20); // the fmt chunk's format tag
        patch.write("\x34\x12", 2);
    }
    {
        const auto backend = Audio::UseSdlMixer();
        ASSERT_TRUE(std::dynamic_pointer_cast<AudioSdlMixerBackend>(backend)->IsOpen());
        // Both ways of loading must behave alike. Clip, source and log are new in each round, so
        // the single line is counted per clip and not for the pair.
        for (const bool streamed : {false, true}) {
            SCOPED_TRACE(streamed ? "streamed" : "decoded");
            engine::LogCapture log;
            const auto clip = streamed ? AudioClip::LoadStreamed(file) : AudioClip::Load(file);
            EXPECT_NEAR(clip->Length(), 1.0f, 0.01f);
            EXPECT_TRUE(log.Texts().empty()) << "the header is sound";
            auto& source = GameObject::Create("Source").AddComponent<AudioSource>();
            source.SetClip(clip);
            source.Play();
            EXPECT_FALSE(source.IsPlaying());
            source.Play();
            EXPECT_FALSE(source.IsPlaying());
            // Taken after two plays, so the second added nothing. The prefix names Load even for
            // the streamed clip; the reason after the colon is left open.
            const auto lines = log.Texts();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].rfind("AudioClip::Load(): cannot read " + file.string() + ": ", 0), 0u)
                << lines[0];
        }
        Engine::Reset();
    }
    Audio::UseRecording();
}

// The effects as the browser build packs them (Ogg Vorbis from oggenc, built from the committed
// WAVs by the same rule) decode through the game's own decoder to the WAV's samples: the same
// length to a few frames, the same sound within the codec's noise, and not silent.
TEST_F(AudioEngineTest, SdlMixerDecodesTheBrowsersOggEffectsAsTheirWavs) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::filesystem::path oggs = FIVEFOLD_WEB_EFFECTS_DIR;
    const std::filesystem::path wavs = std::filesystem::path(FIVEFOLD_SOURCE_DATA_DIR) / "sounds";
    {
        const auto backend = Audio::UseSdlMixer();
        ASSERT_TRUE(std::dynamic_pointer_cast<AudioSdlMixerBackend>(backend)->IsOpen());
        int frequency = 0;
        Uint16 format = 0;
        int channels = 0;
        ASSERT_NE(Mix_QuerySpec(&frequency, &format, &channels), 0);
        ASSERT_EQ(format, AUDIO_S16SYS);
        const std::size_t frameBytes = sizeof(Sint16) * static_cast<std::size_t>(channels);
        engine::LogCapture log;
        for (const std::string_view name : AUDIO_CLIP_TYPE_NAMES) {
            SCOPED_TRACE(std::string(name));
            const std::filesystem::path ogg = oggs / (std::string(name) + ".ogg");
            const std::filesystem::path wav = wavs / (std::string(name) + ".wav");
            const std::unique_ptr<Mix_Chunk, void (*)(Mix_Chunk*)> packed(DecodeEffect(ogg), Mix_FreeChunk);
            const std::unique_ptr<Mix_Chunk, void (*)(Mix_Chunk*)> committed(DecodeEffect(wav),
                                                                             Mix_FreeChunk);
            ASSERT_TRUE(packed) << SDL_GetError();
            ASSERT_TRUE(committed) << SDL_GetError();
            const std::size_t frames = packed->alen / frameBytes;
            const std::size_t wavFrames = committed->alen / frameBytes;
            EXPECT_LE(std::max(frames, wavFrames) - std::min(frames, wavFrames), 4u);
            // What the clip says of its length before decoding, from the Ogg file's last page.
            EXPECT_NEAR(AudioClip::Load(ogg)->Length(), AudioClip::Load(wav)->Length(), 0.001f);

            const auto* a = reinterpret_cast<const Sint16*>(packed->abuf);
            const auto* b = reinterpret_cast<const Sint16*>(committed->abuf);
            const std::size_t samples = std::min(frames, wavFrames) * static_cast<std::size_t>(channels);
            double signal = 0;
            double noise = 0;
            int peak = 0;
            for (std::size_t i = 0; i < samples; ++i) {
                signal += static_cast<double>(b[i]) * b[i];
                noise += (static_cast<double>(a[i]) - b[i]) * (static_cast<double>(a[i]) - b[i]);
                peak = std::max(peak, std::abs(static_cast<int>(a[i])));
            }
            EXPECT_GT(peak, 32768 / 100) << "silent";
            EXPECT_GT(10 * std::log10(signal / std::max(noise, 1.0)), 20.0)
                << "decibels of signal over coding noise";

            auto& source = GameObject::Create("Source").AddComponent<AudioSource>();
            source.SetClip(AudioClip::Load(ogg));
            source.Play();
            EXPECT_TRUE(source.IsPlaying());
        }
        EXPECT_TRUE(log.Texts().empty()) << ::testing::PrintToString(log.Texts());
        Engine::Reset();
    }
    Audio::UseRecording();
}

namespace {
// Plays tones on a device of SDL's disk driver and reads back what it wrote; the problems
// found, empty if none.
std::string MixedOutputProblems(const std::filesystem::path& p_dir) {
    const std::filesystem::path output = p_dir / "output.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    std::string problems;
    {
        const auto device = std::make_shared<AudioSdlMixerBackend>();
        AudioSdlMixerBackend& backend = *device;
        if (!backend.IsOpen()) {
            return "the disk device did not open";
        }
        const auto tone = backend.LoadClip(p_dir / "Long.wav", false);
        const auto shortTone = backend.LoadClip(p_dir / "Short.wav", false);
        const auto loop = backend.LoadClip(p_dir / "Loop.wav", true);
        const auto shipped = backend.LoadClip(
            std::filesystem::path(FIVEFOLD_SOURCE_DATA_DIR) / "sounds" / "Background.ogg", true);
        const int effect = backend.OpenChannel();
        const int music = backend.OpenChannel();
        // One device buffer: 16-bit stereo frames.
        constexpr std::uintmax_t BUFFER = AudioSdlMixerBackend::BUFFER_FRAMES * 4;
        constexpr double TONE = 0.25 * 32767;
        const auto waitFor = [&](std::uintmax_t p_bytes) {
            std::error_code ec;
            for (int i = 0; i < 1000 && std::filesystem::file_size(output, ec) < p_bytes; ++i) {
                usleep(10000);
            }
            return std::filesystem::file_size(output, ec) >= p_bytes;
        };
        struct Step {
            const char* what;
            std::function<void()> act;
            double level;       // of the tone's amplitude, in every buffer of the window
            bool music = false; // the shipped music instead: heard at about its own level
        };
        const std::vector<Step> steps{
            {"nothing plays", [] {}, 0},
            {"an effect", [&] { backend.Play(effect, tone.get(), false); }, 1},
            {"at half gain", [&] { backend.SetGain(effect, 0.5f); }, 0.5},
            {"paused", [&] { backend.SetPaused(effect, true); }, 0},
            {"resumed", [&] { backend.SetPaused(effect, false); }, 0.5},
            {"stopped", [&] { backend.Stop(effect); }, 0},
            {"a short effect, ended",
             [&] {
                 backend.SetGain(effect, 1);
                 backend.Play(effect, shortTone.get(), false);
                 for (int i = 0; i < 1000 && backend.IsPlaying(effect); ++i) {
                     usleep(5000);
                 }
             },
             0},
            {"streamed music at a quarter, looping past its end",
             [&] {
                 backend.SetGain(music, 0.25f);
                 backend.Play(music, loop.get(), true);
             },
             0.25},
            {"the music stopped", [&] { backend.Stop(music); }, 0},
            {"the shipped Ogg Vorbis music",
             [&] {
                 backend.SetGain(music, 1);
                 backend.Play(music, shipped.get(), true);
             },
             0, true},
            {"the shipped music stopped", [&] { backend.Stop(music); }, 0},
        };
        for (const Step& step : steps) {
            step.act();
            std::error_code ec;
            const std::uintmax_t from = std::filesystem::file_size(output, ec) + 2 * BUFFER;
            const std::uintmax_t to = from + 6 * BUFFER; // past the loop's end
            if (!waitFor(to)) {
                problems += std::string(step.what) + ": the device wrote nothing; ";
                break;
            }
            std::ifstream in(output, std::ios::binary);
            in.seekg(static_cast<std::streamoff>(from));
            std::vector<std::int16_t> samples((to - from) / 2);
            in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(to - from));
            if (step.music) {
                // The music sits at about -14 dBFS over its length; any stretch of it is well
                // above silence and below full scale.
                double sum = 0;
                for (const std::int16_t sample : samples) {
                    sum += static_cast<double>(sample) * sample;
                }
                const double db = 10 * std::log10(std::max(sum / static_cast<double>(samples.size()), 1.0) /
                                                  (32768.0 * 32768.0));
                if (db < -26 || db > -6) {
                    problems += std::string(step.what) + ": heard at " + std::to_string(db) + " dBFS; ";
                }
                continue;
            }
            for (std::size_t b = 0; b < samples.size(); b += BUFFER / 2) {
                int peak = 0;
                for (std::size_t i = b; i < b + BUFFER / 2; ++i) {
                    peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
                }
                const double expected = step.level * TONE;
                if (step.level == 0 ? peak != 0 : std::abs(peak - expected) > 0.15 * expected) {
                    problems += std::string(step.what) + ": a buffer peaks at " + std::to_string(peak) +
                                ", not " + std::to_string(std::lround(expected)) + "; ";
                    break;
                }
            }
        }
    }
    return problems;
}
} // namespace

// What reaches the speakers, written by SDL's disk driver: each step's sound, read from the
// output a little after the step (the buffer being mixed as it happens may predate it), in
// every buffer of the window, at the level the gains ask for. Runs in a fresh process: the
// device opens once per process.
TEST_F(AudioEngineTest, SdlMixerOutputCarriesEachSoundAtItsGain) {
    // The threadsafe style starts the test binary anew for the child, which runs this test up to
    // EXPECT_EXIT. SDL therefore has no device open there, and the child makes its own scratch
    // folder and tones.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fivefold_test::ScratchFolder dir;
    fivefold_test::WriteToneWav(dir.Path() / "Long.wav", 5.0);
    fivefold_test::WriteToneWav(dir.Path() / "Short.wav", 0.1);
    fivefold_test::WriteToneWav(dir.Path() / "Loop.wav", 0.1);
    // Exit code 0 means that no problem was found; otherwise the text on stderr appears in the
    // failure message. The empty pattern accepts any output.
    EXPECT_EXIT(
        {
            const std::string problems = MixedOutputProblems(dir.Path());
            std::fputs(problems.c_str(), stderr);
            std::exit(problems.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// An effect decodes to the very bytes the mixer's own loader gives, on devices that take the
// block-wise path (another format or channel count at the file's rate) and on those that do
// not (the file's own format, another rate): the shipped effects, a tone at another rate, an
// 8-bit one and one whose length is no whole number of blocks, a file cut short and a file
// that is no WAVE. The back end plays the mono ones at the game's device as mono.
// Each device opens in a fresh process.
TEST_F(AudioEngineTest, EffectsDecodeToTheMixersOwnBytes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fivefold_test::ScratchFolder dir;
    std::vector<std::filesystem::path> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(FIVEFOLD_SOURCE_DATA_DIR) / "sounds")) {
        if (entry.path().extension() == ".wav") {
            files.push_back(entry.path());
        }
    }
    ASSERT_FALSE(files.empty());
    fivefold_test::WriteToneWav(dir.Path() / "Rate22050.wav", 0.3);
    fivefold_test::WriteToneWav(dir.Path() / "Odd.wav", 0.4321, 44100);
    fivefold_test::WriteToneWav(dir.Path() / "Cut.wav", 0.5, 44100);
    fivefold_test::WriteToneWav(dir.Path() / "Bits8.wav", 0.3, 44100, 8);
    std::filesystem::resize_file(dir.Path() / "Cut.wav", 30);
    std::ofstream(dir.Path() / "Text.wav") << "not a sound at all";
    for (const char* name : {"Rate22050.wav", "Odd.wav", "Cut.wav", "Text.wav", "Bits8.wav"}) {
        files.push_back(dir.Path() / name);
    }
    const struct {
        int frequency;
        Uint16 format;
        int channels;
    } devices[] = {{AudioSdlMixerBackend::FREQUENCY, MIX_DEFAULT_FORMAT, 2},
                   {44100, AUDIO_F32SYS, 2},
                   {44100, AUDIO_U8, 6},
                   {44100, AUDIO_S16SYS, 1},
                   {48000, AUDIO_S16SYS, 2}};
    for (const auto& device : devices) {
        SCOPED_TRACE(std::to_string(device.frequency) + " Hz, format " + std::to_string(device.format) +
                     ", " + std::to_string(device.channels) + " channels");
        EXPECT_EXIT(
            {
                setenv("SDL_AUDIODRIVER", "dummy", 1);
                if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
                    Mix_OpenAudioDevice(device.frequency, device.format, device.channels, 1024, nullptr, 0) !=
                        0) {
                    std::fputs("the device did not open", stderr);
                    std::exit(2);
                }
                std::string problems;
                int decoded = 0;
                for (const auto& file : files) {
                    SDL_RWops* source = SDL_RWFromFile(file.c_str(), "rb");
                    Mix_Chunk* expected = Mix_LoadWAV_RW(source, 0);
                    SDL_RWclose(source);
                    Mix_Chunk* got = DecodeEffect(file);
                    const std::string name = file.filename().string();
                    if ((expected == nullptr) != (got == nullptr)) {
                        problems += name + (got == nullptr ? ": not decoded; " : ": decoded, not refused; ");
                    } else if (got != nullptr) {
                        ++decoded;
                        if (got->alen != expected->alen ||
                            std::memcmp(got->abuf, expected->abuf, expected->alen) != 0) {
                            problems += name + ": other samples; ";
                        }
                    }
                    // What the back end keeps: the same chunk, or the samples once where a
                    // mono file at the device's rate meets the game's own device.
                    const std::unique_ptr<Effect> kept = Effect::Decode(file);
                    const bool mono = name != "Rate22050.wav" &&
                                      device.frequency == AudioSdlMixerBackend::FREQUENCY &&
                                      device.format == MIX_DEFAULT_FORMAT && device.channels == 2;
                    if ((kept == nullptr) != (expected == nullptr)) {
                        problems += name + ": kept other than decoded; ";
                    } else if (kept != nullptr) {
                        if (kept->Mono() != mono) {
                            problems += name + (mono ? ": not kept mono; " : ": kept mono; ");
                        }
                        // Read again from the file where its 16-bit samples allow.
                        if (kept->Streamed() != (mono && name != "Bits8.wav")) {
                            problems += name + (kept->Streamed() ? ": streamed; " : ": not streamed; ");
                        }
                        if (kept->Chunk()->alen != expected->alen ||
                            (!kept->Mono() &&
                             std::memcmp(kept->Chunk()->abuf, expected->abuf, expected->alen) != 0)) {
                            problems += name + ": other samples kept; ";
                        }
                    }
                    Mix_FreeChunk(expected);
                    Mix_FreeChunk(got);
                }
                if (decoded != static_cast<int>(files.size()) - 2) {
                    problems += std::to_string(decoded) + " files decoded; ";
                }
                Mix_CloseAudio();
                std::fputs(problems.c_str(), stderr);
                std::exit(problems.empty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

namespace {
// Plays mono effects, looping, on a device of SDL's disk driver and compares what it wrote
// with their stereo decoding; the problems found, empty if none.
std::string MonoOutputProblems(const std::filesystem::path& p_dir) {
    const std::filesystem::path output = p_dir / "output.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    std::string problems;
    const auto device = std::make_shared<AudioSdlMixerBackend>();
    AudioSdlMixerBackend& backend = *device;
    if (!backend.IsOpen()) {
        return "the disk device did not open";
    }
    const int channel = backend.OpenChannel();
    // Lengths that are no whole number of device buffers: each loop starts within one. The
    // shipped effects are read from their files as they play; an 8-bit one keeps its samples.
    fivefold_test::WriteToneWav(p_dir / "Bits8.wav", 0.15, AudioSdlMixerBackend::FREQUENCY, 8);
    for (const char* name : {"Key.wav", "Erase.wav", "Click.wav", "Bits8.wav"}) {
        const std::filesystem::path shipped =
            std::filesystem::path(FIVEFOLD_SOURCE_DATA_DIR) / "sounds" / name;
        const std::filesystem::path file = std::filesystem::exists(shipped) ? shipped : p_dir / name;
        const std::unique_ptr<Mix_Chunk, void (*)(Mix_Chunk*)> stereo(DecodeEffect(file), Mix_FreeChunk);
        const auto clip = backend.LoadClip(file, false);
        if (stereo == nullptr || stereo->alen == 0) {
            problems += std::string(name) + ": not decoded; ";
            continue;
        }
        std::error_code ec;
        const std::uintmax_t from = std::filesystem::file_size(output, ec);
        backend.Play(channel, clip.get(), true);
        // Three times the effect after a few buffers of delay.
        const std::uintmax_t to =
            from + 3 * std::uintmax_t{stereo->alen} + 8 * AudioSdlMixerBackend::BUFFER_FRAMES * 4;
        for (int i = 0; i < 1000 && std::filesystem::file_size(output, ec) < to; ++i) {
            usleep(10000);
        }
        backend.Stop(channel);
        std::ifstream in(output, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(from));
        std::vector<char> heard(to - from);
        in.read(heard.data(), static_cast<std::streamsize>(heard.size()));
        if (static_cast<std::uintmax_t>(in.gcount()) != heard.size()) {
            problems += std::string(name) + ": the device wrote too little; ";
            continue;
        }
        // The effect starts where its first sound does, less its own silence before it.
        const auto* samples = reinterpret_cast<const char*>(stereo->abuf);
        const auto loud = [](const char* p_begin, const char* p_end) {
            return static_cast<std::size_t>(std::find_if(p_begin, p_end, [](char c) { return c != 0; }) -
                                            p_begin) &
                   ~std::size_t{3};
        };
        const std::size_t lead = loud(samples, samples + stereo->alen);
        const std::size_t first = loud(heard.data(), heard.data() + heard.size());
        if (first < lead || first - lead + 2 * std::size_t{stereo->alen} > heard.size()) {
            problems += std::string(name) + ": not heard in full; ";
            continue;
        }
        for (int pass = 0; pass < 2; ++pass) {
            const char* at = heard.data() + (first - lead) + static_cast<std::size_t>(pass) * stereo->alen;
            if (std::memcmp(at, samples, stereo->alen) != 0) {
                problems += std::string(name) + ": pass " + std::to_string(pass + 1) + " differs; ";
                break;
            }
        }
    }
    return problems;
}
} // namespace

// A mono effect kept once reaches the speakers as the very bytes of its stereo decoding, from
// its start and again each time it loops. Runs in a fresh process: the device opens once per
// process.
TEST_F(AudioEngineTest, MonoEffectsSoundAsTheirStereoDecoding) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fivefold_test::ScratchFolder dir;
    EXPECT_EXIT(
        {
            const std::string problems = MonoOutputProblems(dir.Path());
            std::fputs(problems.c_str(), stderr);
            std::exit(problems.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Runs in a fresh process, so that the device opened by another test is not reused.
TEST_F(AudioEngineTest, WithoutADeviceSdlMixerRunsSilentWithOneLogLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fivefold_test::ScratchFolder dir;
    fivefold_test::WriteToneWav(dir.Path() / "Tone.wav", 0.5);
    // Naming a driver that SDL does not have makes opening fail on any machine. The clip is played
    // in a loop, so it could not have ended by itself before IsPlaying is asked.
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
                    // Silent means no playback and no samples, yet the clip must keep the name
                    // Tone taken from its file.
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
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folders; the removal next clears what an earlier process with the same id left behind.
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
    // Carries neither driver nor server, just the two folders, and is asked again after changes to
    // them: the answer has to follow the files present at the time of the call.
    const Hints none{"", "", root / "run", root / "snd"};
    EXPECT_FALSE(engine::AudioSdlMixerBackend::OutputMayExist(none));
    touch(root / "snd" / "controlC0");
    // In ALSA's naming the number after C is the card and the one after D the device; a final c
    // means capture, a final p playback.
    touch(root / "snd" / "pcmC0D0c");
    EXPECT_FALSE(engine::AudioSdlMixerBackend::OutputMayExist(none)) << "a capture device plays nothing";
    // A driver name or a sound server address is enough by itself, although the folders still show
    // only a capture device. Folders that do not exist count as holding no output and raise no
    // error.
    EXPECT_TRUE(engine::AudioSdlMixerBackend::OutputMayExist({"dummy", "", root / "run", root / "snd"}));
    EXPECT_TRUE(engine::AudioSdlMixerBackend::OutputMayExist({"", "tcp:host", root / "run", root / "snd"}));
    EXPECT_FALSE(engine::AudioSdlMixerBackend::OutputMayExist({"", "", root / "missing", root / "missing"}));
    touch(root / "run" / "pipewire-0");
    EXPECT_TRUE(engine::AudioSdlMixerBackend::OutputMayExist(none));
    // Takes the socket away so that the last check rests on the playback device alone, here device
    // 3 of card 1 and not the first of the first card.
    std::filesystem::remove(root / "run" / "pipewire-0");
    touch(root / "snd" / "pcmC1D3p");
    EXPECT_TRUE(engine::AudioSdlMixerBackend::OutputMayExist(none));
    std::filesystem::remove_all(root);
}
