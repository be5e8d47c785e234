/*
 * Pins the player's saved progress: levels, chapters, coins, intelligence and the file that holds
 * them. Tests act through calls such as CompleteLevel, EarnCoins and UseHint, then check the
 * getters, the Previous and Result values, the static events and the JSON text. The file lies in
 * the fixture's scratch folder. Where a value must be shown to be stored and not just held in
 * memory, a second GameplayData loads it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "assets/DataManager.h"
#include "core/GameplayData.h"
#include "platform/io/FileIO.h"
#include "support/ScratchFolder.h"

using Tessory::Data::DataManager;
using Tessory::Data::E_CompleteType;
using Tessory::Data::E_EarnCoinsType;
using Tessory::Data::GameplayData;

namespace {
class GameplayDataTest : public ::testing::Test {
protected:
    fivefold_test::ScratchFolder data{true};
    GameplayData progress;

    // Reads the file raw, so a comparison covers field names, their order and spacing as well as
    // the values.
    std::string FileText() const { return engine::FileIO::ReadAll(data / "Data" / "GameplayData.qdat.dev"); }
};
} // namespace

TEST_F(GameplayDataTest, FiveFirstTriesCompleteTheChapterAndTheSixthStartsTheNext) {
    for (int i = 0; i < 5; ++i) {
        progress.CompleteLevel(E_CompleteType::FirstTry);
    }
    // Five first tries earn 5 * 102 = 510 intelligence, and the chapter bonus lifts the coins from
    // 500 to 550. The chapter stays at 1 with full progress until another level is completed.
    // ResultBaseIntelligence is the total before the last award, 4 * 102 = 408.
    EXPECT_EQ(progress.CurrentLevel(), 6);
    EXPECT_EQ(progress.CurrentChapter(), 1);
    EXPECT_EQ(progress.ChapterProgress(), 5);
    EXPECT_TRUE(progress.IsChapterComplete());
    EXPECT_EQ(progress.Intelligence(), 510);
    EXPECT_EQ(progress.Coins(), 550);
    EXPECT_EQ(progress.PreviousCoins, 500);
    EXPECT_EQ(progress.PreviousLevel, 5);
    EXPECT_EQ(progress.ResultBaseIntelligence, 408);

    // This level opens chapter 2 and already counts toward it, so progress becomes 1 and not 0.
    // The award of 17 takes intelligence from 510 to 527.
    progress.CompleteLevel(E_CompleteType::SixthTry);
    EXPECT_EQ(progress.CurrentChapter(), 2);
    EXPECT_EQ(progress.ChapterProgress(), 1);
    EXPECT_EQ(progress.Coins(), 550) << "the bonus is paid at the fifth level only";
    EXPECT_EQ(FileText(), R"({"_wasTutorialShown":false,"_currentLevel":7,"_currentChapter":2,)"
                          R"("_chapterProgress":1,"_coins":550,"_intelligence":527})");
}

TEST_F(GameplayDataTest, AwardIsSeventeenPerFreeRow) {
    // A win on try n earns (7 - n) * 17, so the second try gives 5 * 17 = 85. A skip earns as much
    // as a sixth try, and values outside the enum earn nothing yet still advance the level.
    const std::pair<E_CompleteType, int> cases[] = {
        {E_CompleteType::FirstTry, 102},      {E_CompleteType::SecondTry, 85},
        {E_CompleteType::ThirdTry, 68},       {E_CompleteType::FourthTry, 51},
        {E_CompleteType::FifthTry, 34},       {E_CompleteType::SixthTry, 17},
        {E_CompleteType::Skip, 17},           {static_cast<E_CompleteType>(7), 0},
        {static_cast<E_CompleteType>(-1), 0},
    };
    for (const auto& [type, award] : cases) {
        GameplayData fresh;
        fresh.CompleteLevel(type);
        EXPECT_EQ(fresh.Intelligence(), award) << static_cast<int>(type);
        EXPECT_EQ(fresh.CurrentLevel(), 2);
    }
}

TEST_F(GameplayDataTest, HintsCoinsAndTheirEvents) {
    std::string log;
    auto hint = GameplayData::OnHintUsed.Join([&] { log += "hint "; });
    auto coins = GameplayData::OnCoinsModify.Join([&](int v) { log += "coins" + std::to_string(v) + " "; });

    // Each hint costs 125, so the starting 500 goes to 375, 250 and 125.
    for (int i = 0; i < 3; ++i) {
        progress.UseHint();
    }
    EXPECT_EQ(progress.Coins(), 125);
    EXPECT_TRUE(progress.CanUseHint());
    // An unknown type adds no coins but still copies the balance into PreviousCoins.
    progress.EarnCoins(static_cast<E_EarnCoinsType>(9));
    EXPECT_EQ(progress.PreviousCoins, 125);
    // The claim adds 125 without an event, so the two hints after it log 125 and then 0.
    progress.EarnCoins(E_EarnCoinsType::ResultClaim);
    progress.UseHint();
    progress.UseHint();
    EXPECT_EQ(progress.Coins(), 0);
    EXPECT_FALSE(progress.CanUseHint());
    // The caller checks the balance; the asset only keeps it from going below zero, since
    // a file with a negative balance counts as damaged.
    progress.UseHint();
    EXPECT_EQ(progress.Coins(), 0);
    EXPECT_EQ(log, "hint coins375 hint coins250 hint coins125 hint coins125 hint coins0 hint coins0 ");

    log.clear();
    progress.EarnCoins(E_EarnCoinsType::ChapterCompleted);
    EXPECT_EQ(progress.Coins(), 50);
    EXPECT_EQ(progress.PreviousCoins, 0);
    EXPECT_EQ(log, "") << "earning raises no event";
    progress.UpdateCoinsValue();
    EXPECT_EQ(log, "coins50 ");
}

TEST_F(GameplayDataTest, SumsStopAtTheLargestAmountAndTheFileStaysLoadable) {
    constexpr int MAX = GameplayData::MAX_AMOUNT;
    // Each value starts at its cap or just below it, and full chapter progress means the next
    // level would also move the chapter past its cap. The claim of 125 exceeds the 10 coins of
    // room left, as the award of 102 does the 20 of intelligence.
    progress.ReadJson({{"_currentLevel", MAX},
                       {"_currentChapter", GameplayData::MAX_CHAPTER},
                       {"_chapterProgress", 5},
                       {"_coins", MAX - 10},
                       {"_intelligence", MAX - 20}});
    progress.CompleteLevel(E_CompleteType::FirstTry);
    progress.EarnCoins(E_EarnCoinsType::ResultClaim);
    progress.AddIntelligence(MAX);
    EXPECT_EQ(progress.CurrentLevel(), MAX);
    EXPECT_EQ(progress.CurrentChapter(), GameplayData::MAX_CHAPTER);
    EXPECT_EQ(progress.Coins(), MAX);
    EXPECT_EQ(progress.Intelligence(), MAX);
    EXPECT_EQ(progress.ContentProblem(), "");
    GameplayData reread;
    EXPECT_TRUE(DataManager::LoadFromFile(reread)) << FileText();
    EXPECT_EQ(reread.CurrentLevel(), MAX);
}

TEST_F(GameplayDataTest, CanUseHintFromExactlyTheCost) {
    for (const auto& [coins, can] : {std::pair{124, false}, std::pair{125, true}, std::pair{0, false}}) {
        // The file names coins alone, which also shows that a partial file loads. The amounts sit
        // one below the cost, at the cost and at zero.
        engine::FileIO::WriteAtomic(data / "Data" / "GameplayData.qdat.dev",
                                    R"({"_coins":)" + std::to_string(coins) + "}");
        GameplayData loaded;
        loaded.LoadData();
        EXPECT_EQ(loaded.Coins(), coins);
        EXPECT_EQ(loaded.CanUseHint(), can) << coins;
        EXPECT_EQ(loaded.CurrentLevel(), 1) << "absent fields keep their defaults";
    }
}

TEST_F(GameplayDataTest, IntelligenceAndTutorialAreSavedAtOnce) {
    int raised = -1;
    auto s = GameplayData::OnIntelligenceModify.Join([&](int v) { raised = v; });
    progress.AddIntelligence(40);
    EXPECT_EQ(raised, 40);
    progress.SetTutorialAsShown();
    // No save call is made above, so a new object can see these values only if each change wrote
    // the file itself.
    GameplayData reloaded;
    reloaded.LoadData();
    EXPECT_TRUE(reloaded.WasTutorialShown());
    EXPECT_EQ(reloaded.Intelligence(), 40);
}

TEST_F(GameplayDataTest, ResetTouchesNoFileAndDeleteStartsOver) {
    progress.CompleteLevel(E_CompleteType::FirstTry);
    const std::string saved = FileText();
    progress.ResetData();
    EXPECT_EQ(progress.CurrentLevel(), 1);
    EXPECT_EQ(FileText(), saved);

    // Writes progress again after the reset, so that DeleteData has both a file to remove and
    // values in memory to clear.
    progress.CompleteLevel(E_CompleteType::FirstTry);
    progress.DeleteData();
    EXPECT_EQ(progress.CurrentLevel(), 1);
    EXPECT_FALSE(std::filesystem::exists(data / "Data" / "GameplayData.qdat.dev"));
    GameplayData next;
    // Loading with no file present gives the starting values.
    next.LoadData();
    EXPECT_EQ(next.CurrentLevel(), 1);
    EXPECT_EQ(next.Coins(), 500);
}
