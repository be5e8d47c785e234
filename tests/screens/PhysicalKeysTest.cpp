#include "PlaySceneTest.h"

#include "app/Application.h"
#include "platform/io/Settings.h"
#include "platform/loop/PlatformEvents.h"
#include "screens/Toast.h"

using namespace fivefold_test;
using engine::KeyCode;
using Tessory::Managers::BoardManager;
using Tessory::Managers::Toast;

namespace {

// The desktop keyboard on the real play scene, with the game's own key names.
class PhysicalKeysTest : public PlaySceneTest {
protected:
    void Press(KeyCode p_key) {
        keys.PressKey(p_key);
        world.Frames(1);
    }
    void PressLetters(std::string_view p_letters) {
        for (const char letter : p_letters) {
            Press(*engine::PlatformEvents::KeyFromName(std::string(1, letter)));
        }
    }
    static float RowOffset(int p_row) {
        return Board().Box(p_row, 0)->gameObject().Parent()->Rect().anchoredPosition.x;
    }
    // Letters typed into the first row; a hint would put its letter there too.
    std::string Typed() const { return RowLetters(0); }

    engine::PlatformEvents keys{Application::Keyboard()};
};

TEST_F(PhysicalKeysTest, EveryLetterTypedDuringALevelChangesOnlyTheBoard) {
    engine::Settings::Override("FIVEFOLD_DEBUG_KEYS", "true");
    PlayingAt(2);
    ASSERT_NE(world.Find("Managers/DebugManager"), nullptr) << "the debug keys are built, yet never fire";
    for (const std::string_view group : {"ABCDE", "FGHIJ", "KLMNO", "PQRST", "UVWXY", "Z"}) {
        PressLetters(group);
        world.Seconds(0.5);
        EXPECT_EQ(Typed(), group);
        EXPECT_EQ(Queue(), "GameScreen") << "after typing " << group;
        for (std::size_t i = 0; i < group.size(); ++i) {
            Press(KeyCode::Backspace);
        }
        EXPECT_EQ(Typed(), "");
    }
    for (const char* word : {"STOMP", "GHOST", "WORDS"}) {
        PressLetters(word);
        Press(KeyCode::Return);
        world.Seconds(1.5);
        EXPECT_EQ(Queue(), "GameScreen") << word;
    }
    EXPECT_EQ(Board().CurrentRow(), 3);
}

// The debug keys are a development tool: built only when the setting asks for them, and then
// they act on a key that reached no on-screen key (here O under the tutorial's backdrop).
TEST(PhysicalKeysSettingTest, DebugKeysExistOnlyWhenTheSettingIsOn) {
    struct Case {
        const char* setting;
        const char* queueAfterO;
    };
    for (const Case c :
         {Case{nullptr, "GameScreen,TutorialScreen"}, Case{"false", "GameScreen,TutorialScreen"},
          Case{"true", "GameScreen,TutorialScreen,DashboardScreen"}}) {
        GameWorld fresh;
        if (c.setting != nullptr) {
            engine::Settings::Override("FIVEFOLD_DEBUG_KEYS", c.setting);
        }
        fresh.Start();
        fresh.Seconds(0.5);
        engine::PlatformEvents freshKeys{Application::Keyboard()};
        freshKeys.PressKey(KeyCode::O);
        fresh.Seconds(0.5);
        std::string queue;
        for (const std::string& name : fresh.OpenScreens()) {
            queue += (queue.empty() ? "" : ",") + name;
        }
        EXPECT_EQ(queue, c.queueAfterO) << (c.setting != nullptr ? c.setting : "unset");
        EXPECT_EQ(fresh.Find("Managers/DebugManager") != nullptr, c.setting != nullptr && *c.setting == 't');
    }
}

// Return submits a row the board takes; any other row shakes, says why and stays to be
// mended (a tap on the red not-a-word button still clears it).
TEST_F(PhysicalKeysTest, ReturnOnARowThatCannotBeSubmittedShakesItSaysWhyAndKeepsTheLetters) {
    PlayingAt(2);
    const struct {
        const char* why;
        std::string letters;
        const char* toast;
    } cases[] = {
        {"an empty row", "", BoardManager::NOT_ENOUGH_LETTERS},
        {"three letters", "CRA", BoardManager::NOT_ENOUGH_LETTERS},
        {"five letters that are no word", "QQQQQ", BoardManager::NOT_IN_WORD_LIST},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        PressLetters(c.letters);
        world.Seconds(2); // the toast of a rejected fifth letter has gone
        ASSERT_EQ(Toast::Instance()->CurrentText(), "");
        Press(KeyCode::Return);
        world.Frames(2);
        EXPECT_EQ(Toast::Instance()->CurrentText(), c.toast);
        EXPECT_NE(RowOffset(0), 0.0f) << "the row shakes";
        world.Seconds(2);
        EXPECT_EQ(RowOffset(0), 0.0f) << "and comes to rest in its place";
        EXPECT_EQ(Typed(), c.letters);
        EXPECT_EQ(Board().CurrentRow(), 0);
        EXPECT_EQ(world.Find("NotAWordButton") != nullptr, c.letters.size() == 5);
        for (std::size_t i = 0; i < c.letters.size(); ++i) {
            Press(KeyCode::Backspace);
        }
    }
    PressLetters(WrongWord(0));
    Press(KeyCode::Return);
    world.Seconds(1.5);
    EXPECT_EQ(Board().CurrentRow(), 1) << "a word is judged";
    EXPECT_EQ(RowStates(0).find('B'), std::string::npos);
}

// Escape is the phone's back button: it dismisses the pop-ups that offer a way out, leaves
// the game screen, and does nothing where no back button is on top.
TEST_F(PhysicalKeysTest, EscapeActsAsTheBackButtonOfTheTopScreen) {
    WriteProgress({{"_currentLevel", 2}, {"_coins", 100}});
    world.Start();
    world.Seconds(0.5);
    ASSERT_EQ(Queue(), "GameScreen,TutorialScreen");
    Press(KeyCode::Escape);
    world.Seconds(0.5);
    EXPECT_EQ(Queue(), "GameScreen") << "the tutorial closes";

    ASSERT_TRUE(world.Tap("HintButton"));
    world.Seconds(0.5);
    ASSERT_EQ(Queue(), "GameScreen,NoCoinsScreen");
    Press(KeyCode::Escape);
    world.Seconds(0.5);
    EXPECT_EQ(Queue(), "GameScreen") << "no thanks";
    EXPECT_EQ(Progress().Coins(), 100);

    PressLetters("CR");
    Press(KeyCode::Escape);
    world.Seconds(0.6);
    world.WatchAd(); // the back button may show an interstitial first
    world.Seconds(1);
    EXPECT_EQ(Queue(), "DashboardScreen") << "the game screen's back button";
    EXPECT_TRUE(std::filesystem::exists(world.Data() / "Data" / "SavedGameSO.qdat.dev"))
        << "it saved the board";

    Press(KeyCode::Escape);
    world.Seconds(1);
    EXPECT_EQ(Queue(), "DashboardScreen") << "the dashboard has no way back";

    ASSERT_TRUE(world.Tap("SettingsButton"));
    world.Seconds(1);
    ASSERT_EQ(Queue(), "DashboardScreen,SettingsScreen");
    Press(KeyCode::Escape);
    world.Seconds(1);
    EXPECT_EQ(Queue(), "DashboardScreen") << "the settings close";
}

TEST_F(PhysicalKeysTest, EscapeLeavesTheGameOverOpenAndWaitsOutTransitionsAndJudging) {
    PlayingAt(2);
    PressLetters(WrongWord(0));
    Press(KeyCode::Return);
    Press(KeyCode::Escape); // the row is being judged
    world.Seconds(1.5);
    EXPECT_EQ(Queue(), "GameScreen");
    EXPECT_EQ(RowStates(0).find('B'), std::string::npos) << "judged to the end";

    ASSERT_TRUE(world.Tap("HelpButton"));
    world.Frames(2);
    Press(KeyCode::Escape); // the tutorial is still fading in
    world.Seconds(1);
    EXPECT_EQ(Queue(), "GameScreen,TutorialScreen");
    Press(KeyCode::Escape);
    world.Seconds(1);
    EXPECT_EQ(Queue(), "GameScreen");

    for (int row = 1; row < 6; ++row) {
        world.Guess(WrongWord(row));
    }
    world.Seconds(1);
    ASSERT_EQ(Queue(), "GameScreen,GameOverScreen");
    Press(KeyCode::Escape);
    world.Seconds(1);
    EXPECT_EQ(Queue(), "GameScreen,GameOverScreen");
}

} // namespace
