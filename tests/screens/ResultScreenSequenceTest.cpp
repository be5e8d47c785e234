/*
 * Checks the result screen's animated sequence frame by frame, along with its labels, sounds,
 * particles and layout. A test starts the game from a chosen save, completes a level and opens the
 * screen, then either runs to a given frame and reads the screen's parts or lets RunTimeline note
 * when each watched condition first holds. Frames are counted from the opening at 60 a second, so
 * moving one step of the sequence shifts the expected numbers of the steps that follow it.
 * Ordinary levels and chapter ends take different branches and have separate expectations.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ResultScreenFixture.h"
#include "platform/io/Settings.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/Text.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "screens/ParticlesManager.h"
#include "screens/ResultScreen.h"
#include "screens/ScreenTheme.h"
#include "screens/ScreensManager.h"

using namespace Tessory::Managers;
using fivefold_test::ResultScreenTest;
using fivefold_test::SavedProgress;
using Tessory::Data::E_CompleteType;

namespace {

// The first frame, counted from the opening, at which each watched condition holds.
class Timeline {
public:
    void Watch(std::string p_name, std::function<bool()> p_condition) {
        _watches.emplace_back(std::move(p_name), std::move(p_condition));
    }
    // Records a name once and then stops calling its condition, so a later return to the old state
    // does not move the result. Conditions run in the order they were added.
    void Sample(std::int64_t p_frameFromOpening) {
        for (auto& [name, condition] : _watches) {
            if (!_first.contains(name) && condition()) {
                _first[name] = p_frameFromOpening;
            }
        }
    }
    const std::map<std::string, std::int64_t>& First() const { return _first; }

private:
    std::vector<std::pair<std::string, std::function<bool()>>> _watches;
    std::map<std::string, std::int64_t> _first;
};

class ResultScreenSequenceTest : public ResultScreenTest {
protected:
    // Watches everything the sequence does, then runs p_frames frames from the opening.
    std::map<std::string, std::int64_t> RunTimeline(std::int64_t p_opening, int p_frames) {
        ResultScreen& s = Screen();
        // The starting texts and width are copied before any frame runs, since the conditions
        // below look for a change from them. The lambdas hold references to these locals, which is
        // sound because the timeline does not outlive this function.
        const std::string startProgress = s.chapterProgressLabel->text;
        const std::string startButton = s.levelButtonLabel->text;
        const std::string startIntelligence = s.intelligenceLabel->text;
        const float startWidth = s.chapterProgressBar->sizeDelta.x;
        Timeline timeline;
        timeline.Watch("layout off", [&] { return !s.verticalLayout->enabled; });
        timeline.Watch("title pops", [&] { return ScaleOf(s.levelCompletedRectTransform) > 0; });
        timeline.Watch("sun pops", [&] { return ScaleOf(s.sunGroupRectTransform) > 0; });
        timeline.Watch("bar pops", [&] { return ScaleOf(s.progressBarRectTransform) > 0; });
        // The rays start at scale 0.8 and not at 0 like the groups around them, so growth means
        // going above 0.8.
        timeline.Watch("rays grow", [&] { return ScaleOf(s.sunShineRectTransform) > 0.8f; });
        timeline.Watch("score rolls", [&] { return s.intelligenceLabel->text != startIntelligence; });
        timeline.Watch("progress label", [&] { return s.chapterProgressLabel->text != startProgress; });
        timeline.Watch("bar fills", [&] { return s.chapterProgressBar->sizeDelta.x > startWidth; });
        timeline.Watch("gift slides", [&] { return s.giftGroupRectTransform->anchoredPosition.x < 512; });
        timeline.Watch("bar fades", [&] { return s.progressBarCanvasGroup->alpha < 1; });
        timeline.Watch("gift grows", [&] { return ScaleOf(s.giftGroupRectTransform) > 1; });
        timeline.Watch("lid lifts", [&] { return s.giftHeadRectTransform->anchoredPosition.y > 0; });
        timeline.Watch("reward shows", [&] { return s.rewardCanvasGroup->alpha > 0; });
        timeline.Watch("reward rises", [&] { return s.rewardRectTransform->anchoredPosition.y > 0; });
        timeline.Watch("gift fades", [&] { return s.giftCanvasGroup->alpha < 1; });
        timeline.Watch("claim reward pops", [&] { return ScaleOf(s.claimRewardGroupRectTransform) > 0; });
        timeline.Watch("level button pops", [&] { return ScaleOf(s.levelGroupRectTransform) > 0; });
        timeline.Watch("caption levels up", [&] { return s.levelButtonLabel->text != startButton; });
        timeline.Watch("ad offer pops", [&] { return ScaleOf(s.claimAdGroupRectTransform) > 0; });
        timeline.Watch("bounce loop",
                       [] { return engine::Tweens::CountById(ResultScreen::CLAIM_AD_BOUNCE_ID) > 0; });
        timeline.Watch("gift shine plays", [&] { return Effect("GiftShine").IsEmitting(); });
        // Not emitting is also true before the shine has begun, so this condition remembers having
        // seen it play. At a chapter end it plays from frame 82 and the stop is noted at 352;
        // without the flag the stop would be noted at frame 0.
        timeline.Watch("gift shine stops", [&, played = false]() mutable {
            played = played || Effect("GiftShine").IsEmitting();
            return played && !Effect("GiftShine").IsEmitting();
        });
        timeline.Watch("gift burst", [&] { return Effect("GiftOpen").IsEmitting(); });
        timeline.Watch("attractor", [&] { return Effect("LevelUpAttractor").IsEmitting(); });
        timeline.Watch("sparks", [&] { return Effect("LevelUpSparks").IsEmitting(); });
        // Samples the opening itself as frame 0 before running anything, so a condition that
        // already holds there shows up as 0 and is not mistaken for a change at frame 1.
        timeline.Sample(FrameCount() - p_opening);
        for (int i = 0; i < p_frames; ++i) {
            World().Frames(1);
            timeline.Sample(FrameCount() - p_opening);
        }
        // A condition that never held has no entry, so comparing the whole map also proves that
        // nothing unexpected happened within the frames that ran.
        return timeline.First();
    }
};

// A step that starts a tween at frame n shows its first change at n + 1: tweens made during
// a frame begin on the next. One second is 60 frames; the first step waits one frame.
TEST_F(ResultScreenSequenceTest, NormalLevelPopsTheNextLevelButtonAtFourPointSixFiveSeconds) {
    StartGame({.level = 2, .chapter = 1, .chapterProgress = 1, .coins = 500, .intelligence = 102});
    const std::int64_t opening = CompleteAndOpen(E_CompleteType::SecondTry);
    const auto first = RunTimeline(opening, 400);

    // The level button's step is due at 4.65 s, which is 279 frames, plus the one frame the first
    // step waits: 280. Its sound and the attractor start there, and the tween shows at 281. The ad
    // offer's step falls at 339 + 1 = 340 and shows at 341; its 0.25 s pop lasts 15 frames, so the
    // bounce loop begins at 355. Texts are set directly, which is why the score changes at 142,
    // one frame ahead of the rays.
    const std::map<std::string, std::int64_t> expected{
        {"layout off", 1},          {"title pops", 32},
        {"sun pops", 62},           {"bar pops", 83},
        {"rays grow", 143},         {"score rolls", 142},
        {"progress label", 220},    {"bar fills", 221},
        {"level button pops", 281}, // 4.65 s after the opening's frame
        {"attractor", 280},         {"sparks", 304},
        {"caption levels up", 310}, {"ad offer pops", 341}, // 5.65 s
        {"bounce loop", 355},                               // when the 0.25 s pop completes
    };
    EXPECT_EQ(first, expected);

    EXPECT_EQ(SoundFrames("Win", opening), std::vector<std::int64_t>{0});
    // Just the first start is compared, so the clip may play again while the score rolls.
    EXPECT_EQ(SoundFrames("IntelligenceIncreaseStart", opening).front(), 142);
    EXPECT_EQ(SoundFrames("ProgressBarFill", opening), std::vector<std::int64_t>{220});
    EXPECT_EQ(SoundFrames("ShowLevelButton", opening), std::vector<std::int64_t>{280});
    EXPECT_EQ(SoundFrames("LevelUpButtonUpdate", opening), std::vector<std::int64_t>{310});
    EXPECT_TRUE(SoundFrames("CollectReward", opening).empty());
    // The chapter's gift stays shut on a normal level.
    EXPECT_FLOAT_EQ(ScaleOf(Screen().claimRewardGroupRectTransform), 0);
    EXPECT_EQ(Screen().giftGroupRectTransform->anchoredPosition.x, ResultScreen::GIFT_START_X);
}

TEST_F(ResultScreenSequenceTest, ChapterEndOpensTheGiftAndPopsTheClaimButtonAtSixPointSixFiveSeconds) {
    StartGame({.level = 5, .chapter = 1, .chapterProgress = 4, .coins = 500, .intelligence = 340});
    const std::int64_t opening = CompleteAndOpen(E_CompleteType::FirstTry);
    const auto first = RunTimeline(opening, 460);

    // The claim button's step is at 6.65 s, 399 + 1 = frame 400, and shows at 401; the ad offer
    // follows half a second later, at 430, and shows at 431. The burst at 310 shares its frame
    // with the CollectReward sound, while the lid, moved by a tween, is first seen to lift at 311.
    // There are no entries for the level button, the attractor or the sparks, so the comparison
    // fails if any of them appears.
    const std::map<std::string, std::int64_t> expected{
        {"layout off", 1},          {"title pops", 32},       {"sun pops", 62},
        {"bar pops", 83},           {"gift shine plays", 82}, {"rays grow", 143},
        {"score rolls", 142},       {"progress label", 220},  {"bar fills", 221},
        {"gift slides", 251},       {"bar fades", 251},       {"gift grows", 269},
        {"lid lifts", 311},         {"gift burst", 310},      {"reward shows", 323},
        {"reward rises", 335},      {"gift fades", 353},      {"gift shine stops", 352},
        {"claim reward pops", 401}, // 6.65 s after the opening's frame
        {"ad offer pops", 431},     // 7.15 s
        {"bounce loop", 445},
    };
    EXPECT_EQ(first, expected);

    EXPECT_EQ(SoundFrames("CollectReward", opening), std::vector<std::int64_t>{310});
    EXPECT_EQ(SoundFrames("ShowLevelButton", opening), std::vector<std::int64_t>{400});
    EXPECT_TRUE(SoundFrames("LevelUpButtonUpdate", opening).empty());

    // Where everything rests: the gift in the middle at twice its size, open and faded, the
    // reward back in place, and no way on but the claim.
    const ResultScreen& s = Screen();
    EXPECT_FLOAT_EQ(s.giftGroupRectTransform->anchoredPosition.x, 0);
    EXPECT_FLOAT_EQ(ScaleOf(s.giftGroupRectTransform), 2);
    EXPECT_FLOAT_EQ(s.giftHeadRectTransform->anchoredPosition.y, 100);
    EXPECT_FLOAT_EQ(s.giftCanvasGroup->alpha, 0);
    EXPECT_FLOAT_EQ(s.progressBarCanvasGroup->alpha, 0);
    EXPECT_FLOAT_EQ(s.rewardRectTransform->anchoredPosition.y, 0);
    EXPECT_FLOAT_EQ(ScaleOf(s.rewardRectTransform), 1);
    EXPECT_FLOAT_EQ(s.rewardCanvasGroup->alpha, 1);
    EXPECT_FLOAT_EQ(ScaleOf(s.claimRewardGroupRectTransform), 1);
    EXPECT_FLOAT_EQ(ScaleOf(s.levelGroupRectTransform), 0);
    // Tap returns true here although the button's group has scale 0, so its result proves nothing
    // about the button. What counts is that the result screen is still the one open screen a
    // second later.
    ASSERT_TRUE(Tap("LevelButton"));
    World().Seconds(1);
    EXPECT_EQ(World().OpenScreens(), std::vector<std::string>{"ResultScreen"})
        << "the hidden next-level button takes no tap";
    EXPECT_FALSE(Effect("LevelUpAttractor").IsEmitting());
    EXPECT_FALSE(Effect("LevelUpSparks").IsEmitting());
}

TEST_F(ResultScreenSequenceTest, PopsFollowTheBounceCurveAndTheLevelButtonBumpsLinearly) {
    StartGame({.level = 3, .chapter = 1, .chapterProgress = 2});
    const std::int64_t opening = CompleteAndOpen();
    ResultScreen& s = Screen();

    // The title's pop (0.5 s from frame 31) and the rays' growth (0.6 s from 0.8, frame 142).
    RunToFrame(opening + 46);
    // The pop lasts 30 frames from frame 31, so at frame 46 it is 15 frames in, halfway along the
    // curve.
    EXPECT_NEAR(ScaleOf(s.levelCompletedRectTransform), s.bounceCurve.Evaluate(15 / 30.0f), 1e-5);
    RunToFrame(opening + 172);
    // The growth lasts 36 frames from 142, so frame 172 is 30 frames in. The curve is applied to
    // the 0.2 between the start at 0.8 and the end at 1.
    EXPECT_NEAR(ScaleOf(s.sunShineRectTransform), 0.8f + 0.2f * s.bounceCurve.Evaluate(30 / 36.0f), 1e-5);
    RunToFrame(opening + 202);
    EXPECT_NEAR(ScaleOf(s.sunGroupRectTransform), 1.2f, 1e-5);

    // Frame 310: up to 1.2 over 0.125 s, then down to 1 over 0.125 s after a 0.125 s delay.
    RunToFrame(opening + 311);
    // The bump's 0.125 s is 7.5 frames, so one frame gives 1 + 0.2 / 7.5, about 1.027. A linear
    // rise is expected here, not the bounce curve.
    EXPECT_NEAR(ScaleOf(s.levelGroupRectTransform), 1 + 0.2f * (1 / 7.5f), 1e-4);
    RunToFrame(opening + 318);
    // Eight frames after 310 is 0.1333 s, so the way down is 0.0083 s old, a fifteenth of its
    // 0.125 s: 1.2 - 0.0133 is about 1.187. The peak at 7.5 frames falls between two frames and is
    // never sampled.
    EXPECT_NEAR(ScaleOf(s.levelGroupRectTransform), 1.2f - 0.2f * ((8 / 60.0f - 0.125f) / 0.125f), 1e-4);
    RunToFrame(opening + 326);
    // Both halves take 0.25 s together, 15 frames, so the bump is over at 325 and the scale rests
    // at exactly 1.
    EXPECT_FLOAT_EQ(ScaleOf(s.levelGroupRectTransform), 1);
}

// One saved state and one kind of win, with the texts and bar widths expected right at the opening
// and again after the sequence. The opening shows the state before the win, although the win is
// already recorded by then.
struct LabelCase {
    const char* name;
    SavedProgress before;
    E_CompleteType win;
    // At the opening.
    const char* title;
    // The total before the win. The cases below add 102 for a first try, 85 for a second, 68 for a
    // third and 17 for a sixth, so 408 ends at 425.
    const char* intelligence;
    const char* chapter;
    const char* progress;
    // Each completed level of the chapter is worth 220 units: 3/5 is 660 wide and a full 5/5 is
    // 1100.
    float barWidth;
    const char* button;
    // Once the sequence has ended.
    const char* finalIntelligence;
    const char* finalProgress;
    float finalBarWidth;
    // Moves on to the next level, except at a chapter end, where the gift takes the button's place
    // and the caption keeps the level just completed.
    const char* finalButton;
};

class ResultScreenLabelsTest : public ResultScreenTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(ResultScreenLabelsTest, StartFromTheValuesBeforeTheLevelAndEndOnTheNewOnes) {
    const LabelCase& c = GetParam();
    StartGame(c.before);
    const std::int64_t opening = CompleteAndOpen(c.win);
    const ResultScreen& s = Screen();
    // Read with no frame run since the opening, so the starting values must be set during the
    // opening itself and not by a later step.
    EXPECT_EQ(s.levelCompleteLabel->text, c.title);
    EXPECT_EQ(s.intelligenceLabel->text, c.intelligence);
    EXPECT_EQ(s.chapterLabel->text, c.chapter);
    EXPECT_EQ(s.chapterProgressLabel->text, c.progress);
    EXPECT_EQ(s.chapterProgressBar->sizeDelta.x, c.barWidth);
    EXPECT_EQ(s.chapterProgressBar->sizeDelta.y, 0);
    EXPECT_EQ(s.levelButtonLabel->text, c.button);

    // Eight seconds, past the last step timed above, frame 445 at a chapter end, so the rolling
    // score and the filling bar have settled.
    RunToFrame(opening + 480);
    EXPECT_EQ(s.levelCompleteLabel->text, c.title);
    EXPECT_EQ(s.intelligenceLabel->text, c.finalIntelligence);
    EXPECT_EQ(s.chapterLabel->text, c.chapter);
    EXPECT_EQ(s.chapterProgressLabel->text, c.finalProgress);
    EXPECT_FLOAT_EQ(s.chapterProgressBar->sizeDelta.x, c.finalBarWidth);
    EXPECT_EQ(s.levelButtonLabel->text, c.finalButton);
}

// The cases cover a fresh save, the first and the last level of a chapter, and numbers long enough
// to need grouping. A save of chapter 1 at progress 5 has finished that chapter, so completing
// level 6 opens on Chapter 2 at 0/5 and not on 5/5. Thousands are split by a space, also when the
// score grows a digit: 99 990 becomes 100 092.
INSTANTIATE_TEST_SUITE_P(Cases, ResultScreenLabelsTest,
                         ::testing::Values(LabelCase{"FirstLevel",
                                                     {},
                                                     E_CompleteType::FirstTry,
                                                     "LEVEL 1 COMPLETED!",
                                                     "0",
                                                     "Chapter 1",
                                                     "0/5",
                                                     0,
                                                     "LEVEL 1",
                                                     "102",
                                                     "1/5",
                                                     220,
                                                     "LEVEL 2"},
                                           LabelCase{"FirstOfANewChapter",
                                                     {6, 1, 5, 550, 510},
                                                     E_CompleteType::SecondTry,
                                                     "LEVEL 6 COMPLETED!",
                                                     "510",
                                                     "Chapter 2",
                                                     "0/5",
                                                     0,
                                                     "LEVEL 6",
                                                     "595",
                                                     "1/5",
                                                     220,
                                                     "LEVEL 7"},
                                           LabelCase{"FifthOfAChapter",
                                                     {5, 1, 4, 500, 408},
                                                     E_CompleteType::SixthTry,
                                                     "LEVEL 5 COMPLETED!",
                                                     "408",
                                                     "Chapter 1",
                                                     "4/5",
                                                     880,
                                                     "LEVEL 5",
                                                     "425",
                                                     "5/5",
                                                     1100,
                                                     "LEVEL 5"},
                                           LabelCase{"Level1000",
                                                     {1000, 200, 4, 500, 99990},
                                                     E_CompleteType::FirstTry,
                                                     "LEVEL 1 000 COMPLETED!",
                                                     "99 990",
                                                     "Chapter 200",
                                                     "4/5",
                                                     880,
                                                     "LEVEL 1 000",
                                                     "100 092",
                                                     "5/5",
                                                     1100,
                                                     "LEVEL 1 000"},
                                           LabelCase{"Level1234",
                                                     {1234, 247, 3, 500, 1234567},
                                                     E_CompleteType::ThirdTry,
                                                     "LEVEL 1 234 COMPLETED!",
                                                     "1 234 567",
                                                     "Chapter 247",
                                                     "3/5",
                                                     660,
                                                     "LEVEL 1 234",
                                                     "1 234 635",
                                                     "4/5",
                                                     880,
                                                     "LEVEL 1 235"}),
                         [](const ::testing::TestParamInfo<LabelCase>& p_info) {
                             // The name becomes part of the test's own name, so it has to be
                             // unique among the cases and made of letters, digits or underscores.
                             return std::string(p_info.param.name);
                         });

TEST_F(ResultScreenSequenceTest, OpeningShowsTheBannerAndThrowsConfettiForTwoSeconds) {
    StartGame();
    const std::int64_t opening = CompleteAndOpen();
    auto* confetti = Screen().confettiManager->gameObject().GetComponent<engine::ParticleSystem>();
    ASSERT_NE(confetti, nullptr);
    EXPECT_TRUE(confetti->IsEmitting());
    // Two seconds are 120 frames: the confetti still emits on the last frame before that and has
    // stopped on frame 120 itself.
    RunToFrame(opening + 119);
    EXPECT_TRUE(confetti->IsEmitting());
    RunToFrame(opening + 120);
    EXPECT_FALSE(confetti->IsEmitting());
    // The banner is requested 2 s after the activation and loads in 0.1 s.
    RunToFrame(opening + 140);
    EXPECT_NE(World().Find("HouseAdsBanner"), nullptr);
}

// A phone with a notch of 120 canvas units at the top and a home bar of 60 at the bottom.
TEST_F(ResultScreenSequenceTest, ContentKeepsClearOfANotchAndOfTheBannersRoom) {
    engine::Settings::Override("FIVEFOLD_SAFE_AREA_TOP", "120");
    engine::Settings::Override("FIVEFOLD_SAFE_AREA_BOTTOM", "60");
    // The overrides are set before the game starts so that the scene is laid out with them. A save
    // at 4 of 5 makes this a chapter end, which brings up both the claim button and the ad offer
    // whose positions are compared below.
    StartGame({.level = 5, .chapter = 1, .chapterProgress = 4});
    const std::int64_t opening = CompleteAndOpen();
    RunToFrame(opening + 480);
    const auto rectOf = [](const engine::RectTransform* p_rect) { return p_rect->CanvasRect(); };
    const engine::Rect coins = World().Find("ResultScreen/CoinsGroup")->Rect().CanvasRect();
    // Canvas y grows upwards, so y + height is a top edge; it has to stay at or below 1920 - 120 =
    // 1800.
    EXPECT_LE(coins.y + coins.height, 1920 - 120);
    const engine::Rect title = rectOf(Screen().levelCompletedRectTransform);
    EXPECT_LE(title.y + title.height, coins.y) << "the title sits under the counter";
    const engine::Rect offer = rectOf(Screen().claimAdGroupRectTransform);
    // The lowest button has to clear the home bar and the banner together, not just the larger of
    // the two.
    EXPECT_GE(offer.y, 60 + ScreenTheme::BANNER_HEIGHT);
    const engine::Rect claim = rectOf(Screen().claimRewardGroupRectTransform);
    EXPECT_GE(claim.y, offer.y + offer.height);
}

TEST_F(ResultScreenSequenceTest, EveryOpeningStartsTheSequenceAgainFromScaleZero) {
    StartGame();
    std::int64_t opening = CompleteAndOpen();
    RunToFrame(opening + 400);
    ScreensManager::Instance()->CloseCurrentScreen();
    // Lets the close finish, so that the next ShowScreen is a new opening and not a request for a
    // screen that is still up.
    World().Seconds(1);

    opening = CompleteAndOpen(E_CompleteType::FourthTry);
    const ResultScreen& s = Screen();
    for (const engine::RectTransform* group :
         {s.levelCompletedRectTransform, s.sunGroupRectTransform, s.progressBarRectTransform,
          s.levelGroupRectTransform, s.claimRewardGroupRectTransform, s.claimAdGroupRectTransform,
          s.rewardRectTransform}) {
        // Checked before any frame runs: the opening itself has to undo the scales the first run
        // left, or the groups would show at full size before their pops.
        EXPECT_FLOAT_EQ(ScaleOf(group), 0) << group->gameObject().Name();
    }
    EXPECT_FLOAT_EQ(ScaleOf(s.sunShineRectTransform), 0.8f);
    EXPECT_TRUE(s.verticalLayout->enabled);
    EXPECT_EQ(s.levelCompleteLabel->text, "LEVEL 2 COMPLETED!");
    // The second opening starts from what the first win left: 102 points and 1/5. The fourth-try
    // win adds 51, which gives the 153 expected at the end.
    EXPECT_EQ(s.intelligenceLabel->text, "102");
    EXPECT_EQ(s.chapterProgressLabel->text, "1/5");
    // The first frame on which the ad offer shows in an ordinary level, by which time the score
    // has finished rolling and the progress label has changed.
    RunToFrame(opening + 341);
    EXPECT_GT(ScaleOf(s.claimAdGroupRectTransform), 0);
    EXPECT_EQ(s.intelligenceLabel->text, "153");
    EXPECT_EQ(s.chapterProgressLabel->text, "2/5");
}

} // namespace
