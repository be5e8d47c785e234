/*
 * Plays level 3 in hard mode, switched on through the settings screen, and checks how the board
 * answers a row that ignores a revealed letter or is no word. SetUp leaves the level open with an
 * empty board, so the tests start typing at once. Guesses that must keep or break the rule are
 * picked from the dictionary by comparing first letters with the level word.
 */
#include <string>

#include "core/GameSettings.h"
#include "core/WordsDictionarySO.h"
#include "screens/MultiTargetButton.h"
#include "screens/PlaySceneTest.h"
#include "screens/Toast.h"

using Tessory::Data::GameSettings;
using Tessory::Managers::BoardManager;
using Tessory::Managers::Toast;

namespace fivefold_test {
namespace {

class HardModeFlowTest : public PlaySceneTest {
protected:
    void SetUp() override {
        StartAt(3, 500);
        world.Seconds(0.5);
        ASSERT_TRUE(world.TapIn("DashboardScreen", "SettingsButton"));
        world.Seconds(0.5);
        ASSERT_TRUE(world.Tap("HardModeToggle"));
        ASSERT_TRUE(world.Tap("CloseSettingsButton"));
        world.Seconds(0.5);
        ASSERT_TRUE(GameSettings::HardMode());
        PlayFromDashboard();
    }
    // A dictionary word other than the level word whose first letter is (or is not) the
    // level word's first letter.
    static std::string WordWithFirstLetter(bool p_same) {
        for (const std::string& word : Tessory::Data::DataManager::WordsDictionary().WordsDatabase()) {
            // The level word is passed over because guessing it would win the level. A word
            // sharing letter 0 is sure to reveal that letter, which sets the rule for the next
            // row.
            if (word != LevelWord() && (word[0] == LevelWord()[0]) == p_same) {
                return word;
            }
        }
        return {};
    }
    static float RowOffset(int p_row) {
        // The shake moves the row object that holds the boxes, so x is read from the parent of box
        // 0; 0 is the rest position.
        return Board().Box(p_row, 0)->gameObject().Parent()->Rect().anchoredPosition.x;
    }
    std::string Rule() const { return "1st letter must be " + std::string(1, LevelWord()[0]); }
};

TEST_F(HardModeFlowTest, ABrokenRuleIsNotJudgedCostsNothingAndTheRowShakesAsTyped) {
    world.Guess(WordWithFirstLetter(true));
    ASSERT_EQ(Board().CurrentRow(), 1);
    const int coins = Progress().Coins();
    const std::string bad = WordWithFirstLetter(false);
    world.Type(bad);
    ASSERT_TRUE(world.Tap("SubmitButton"));
    world.Seconds(0.1);
    EXPECT_EQ(Toast::Instance()->CurrentText(), Rule());
    EXPECT_NE(RowOffset(1), 0.0f) << "the row shakes";
    world.Seconds(1.1);
    EXPECT_EQ(RowOffset(1), 0.0f) << "and comes to rest in its place";
    EXPECT_EQ(Board().CurrentRow(), 1) << "not judged: no row was used";
    EXPECT_EQ(RowLetters(1), bad) << "the row stays as typed";
    EXPECT_EQ(RowStates(1), "BBBBB");
    EXPECT_EQ(Progress().Coins(), coins);
    EXPECT_TRUE(Board().submitButton->IsInteractable()) << "the player may mend and submit again";

    // The rejected word is still in the row, so five erasures must come before the new letters.
    world.Type("<<<<<" + LevelWord());
    ASSERT_TRUE(world.Tap("SubmitButton"));
    world.Seconds(2.5);
    EXPECT_EQ(Queue(), "ResultScreen") << "a guess that keeps the rules is judged";
}

TEST_F(HardModeFlowTest, AHintBoughtWithCoinsCountsAsARevealedLetter) {
    ASSERT_TRUE(world.Tap("HintButton"));
    world.Seconds(0.5);
    // The hint costs 125, so 375 coins are left.
    ASSERT_EQ(Progress().Coins(), 500 - 125);
    // The hint typed the first letter; the player erases it and types a word without it.
    world.Type("<" + WordWithFirstLetter(false));
    ASSERT_TRUE(world.Tap("SubmitButton"));
    world.Seconds(0.1);
    EXPECT_EQ(Toast::Instance()->CurrentText(), Rule());
    EXPECT_EQ(Board().CurrentRow(), 0);
}

TEST_F(HardModeFlowTest, ANonWordShowsNotInWordListAndTheNotAWordButtonStillClearsTheRow) {
    world.Type("ZZZZZ");
    // Nothing is submitted here: the fifth letter alone brings up the toast and the shake.
    world.Frames(2);
    EXPECT_EQ(Toast::Instance()->CurrentText(), BoardManager::NOT_IN_WORD_LIST);
    EXPECT_NE(RowOffset(0), 0.0f);
    ASSERT_NE(world.Find("NotAWordButton"), nullptr);
    ASSERT_TRUE(world.Tap("NotAWordButton"));
    world.Seconds(0.5);
    EXPECT_EQ(RowLetters(0), "");
}

} // namespace
} // namespace fivefold_test
