/*
 * Plays the real scene through its pop-ups: the game-over screen, the offer of an ad for a free
 * letter, and the tutorial. Each test brings the game to a pop-up, taps its buttons, and then
 * compares the screen queue with the board, the progress or the saved file. The waits between taps
 * matter, since screens fade and ads take time to open and to load again.
 */
#include "PlaySceneTest.h"

#include <filesystem>

#include "core/SavedGameSO.h"
#include "platform/audio/AudioRecordingBackend.h"
#include "screens/GameScreen.h"

using namespace fivefold_test;

namespace {

using PopUpTest = PlaySceneTest;

// Binary mode keeps the bytes as they are on disk, so two reads can be compared exactly. A file
// that can't be opened reads as an empty string.
std::string ReadAll(const std::filesystem::path& p_path) {
    std::ifstream in(p_path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(PopUpTest, SixWrongRowsOpenTheGameOverOverTheBoardWithItsSound) {
    PlayingAt(1);
    LoseTheLevel();
    EXPECT_EQ(Queue(), "GameScreen,GameOverScreen");
    EXPECT_TRUE(IsOpen(Screens().gameScreen));
    EXPECT_EQ(world.AudioLog().PlayFrames("GameOver").size(), 1u);
}

TEST_F(PopUpTest, TryAgainWithoutAnInterstitialRestartsTheSameLevelOnAnEmptyBoard) {
    PlayingAt(1); // never an interstitial on level 1
    const std::string word = LevelWord();
    LoseTheLevel();
    ASSERT_TRUE(world.Tap("TryAgainButton"));
    EXPECT_EQ(Queue(), "GameScreen");
    EXPECT_EQ(Board().CurrentRow(), 0);
    EXPECT_EQ(RowLetters(0), "");
    EXPECT_EQ(LevelWord(), word);
    EXPECT_FALSE(Tessory::Data::DataManager::SavedGame().Exists());
    // The game screen stayed open: its entrance does not play again.
    auto& game = *dynamic_cast<Tessory::Managers::GameScreen*>(Screens().gameScreen);
    // An entrance would scale the level group, so a scale of exactly 1 is required on each of 30
    // frames; one look at the end could miss a short animation.
    for (int i = 0; i < 30; ++i) {
        world.Frames(1);
        ASSERT_EQ(game.levelGroupRectTransform->localScale.x, 1.0f);
    }
    EXPECT_FALSE(IsOpen(Screens().gameOverScreen));
    world.Type(WrongWord().substr(0, 2));
    EXPECT_EQ(RowLetters(0), WrongWord().substr(0, 2));
}

TEST_F(PopUpTest, TryAgainWithAnInterstitialRestartsOnlyOnceTheAdClosed) {
    PlayingAt(4);
    LoseTheLevel();
    ASSERT_TRUE(world.Tap("TryAgainButton"));
    world.Seconds(0.6);
    ASSERT_TRUE(world.IsAdShown());
    EXPECT_EQ(Queue(), "GameScreen,GameOverScreen");
    // Row 5 is the sixth and last row: the lost board stays as it was until the ad closes.
    EXPECT_EQ(Board().CurrentRow(), 5);
    ASSERT_TRUE(world.WatchAd());
    EXPECT_EQ(Queue(), "GameScreen");
    EXPECT_EQ(Board().CurrentRow(), 0);
}

TEST_F(PopUpTest, RevealAndNextWaitsForAWatchedAdThenFinishesTheLevelAsASkip) {
    PlayingAt(2);
    LoseTheLevel();
    ASSERT_TRUE(world.Tap("RevealAndNextButton"));
    world.Seconds(0.6);
    ASSERT_TRUE(world.CloseAdEarly());
    world.Seconds(1);
    EXPECT_EQ(Queue(), "GameScreen,GameOverScreen"); // no reward, no reveal
    EXPECT_EQ(Progress().CurrentLevel(), 2);

    world.Seconds(1); // the next rewarded ad has loaded
    ASSERT_TRUE(world.Tap("RevealAndNextButton"));
    world.Seconds(0.6);
    ASSERT_TRUE(world.WatchAd());
    world.Seconds(1);
    // Compares just the ten letters of "GameScreen", the bottom of the queue, so another screen on
    // top doesn't matter; the next check rules out the game over.
    EXPECT_EQ(Queue().substr(0, 10), "GameScreen");
    EXPECT_FALSE(IsOpen(Screens().gameOverScreen));
    world.Seconds(3); // the word is typed into the last row and submitted
    EXPECT_EQ(Progress().CurrentLevel(), 3);
    EXPECT_EQ(Progress().Intelligence(), 17);
}

TEST_F(PopUpTest, AHintWithTooFewCoinsOffersAnAdAndNoClosesTheOffer) {
    PlayingAt(2, 100);
    ASSERT_TRUE(world.Tap("HintButton"));
    EXPECT_EQ(Queue(), "GameScreen,NoCoinsScreen");
    world.Seconds(0.5);
    ASSERT_TRUE(world.Tap("NoButton"));
    EXPECT_EQ(Queue(), "GameScreen");
    // Gives a letter that came late the time to show up before the row is checked.
    world.Seconds(1);
    EXPECT_EQ(RowLetters(0), "");
    EXPECT_EQ(Progress().Coins(), 100);
}

TEST_F(PopUpTest, TheOfferGivesOneFreeLetterForAWatchedAdAndNothingForAnUnwatchedOne) {
    PlayingAt(2, 100);
    ASSERT_TRUE(world.Tap("HintButton"));
    world.Seconds(0.5);
    ASSERT_TRUE(world.Tap("YesButton"));
    world.Seconds(0.6);
    ASSERT_TRUE(world.CloseAdEarly());
    world.Seconds(1);
    EXPECT_EQ(Queue(), "GameScreen,NoCoinsScreen");
    EXPECT_EQ(RowLetters(0), "");

    world.Seconds(1);
    ASSERT_TRUE(world.Tap("YesButton"));
    world.Seconds(0.6);
    ASSERT_TRUE(world.WatchAd());
    world.Seconds(1);
    EXPECT_EQ(Queue(), "GameScreen");
    // The free letter is the first of the level's word, and the 100 coins stay untouched.
    EXPECT_EQ(RowLetters(0), LevelWord().substr(0, 1));
    EXPECT_EQ(Progress().Coins(), 100);
}

TEST_F(PopUpTest, TheFirstTutorialIsRememberedOnceAndLaterOnesChangeNothing) {
    world.Start();
    EXPECT_EQ(Queue(), "GameScreen,TutorialScreen");
    const std::filesystem::path file = world.Data() / "Data" / "GameplayData.qdat.dev";
    world.Seconds(0.5);
    // Showing the tutorial isn't enough: the flag is set when it is closed, which is why quitting
    // while it is open brings it back.
    EXPECT_FALSE(Progress().WasTutorialShown());
    ASSERT_TRUE(world.Tap("CloseTutorialScreenButton"));
    EXPECT_TRUE(Progress().WasTutorialShown());
    ASSERT_TRUE(std::filesystem::exists(file));
    const std::string saved = ReadAll(file);
    // The time of writing is kept along with the text, because a second save with the same content
    // would leave the text equal and go unnoticed.
    const auto written = std::filesystem::last_write_time(file);
    EXPECT_NE(saved.find("\"_wasTutorialShown\":true"), std::string::npos) << saved;

    world.Seconds(0.5);
    ASSERT_TRUE(world.Tap("HelpButton"));
    world.Seconds(0.5);
    ASSERT_TRUE(world.Tap("CloseTutorialScreenButton"));
    world.Seconds(0.5);
    EXPECT_EQ(Queue(), "GameScreen");
    EXPECT_EQ(ReadAll(file), saved);
    EXPECT_EQ(std::filesystem::last_write_time(file), written);

    // The new start has to find the flag in the file, and so opens the dashboard instead of the
    // tutorial.
    world.Restart();
    EXPECT_EQ(Queue(), "DashboardScreen");
}

TEST_F(PopUpTest, LeavingDuringTheFirstTutorialShowsItAgainNextTime) {
    world.Start();
    world.Seconds(1);
    world.Restart();
    EXPECT_EQ(Queue(), "GameScreen,TutorialScreen");
    EXPECT_FALSE(Progress().WasTutorialShown());
}

} // namespace
