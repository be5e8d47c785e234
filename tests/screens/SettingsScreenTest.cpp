/*
 * These tests drive the settings pop-up the way a player does, by tapping named controls, and then
 * check the result from several sides: the switch text in the UI dump, the stored preference, the
 * audio mixers, the recorded haptics and the screen queue. The fixture's helpers open the pop-up
 * and flip a switch, each letting the world run on afterwards so that the checks see a settled
 * screen. One table of switches supplies the expected start states, and the checks before and
 * after the restart both read it. Hard mode gets its own test because its switch can be refused.
 */
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "core/GameSettings.h"
#include "platform/audio/AudioMixerGroup.h"
#include "platform/audio/AudioSource.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/scene/Letterbox.h"
#include "platform/sdk/Haptics.h"
#include "platform/ui/UiDump.h"
#include "screens/PlaySceneTest.h"
#include "screens/SettingsScreen.h"
#include "screens/Toast.h"

using Tessory::Data::GameSettings;
using Tessory::Managers::AudioManager;
using Tessory::Managers::SettingsScreen;
using Tessory::Managers::Toast;

namespace fivefold_test {
namespace {

class SettingsScreenTest : public PlaySceneTest {
protected:
    // Needs the dashboard to be in front. A failed ASSERT here returns from this helper only, so
    // the calling test carries on and its own checks fail after it.
    void OpenSettingsFromDashboard() {
        world.Seconds(0.5);
        ASSERT_TRUE(world.TapIn("DashboardScreen", "SettingsButton"));
        world.Seconds(0.5);
    }
    // Two frames pass after the tap so that State reads the switch after the UI has had a chance
    // to redraw.
    void Flip(const std::string& p_toggle) {
        ASSERT_TRUE(world.Tap(p_toggle)) << p_toggle;
        world.Frames(2);
    }
    // The switch's state as the UI dump shows it.
    static std::string State(const std::string& p_toggle) {
        const auto dump = engine::UiDump::Build(engine::Letterbox::Fit(1080, 1920, {1080, 1920}));
        const std::string suffix = p_toggle + "/State";
        for (const auto& entry : dump["objects"]) {
            const std::string path = entry["path"];
            // Matches on the end of the path, so the switch is found wherever it hangs in the
            // scene. The length check comes first because the subtraction would wrap around for a
            // path shorter than the suffix.
            if (path.size() >= suffix.size() &&
                path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
                return entry.value("text", "");
            }
        }
        // Neither ON nor OFF, so a missing switch fails the comparison with a readable message.
        return "(not in the dump)";
    }
    // Looks at the first music entry only. A missing manager or an empty list counts as not
    // playing.
    static bool MusicPlaying() {
        const AudioManager* audio = AudioManager::Instance();
        return audio != nullptr && !audio->musicList.empty() && audio->musicList.front().source->IsPlaying();
    }
};

struct SwitchCase {
    const char* toggle;
    const char* key;
    // The state expected on a fresh profile; one flip must give the opposite.
    bool startsOn;
};

constexpr SwitchCase SWITCHES[] = {
    {"MusicToggle", GameSettings::MUSIC_KEY, true},
    {"SoundsToggle", GameSettings::SOUNDS_KEY, true},
    {"HapticsToggle", GameSettings::HAPTICS_KEY, true},
    {"HardModeToggle", GameSettings::HARD_MODE_KEY, false},
    {"HighContrastToggle", GameSettings::HIGH_CONTRAST_KEY, false},
};

TEST_F(SettingsScreenTest, EverySwitchFlipsShowsItsStateAndIsRememberedAcrossARestart) {
    StartAt(3);
    OpenSettingsFromDashboard();
    EXPECT_EQ(Queue(), "DashboardScreen,SettingsScreen");
    EXPECT_NE(world.Label("Version").find("Fivefold 0."), std::string::npos) << world.Label("Version");
    EXPECT_NE(world.Label("Licences").find("SCOWL"), std::string::npos);
    EXPECT_NE(world.Label("FontLicence").find("DejaVu"), std::string::npos);
    for (const SwitchCase& s : SWITCHES) {
        EXPECT_EQ(State(s.toggle), s.startsOn ? "ON" : "OFF") << s.toggle;
        Flip(s.toggle);
        EXPECT_EQ(State(s.toggle), s.startsOn ? "OFF" : "ON") << s.toggle;
        // The fallback of -1 tells a value that was never stored from a stored 0.
        EXPECT_EQ(engine::PlayerPrefs::GetFloat(s.key, -1), s.startsOn ? 0.0f : 1.0f) << s.key;
    }
    ASSERT_TRUE(world.Tap("CloseSettingsButton"));
    world.Seconds(0.5);
    EXPECT_EQ(Queue(), "DashboardScreen");

    world.Restart();
    engine::PlayerPrefs::Reload();
    OpenSettingsFromDashboard();
    for (const SwitchCase& s : SWITCHES) {
        // Expectations are the reverse of startsOn, since each switch was flipped exactly once
        // before the restart.
        EXPECT_EQ(State(s.toggle), s.startsOn ? "OFF" : "ON") << s.toggle << " after a restart";
    }
    EXPECT_FALSE(MusicPlaying()) << "music switched off stays off from the first frame";
    EXPECT_EQ(AudioManager::Instance()->sfxMixer->Gain(), 0.0f);
}

TEST_F(SettingsScreenTest, MusicSoundsAndHapticsActAtOnceEachOnItsOwn) {
    StartAt(3);
    ASSERT_TRUE(MusicPlaying());
    OpenSettingsFromDashboard();
    AudioManager& audio = *AudioManager::Instance();

    Flip("MusicToggle");
    EXPECT_FALSE(MusicPlaying());
    EXPECT_GT(audio.sfxMixer->Gain(), 0.0f) << "music off leaves the sounds";
    // Music goes back on here so that the sounds check below starts with both groups audible.
    Flip("MusicToggle");
    EXPECT_TRUE(MusicPlaying());

    Flip("SoundsToggle");
    EXPECT_EQ(audio.sfxMixer->Gain(), 0.0f);
    EXPECT_GT(audio.musicMixer->Gain(), 0.0f) << "sounds off mutes the effects group only";
    EXPECT_TRUE(MusicPlaying());

    Flip("HapticsToggle");
    ASSERT_TRUE(world.Tap("CloseSettingsButton"));
    world.Seconds(0.5);
    PlayFromDashboard();
    // Cleared after the taps that led here, so that what is recorded can only come from the
    // typing.
    engine::Haptics::ClearRecorded();
    world.Type("CR");
    EXPECT_TRUE(engine::Haptics::Recorded().empty()) << "typing with haptics off";
}

TEST_F(SettingsScreenTest, FromTheGameScreenThePopUpClosesBackToTheSameBoard) {
    StartAt(3);
    PlayFromDashboard();
    // Three letters and no submitted guess: an unfinished row that a restarted level would lose.
    world.Type("CRA");
    ASSERT_TRUE(world.TapIn("GameScreen", "SettingsButton"));
    world.Seconds(0.5);
    EXPECT_EQ(Queue(), "GameScreen,SettingsScreen");
    EXPECT_TRUE(IsOpen(Screens().gameScreen)) << "a pop-up leaves the board visible";
    ASSERT_TRUE(world.Tap("CloseSettingsButton"));
    world.Seconds(0.5);
    EXPECT_EQ(Queue(), "GameScreen");
    EXPECT_EQ(RowLetters(0), "CRA") << "closing the pop-up does not start the level again";
}

TEST_F(SettingsScreenTest, HardModeSwitchesOnlyBeforeTheFirstJudgedRow) {
    StartAt(3);
    PlayFromDashboard();
    ASSERT_TRUE(world.TapIn("GameScreen", "SettingsButton"));
    world.Seconds(0.5);
    Flip("HardModeToggle");
    EXPECT_EQ(State("HardModeToggle"), "ON") << "nothing judged yet";
    // Back to off, so the later refusal is tested from the OFF state.
    Flip("HardModeToggle");
    EXPECT_EQ(State("HardModeToggle"), "OFF");
    ASSERT_TRUE(world.Tap("CloseSettingsButton"));
    world.Seconds(0.5);

    world.Guess(WrongWord());
    ASSERT_TRUE(world.TapIn("GameScreen", "SettingsButton"));
    world.Seconds(0.5);
    Flip("HardModeToggle");
    EXPECT_EQ(State("HardModeToggle"), "OFF");
    // A refused flip leaves the switch as it was and tells the player why in a toast.
    EXPECT_EQ(Toast::Instance()->CurrentText(), SettingsScreen::HARD_MODE_REFUSED);
    EXPECT_FALSE(GameSettings::HardMode());

    // The judged row is saved with the board: from the dashboard the switch is refused too.
    ASSERT_TRUE(world.Tap("CloseSettingsButton"));
    world.Seconds(0.5);
    ASSERT_TRUE(world.Tap("BackButton"));
    world.Seconds(0.6);
    world.WatchAd();
    OpenSettingsFromDashboard();
    Flip("HardModeToggle");
    EXPECT_EQ(State("HardModeToggle"), "OFF");
}

} // namespace
} // namespace fivefold_test
