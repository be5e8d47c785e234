/*
 * Drives AudioManager through its public calls and checks what reached the recording back end:
 * which clip played or stopped, on which frame and channel, and at what gain. SetUp fills a
 * manager by hand with one music entry and six sound entries, then runs a frame, since the sources
 * are made only then. Tests that loop over cases reset the engine, take a new recorder and call
 * Build again, so plays of one case stay out of the next. Times are counted in frames, 60 to the
 * second unless a test passes its own step. The last two tests use the builder instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AudioFixture.h"
#include "audio/AudioManager.h"
#include "audio/AudioManagerBuilder.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/io/LogCapture.h"
#include "platform/scene/Ease.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Tasks.h"
#include "platform/scene/Tween.h"
#include "platform/scene/World.h"

using namespace engine;
using Tessory::Managers::AudioManager;
using Tessory::Managers::E_FadeType;
using Tessory::Managers::MusicData;
using Tessory::Managers::SoundData;
using Kind = AudioRecordingBackend::Kind;

namespace {
// The two volumes differ from each other and from 1, so a source that got the wrong entry's volume
// shows up in the checks.
constexpr float MUSIC_VOLUME = 0.8f;
constexpr float WIN_VOLUME = 0.9f;

class AudioManagerTest : public fivefold_test::AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        Build();
    }

    // What the editor sets, with silent clips of known lengths; then the creation step.
    void Build() {
        // Overwrites root and manager, so a test that resets the engine must call Build before it
        // uses either of them again.
        root = &GameObject::Create("Managers");
        manager = &root->AddComponent<AudioManager>();
        manager->mixer = AudioMixer::Create("Mixer");
        manager->musicMixer = manager->mixer->AddGroup("Music");
        manager->sfxMixer = manager->mixer->AddGroup("Sfx");
        manager->musicList.push_back(
            Music(E_MusicClipType::Background, "Background", 30, true, MUSIC_VOLUME));
        manager->soundsList.push_back(Sound(E_AudioClipType::Click, "Click", 0.1f, 1));
        manager->soundsList.push_back(Sound(E_AudioClipType::Win, "Win", 1.5f, WIN_VOLUME));
        // Two entries share the Hint type on purpose: the tests use them to show that the second
        // one is not reached by type.
        manager->soundsList.push_back(Sound(E_AudioClipType::Hint, "HintA", 0.3f, 1));
        manager->soundsList.push_back(Sound(E_AudioClipType::Hint, "HintB", 0.3f, 1));
        manager->soundsList.push_back(Sound(E_AudioClipType::IntelligenceIncreaseStart, "Tick", 0.2f, 1));
        manager->soundsList.push_back(Sound(E_AudioClipType::IntelligenceIncreaseEnd, "TickEnd", 0.5f, 1));
        // The lists must be complete before this frame, because an entry added after it gets no
        // source.
        Frames(1);
    }

    static MusicData Music(E_MusicClipType p_type, const char* p_name, float p_length, bool p_loop,
                           float p_volume) {
        MusicData data;
        data.clipType = p_type;
        data.clip = AudioClip::Silent(p_name, p_length);
        data.loop = p_loop;
        data.volume = p_volume;
        return data;
    }
    static SoundData Sound(E_AudioClipType p_type, const char* p_name, float p_length, float p_volume) {
        SoundData data;
        data.clipType = p_type;
        data.clip = AudioClip::Silent(p_name, p_length);
        data.volume = p_volume;
        return data;
    }

    // Finds the first entry of the type, the same one the manager answers with. The type must be
    // in soundsList and the creation frame must have run, as neither is checked here.
    AudioSource& SoundSource(E_AudioClipType p_type) const {
        return *std::find_if(manager->soundsList.begin(), manager->soundsList.end(), [&](const SoundData& d) {
                    return d.clipType == p_type;
                })->source;
    }
    AudioSource& MusicSource() const { return *manager->musicList.front().source; }

    std::size_t Plays() const {
        return static_cast<std::size_t>(std::count_if(recorder->Entries().begin(), recorder->Entries().end(),
                                                      [](const auto& e) { return e.kind == Kind::Play; }));
    }

    // Frames relative to the call made at the current frame.
    std::vector<std::int64_t> PlayFramesSince(const char* p_clip, std::int64_t p_start) const {
        std::vector<std::int64_t> frames = recorder->PlayFrames(p_clip);
        for (auto& f : frames) {
            f -= p_start;
        }
        return frames;
    }

    GameObject* root = nullptr;
    AudioManager* manager = nullptr;
};
} // namespace

TEST_F(AudioManagerTest, CreationGivesEveryEntryItsOwnSourceOnce) {
    EXPECT_EQ(AudioManager::Instance(), manager);
    const auto& groups = manager->gameObject().Children();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]->Name(), "MUSIC_LIST");
    EXPECT_EQ(groups[1]->Name(), "SOUND_LIST");
    ASSERT_EQ(groups[0]->Components().size(), manager->musicList.size());
    ASSERT_EQ(groups[1]->Components().size(), manager->soundsList.size());

    // The sources sit in their group in list order, so component i must belong to entry i. The
    // same holds for the sounds below.
    for (std::size_t i = 0; i < manager->musicList.size(); ++i) {
        const MusicData& entry = manager->musicList[i];
        ASSERT_EQ(entry.source, groups[0]->Components()[i].get());
        EXPECT_EQ(entry.source->Clip(), entry.clip);
        EXPECT_EQ(entry.source->Output(), manager->musicMixer);
        EXPECT_EQ(entry.source->Loop(), entry.loop);
        EXPECT_EQ(entry.source->Volume(), entry.volume);
    }
    for (std::size_t i = 0; i < manager->soundsList.size(); ++i) {
        const SoundData& entry = manager->soundsList[i];
        ASSERT_EQ(entry.source, groups[1]->Components()[i].get());
        EXPECT_EQ(entry.source->Clip(), entry.clip);
        EXPECT_EQ(entry.source->Output(), manager->sfxMixer);
        EXPECT_FALSE(entry.source->Loop());
        EXPECT_EQ(entry.source->Volume(), entry.volume);
    }
    // One channel for the music entry and six for the sounds, opened at creation and not at the
    // first play.
    EXPECT_EQ(recorder->OpenChannels(), 7u);

    // Playing, stopping, fading, switching and ticking never make or destroy anything.
    const std::size_t components = World::Get().ComponentCount();
    manager->PlayMusic(E_MusicClipType::Background);
    manager->PlaySound(E_AudioClipType::Win, false);
    manager->FadeSound(E_FadeType::FadeOut, E_AudioClipType::Win, 0.5f);
    manager->FadeMusic(E_FadeType::FadeIn, E_MusicClipType::Background, 1);
    manager->SwitchMusicBehaviour();
    manager->PlayIntelligenceSound();
    manager->StopSound(E_AudioClipType::Click);
    // Long enough for everything started above to finish: the longest fade takes 2 s and the tick
    // sequence about 1 s. The next call then takes the other branch of the switch, which stops the
    // music.
    Seconds(3);
    manager->SwitchMusicBehaviour();
    EXPECT_EQ(World::Get().ComponentCount(), components);
    EXPECT_EQ(manager->gameObject().Children().size(), 2u);
    EXPECT_EQ(recorder->OpenChannels(), 7u);
}

TEST_F(AudioManagerTest, PlaySoundRestartsUnlessAskedToLetItPlay) {
    struct Case {
        // True leaves a clip that is still playing alone; false starts it again from the
        // beginning.
        bool stopWhilePlaying;
        int framesBetween; // the win clip lasts 90 frames
        std::vector<std::int64_t> plays;
    };
    // With true, a second call at frame 89 finds the 90-frame clip still playing and is dropped,
    // while at frame 90 the clip is over and plays again. With false even two calls in the same
    // frame give two plays.
    for (const Case& c : {Case{false, 10, {0, 10}}, Case{false, 0, {0, 0}}, Case{true, 10, {0}},
                          Case{true, 89, {0}}, Case{true, 90, {0, 90}}}) {
        Engine::Reset();
        recorder = Audio::UseRecording();
        Build();
        const std::int64_t start = Frame();
        manager->PlaySound(E_AudioClipType::Win, c.stopWhilePlaying);
        Frames(c.framesBetween);
        manager->PlaySound(E_AudioClipType::Win, c.stopWhilePlaying);
        EXPECT_EQ(PlayFramesSince("Win", start), c.plays) << c.stopWhilePlaying << " " << c.framesBetween;
        EXPECT_TRUE(SoundSource(E_AudioClipType::Win).IsPlaying());
    }
}

TEST_F(AudioManagerTest, OnlyTheFirstEntryOfATypeAnswersAndMissingTypesDoNothing) {
    manager->PlaySound(E_AudioClipType::Hint, false);
    manager->PlaySound(E_AudioClipType::Hint, false);
    manager->FadeSound(E_FadeType::FadeIn, E_AudioClipType::Hint, 0.2f);
    // Two plays and the fade-in, which starts the clip again as well, make three.
    EXPECT_EQ(recorder->PlayFrames("HintA").size(), 3u);
    EXPECT_TRUE(recorder->PlayFrames("HintB").empty());
    // The clip lasts 0.3 s from its last start, so after 0.2 s it is still playing and it is
    // StopSound that ends it.
    Seconds(0.2);
    manager->StopSound(E_AudioClipType::Hint);
    EXPECT_FALSE(manager->soundsList[2].source->IsPlaying());

    // Emptied so that whatever the calls below cause would be the only entries left.
    recorder->Clear();
    // None and GameOver have no entry in the list, and 99 lies outside the named values. They must
    // behave alike.
    for (auto type : {E_AudioClipType::None, E_AudioClipType::GameOver, static_cast<E_AudioClipType>(99)}) {
        manager->PlaySound(type, false);
        manager->PlaySound(type, true);
        manager->StopSound(type);
        manager->FadeSound(E_FadeType::FadeIn, type, 1);
        manager->FadeSound(E_FadeType::FadeOut, type, 1);
    }
    manager->StopMusic(E_MusicClipType::None);
    manager->FadeMusic(E_FadeType::FadeIn, E_MusicClipType::None, 1);
    manager->PlayMusic(static_cast<E_MusicClipType>(7));
    // Runs past the 1 s fades asked for above, so a stop from a fade's completion would be seen
    // too.
    Seconds(1.5);
    EXPECT_TRUE(recorder->Entries().empty());

    // An entry added at run time has no source: asking for it does nothing.
    manager->soundsList.push_back(Sound(E_AudioClipType::GameOver, "Late", 1, 1));
    manager->PlaySound(E_AudioClipType::GameOver, false);
    manager->FadeSound(E_FadeType::FadeIn, E_AudioClipType::GameOver, 1);
    EXPECT_TRUE(recorder->PlayFrames("Late").empty());
}

TEST_F(AudioManagerTest, FadesFollowTheDefaultEaseToTheFrame) {
    struct Case {
        const char* name;
        bool music;
        E_FadeType fade;
        float duration;
        Ease defaultEase;
    };
    for (const Case& c : {Case{"music in", true, E_FadeType::FadeIn, 2.0f, Ease::OutQuad},
                          Case{"music in, linear default", true, E_FadeType::FadeIn, 2.0f, Ease::Linear},
                          Case{"music out", true, E_FadeType::FadeOut, 1.0f, Ease::OutQuad},
                          Case{"win in", false, E_FadeType::FadeIn, 0.5f, Ease::OutQuad},
                          Case{"win out", false, E_FadeType::FadeOut, 0.5f, Ease::InQuad}}) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        recorder = Audio::UseRecording();
        Build();
        // The fade calls take no ease, so the curve they follow has to come from this setting.
        Tweens::defaultEase = c.defaultEase;
        // Both start at full volume, already playing.
        if (c.music) {
            manager->PlayMusic(E_MusicClipType::Background);
        } else {
            manager->PlaySound(E_AudioClipType::Win, false);
        }
        // Half a second in, the win clip has 60 of its 90 frames left. The 30-frame fade-out
        // therefore ends before the clip would, and the stop seen later can only come from the
        // fade.
        Frames(30);
        AudioSource& source = c.music ? MusicSource() : SoundSource(E_AudioClipType::Win);
        const char* clip = c.music ? "Background" : "Win";
        const float full = c.music ? MUSIC_VOLUME : WIN_VOLUME;
        const float from = c.fade == E_FadeType::FadeIn ? 0.0f : full;
        const float to = c.fade == E_FadeType::FadeIn ? full : 0.0f;

        const std::int64_t start = Frame();
        if (c.music) {
            manager->FadeMusic(c.fade, E_MusicClipType::Background, c.duration);
        } else {
            manager->FadeSound(c.fade, E_AudioClipType::Win, c.duration);
        }
        if (c.fade == E_FadeType::FadeIn) {
            // Restarted from the beginning, silent.
            EXPECT_EQ(PlayFramesSince(clip, start).back(), 0);
            EXPECT_EQ(source.Volume(), 0);
        }
        const int frames = static_cast<int>(std::lround(c.duration * 60));
        // The value is checked after each frame. For "win out", frame 15 of 30 is halfway, InQuad
        // gives 0.25 there, and the volume is 0.9 - 0.9 * 0.25 = 0.675.
        for (int k = 1; k <= frames; ++k) {
            Frames(1);
            const float expected =
                from + (to - from) * Evaluate(c.defaultEase, static_cast<float>(k) / frames);
            ASSERT_NEAR(source.Volume(), expected, 1e-5) << "frame " << k;
            // The back end must receive the faded volume on the same frame, not just the source
            // object.
            ASSERT_NEAR(recorder->Gain(source.Channel()), expected, 1e-5) << "frame " << k;
            // The last frame is left out because a fade-out has stopped the source by then.
            if (k < frames) {
                ASSERT_TRUE(source.IsPlaying()) << "frame " << k;
            }
        }
        // Compared exactly: the fade has to land on its target, not merely near it.
        EXPECT_EQ(source.Volume(), to);
        const auto stops = EntriesOf(Kind::Stop, source.Channel());
        if (c.fade == E_FadeType::FadeOut) {
            // Stopped by the tween's completion, on its last frame.
            ASSERT_EQ(stops.size(), 1u);
            EXPECT_EQ(stops[0].frame - start, frames);
            EXPECT_FALSE(source.IsPlaying());
        } else {
            EXPECT_TRUE(stops.empty());
            EXPECT_TRUE(source.IsPlaying());
        }
    }
}

TEST_F(AudioManagerTest, FadeOutLeavesTheVolumeAtZeroUntilSomethingSetsItAgain) {
    AudioSource& win = SoundSource(E_AudioClipType::Win);
    manager->PlaySound(E_AudioClipType::Win, false);
    manager->FadeSound(E_FadeType::FadeOut, E_AudioClipType::Win, 0.5f);
    Seconds(0.5);
    ASSERT_FALSE(win.IsPlaying());

    // PlaySound starts the clip without touching the volume, so the zero left by the fade-out
    // stays until a fade-in raises it.
    manager->PlaySound(E_AudioClipType::Win, false);
    EXPECT_TRUE(win.IsPlaying());
    EXPECT_EQ(recorder->Gain(win.Channel()), 0) << "plays silently";
    manager->FadeSound(E_FadeType::FadeIn, E_AudioClipType::Win, 0.5f);
    Seconds(0.5);
    EXPECT_EQ(win.Volume(), WIN_VOLUME);

    manager->PlayMusic(E_MusicClipType::Background);
    manager->FadeMusic(E_FadeType::FadeOut, E_MusicClipType::Background, 1);
    Seconds(1);
    EXPECT_FALSE(MusicSource().IsPlaying());
    // PlayMusic differs from PlaySound here: it puts the entry's volume back before playing.
    manager->PlayMusic(E_MusicClipType::Background);
    EXPECT_EQ(MusicSource().Volume(), MUSIC_VOLUME);
    EXPECT_NEAR(recorder->Gain(MusicSource().Channel()), MUSIC_VOLUME, 1e-6);
}

TEST_F(AudioManagerTest, AFadeDoesNotKillTheOneStillRunning) {
    AudioSource& win = SoundSource(E_AudioClipType::Win);
    manager->PlaySound(E_AudioClipType::Win, false);
    manager->FadeSound(E_FadeType::FadeOut, E_AudioClipType::Win, 1.0f);
    Seconds(0.5);
    manager->FadeSound(E_FadeType::FadeIn, E_AudioClipType::Win, 1.0f);
    // The fade-out runs from frame 0 to 60 and the fade-in from 30 to 90, so both are alive now
    // and write to the same source.
    EXPECT_EQ(Tweens::Count(), 2u);
    // This reaches frame 59, one before the fade-out completes. The clip was restarted at frame 30
    // and would last until 120, so it cannot have ended by itself on the next frame.
    Frames(29);
    EXPECT_TRUE(win.IsPlaying());
    // The first fade's completion still stops the sound.
    Frames(1);
    EXPECT_FALSE(win.IsPlaying());
}

TEST_F(AudioManagerTest, UnknownFadeTypeDoesNothing) {
    manager->PlayMusic(E_MusicClipType::Background);
    // Drops the play made by PlayMusic, so the check below sees only what the unknown fades did.
    recorder->Clear();
    manager->FadeMusic(static_cast<E_FadeType>(2), E_MusicClipType::Background, 1);
    manager->FadeSound(static_cast<E_FadeType>(-1), E_AudioClipType::Win, 1);
    EXPECT_EQ(Tweens::Count(), 0u);
    EXPECT_TRUE(recorder->Entries().empty());
}

TEST_F(AudioManagerTest, SwitchMusicBehaviourFadesInThenStopsInTurn) {
    AudioSource& music = MusicSource();
    manager->PlayMusic(E_MusicClipType::Background); // as the play scene does on its first frame
    Seconds(5);
    // Playing music does not set the flag. The first switch therefore counts as turning it on,
    // although the music is already heard.
    ASSERT_FALSE(manager->isMusicAllowed);

    // The second round shows that stopping leaves the manager able to fade the same music in
    // again.
    for (int round = 0; round < 2; ++round) {
        const std::int64_t start = Frame();
        manager->SwitchMusicBehaviour(); // on: restarts with a 2 s fade-in
        EXPECT_TRUE(manager->isMusicAllowed);
        EXPECT_EQ(PlayFramesSince("Background", start).back(), 0);
        EXPECT_EQ(music.Volume(), 0);
        // The 2 s fade takes 120 frames, so at 119 it must still be short of full volume.
        Frames(119);
        EXPECT_LT(music.Volume(), MUSIC_VOLUME);
        Frames(1);
        EXPECT_EQ(music.Volume(), MUSIC_VOLUME);

        manager->SwitchMusicBehaviour(); // off: stops at once
        EXPECT_FALSE(manager->isMusicAllowed);
        EXPECT_FALSE(music.IsPlaying());
        // No frame has run since the switch, so the stop has to carry the current frame number.
        // The last entry is taken because the second round also finds the first round's stop.
        EXPECT_EQ(EntriesOf(Kind::Stop, music.Channel()).back().frame, Frame());
        Seconds(1);
    }
}

TEST_F(AudioManagerTest, SwitchFadesInTheLastTypeAskedForEvenWithoutAnEntry) {
    manager->SwitchMusicBehaviour(); // nothing was started yet: the last type is None
    EXPECT_TRUE(manager->isMusicAllowed);
    // Turns the flag back off, so that the next switch is one that tries to fade in.
    manager->SwitchMusicBehaviour();
    EXPECT_TRUE(recorder->PlayFrames("Background").empty());

    manager->PlayMusic(E_MusicClipType::Background);
    manager->PlayMusic(E_MusicClipType::None); // recorded, though no entry plays it
    recorder->Clear();
    manager->SwitchMusicBehaviour();
    EXPECT_TRUE(recorder->PlayFrames("Background").empty());

    // A fade-in also records its type.
    manager->SwitchMusicBehaviour();
    manager->FadeMusic(E_FadeType::FadeIn, E_MusicClipType::Background, 1);
    manager->SwitchMusicBehaviour();
    manager->SwitchMusicBehaviour();
    // Counted since the Clear: one play from FadeMusic and one from the switch that turned the
    // music on. The last switch only stops it.
    EXPECT_EQ(recorder->PlayFrames("Background").size(), 2u);
}

TEST_F(AudioManagerTest, IntelligenceSoundTicksFifteenTimesThenEnds) {
    struct Case {
        double dt;
        int gap; // frames between ticks: the first frame at which 0.065 s have passed
    };
    // The gap is 0.065 s divided by the step, rounded up: 3.9 gives 4 frames at 60 a second, and
    // 3.25 gives 4 at 0.02 s. The excess is not carried over, so the eleventh tick comes at frame
    // 40 and not at 39.
    for (const Case c : {Case{1.0 / 60, 4}, Case{0.005, 13}, Case{0.02, 4}, Case{0.065, 1}}) {
        SCOPED_TRACE(c.dt);
        Engine::Reset();
        recorder = Audio::UseRecording();
        Build();
        const std::int64_t start = Frame();
        manager->PlayIntelligenceSound();
        // Runs one gap beyond the end sound at 15 gaps, so a sixteenth tick would be caught.
        for (int i = 0; i < 16 * c.gap; ++i) {
            Engine::Frame(c.dt);
        }
        std::vector<std::int64_t> ticks;
        for (int i = 0; i < 15; ++i) {
            // The first tick plays at once, in the frame of the call, so the last of the fifteen
            // falls at 14 gaps.
            ticks.push_back(static_cast<std::int64_t>(i) * c.gap);
        }
        EXPECT_EQ(PlayFramesSince("Tick", start), ticks);
        EXPECT_EQ(PlayFramesSince("TickEnd", start), (std::vector<std::int64_t>{15LL * c.gap}));
        // Every tick restarts the same source.
        for (const auto& e : recorder->Entries()) {
            if (e.kind == Kind::Play && e.clip == "Tick") {
                EXPECT_EQ(e.channel, SoundSource(E_AudioClipType::IntelligenceIncreaseStart).Channel());
            }
        }
    }
}

// A second call does not cancel or delay the first: one sequence ticks at 0, 4, 8 up to 56 and the
// other at 2, 6, 10 up to 58. Each then plays its own end sound, at 60 and 62.
TEST_F(AudioManagerTest, TwoTickSequencesInterleave) {
    const std::int64_t start = Frame();
    manager->PlayIntelligenceSound();
    Frames(2);
    manager->PlayIntelligenceSound();
    Seconds(1.5);
    std::vector<std::int64_t> ticks;
    for (int i = 0; i < 15; ++i) {
        ticks.push_back(4 * i);
        ticks.push_back(4 * i + 2);
    }
    EXPECT_EQ(PlayFramesSince("Tick", start), ticks);
    EXPECT_EQ(PlayFramesSince("TickEnd", start), (std::vector<std::int64_t>{60, 62}));
}

TEST_F(AudioManagerTest, TickSequenceGoesOnWhileSwitchedOffAndEndsWithTheManager) {
    manager->PlayIntelligenceSound();
    root->SetActive(false); // the sequence is bound to no object
    Frames(20);
    // Ticks at frames 0, 4, 8, 12, 16 and 20: none was skipped while the object was inactive.
    EXPECT_EQ(recorder->PlayFrames("Tick").size(), 6u);
    root->SetActive(true);

    // Nine ticks and the end sound are still to come, and the 2 s below would be enough for them.
    // From here on the checks read the recorder and no longer use root or manager.
    GameObject::Destroy(*root);
    EXPECT_EQ(AudioManager::Instance(), nullptr);
    const std::size_t plays = Plays();
    Seconds(2);
    EXPECT_EQ(Plays(), plays);
    // The sequence itself must be gone, not just silent.
    EXPECT_EQ(Tasks::RunningCount(), 0u);
}

TEST_F(AudioManagerTest, MuteMasterAudioSetsMasterVolumeDecibels) {
    manager->PlayMusic(E_MusicClipType::Background);
    manager->PlaySound(E_AudioClipType::Win, false);
    const int music = MusicSource().Channel();
    const int win = SoundSource(E_AudioClipType::Win).Channel();
    // Starts at a value that neither check expects, so a GetFloat that wrote nothing would fail
    // them.
    float decibels = 1;

    manager->MuteMasterAudio(true);
    ASSERT_TRUE(manager->mixer->GetFloat("MasterVolume", decibels));
    EXPECT_EQ(decibels, -80);
    // As plain arithmetic -80 dB is a factor of 0.0001 and would leave 0.00008 of the music. The
    // exact zero requires the mixer to treat this level as silence.
    EXPECT_EQ(recorder->Gain(music), 0);
    EXPECT_EQ(recorder->Gain(win), 0);
    EXPECT_TRUE(MusicSource().IsPlaying()) << "muted, not stopped";

    manager->MuteMasterAudio(false);
    ASSERT_TRUE(manager->mixer->GetFloat("MasterVolume", decibels));
    EXPECT_EQ(decibels, 0);
    EXPECT_NEAR(recorder->Gain(music), MUSIC_VOLUME, 1e-6);
    EXPECT_NEAR(recorder->Gain(win), WIN_VOLUME, 1e-6);

    // MuteMasterAudio must accept a missing mixer, and the sources must keep the gain they had.
    manager->mixer.reset(); // the sources keep their groups; nothing to set
    manager->MuteMasterAudio(true);
    EXPECT_NEAR(recorder->Gain(music), MUSIC_VOLUME, 1e-6);
}

TEST_F(AudioManagerTest, BuilderSetsOneEntryPerClipTypeFromItsFile) {
    // This also discards the manager made in SetUp, so the test works with built and not with the
    // fixture's manager.
    Engine::Reset();
    recorder = Audio::UseRecording();
    fivefold_test::ScratchFolder assets;
    std::filesystem::create_directories(assets.Path() / "sounds");
    // Only this file and the music exist in the folder, which leaves 14 of the 15 sounds to be
    // reported as missing.
    fivefold_test::WriteToneWav(assets.Path() / "sounds" / "Win.wav", 0.25);
    std::filesystem::copy_file(std::filesystem::path(FIVEFOLD_SOURCE_DATA_DIR) / "sounds" / "Background.ogg",
                               assets.Path() / "sounds" / "Background.ogg");

    auto& parent = GameObject::Create("Scene");
    engine::LogCapture log;
    AudioManager& built = Tessory::Managers::BuildAudioManager(parent, assets.Path());
    EXPECT_EQ(built.gameObject().Name(), "AudioManager");
    EXPECT_EQ(built.gameObject().Parent(), &parent);
    ASSERT_TRUE(built.mixer);
    EXPECT_EQ(built.mixer->FindGroup("Music"), built.musicMixer);
    EXPECT_EQ(built.mixer->FindGroup("Sfx"), built.sfxMixer);

    ASSERT_EQ(built.musicList.size(), 1u);
    EXPECT_EQ(built.musicList[0].clipType, E_MusicClipType::Background);
    EXPECT_TRUE(built.musicList[0].loop);
    // 12 bars of 4 beats are 48 beats, and at 84 a minute they last about 34.29 s.
    EXPECT_NEAR(built.musicList[0].clip->Length(), 12 * 4 * 60 / 84.0f, 1e-3); // 12 bars at 84 bpm

    ASSERT_EQ(built.soundsList.size(), 15u);
    for (std::size_t i = 0; i < built.soundsList.size(); ++i) {
        const SoundData& entry = built.soundsList[i];
        // The list follows the enum's order, so an index below is also the clip type's value. A
        // missing file still yields an entry with a clip named after its type.
        EXPECT_EQ(static_cast<std::size_t>(entry.clipType), i);
        EXPECT_EQ(entry.clip->Name(), ToString(entry.clipType));
        EXPECT_FALSE(entry.loop);
        EXPECT_GT(entry.volume, 0);
    }
    EXPECT_EQ(built.soundsList[4].clip->Name(), "Win");
    // The tone is rounded to 5513 frames at 22050 a second, or 0.25002 s, which the tolerance
    // allows for.
    EXPECT_NEAR(built.soundsList[4].clip->Length(), 0.25f, 1e-4);
    EXPECT_EQ(built.soundsList[8].clip->Name(), "IntelligenceIncreaseStart");
    EXPECT_EQ(built.soundsList[14].clip->Name(), "CollectReward");
    // Each of the 14 missing files is named in an error line.
    EXPECT_EQ(log.Texts().size(), 14u);

    // The builder only fills in the entries. The instance and the 16 sources, 15 sounds and one
    // music, are checked after the first frame, as with the hand-made manager.
    Frames(1);
    EXPECT_EQ(AudioManager::Instance(), &built);
    EXPECT_EQ(recorder->OpenChannels(), 16u);
    built.PlaySound(E_AudioClipType::Win, false);
    EXPECT_TRUE(built.soundsList[4].source->IsPlaying());
}

// The shipped clips through the streaming-assets folder: every one is found and read.
TEST_F(AudioManagerTest, BuilderReadsTheShippedClips) {
    Engine::Reset();
    recorder = Audio::UseRecording();
    engine::LogCapture log;
    AudioManager& built = Tessory::Managers::BuildAudioManager(GameObject::Create("Scene"));
    // A missing or unreadable clip would log an error. The first message is read only when the
    // check fails, so an empty log is no problem here.
    EXPECT_TRUE(log.Texts().empty()) << log.Texts().front();
    for (const SoundData& entry : built.soundsList) {
        EXPECT_GT(entry.clip->Length(), 0) << entry.clip->Name();
    }
    // The music loop lasts 30 s or more.
    EXPECT_GE(built.musicList[0].clip->Length(), 30);
}
