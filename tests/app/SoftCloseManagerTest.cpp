#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/AdManagerBridge.h"
#include "app/SoftCloseManager.h"
#include "platform/io/DateTimeText.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/io/WallClock.h"
#include "platform/loop/Engine.h"
#include "platform/scene/GameObject.h"
#include "screens/ScreenBase.h"
#include "screens/ScreenBuilder.h"
#include "screens/ScreensManager.h"
#include "support/EngineTest.h"
#include "support/ScratchFolder.h"

using namespace engine;
using namespace Tessory::Managers;
using namespace std::chrono_literals;

namespace {

// 2024-03-07 10:00:00 UTC.
const WallClock::TimePoint TEN_O_CLOCK = std::chrono::sys_days{std::chrono::year{2024} / 3 / 7} + 10h;

// The soft-close manager next to a screen manager with a dashboard and a game screen (the game
// screen open), an ad manager stand-in, and a trace of what the listeners and the ads saw.
class SoftCloseManagerTest : public fivefold_test::EngineTest {
protected:
    // Tests that loop over cases call this again for each case, so it empties the trace and sets
    // up the clock, listeners and screens anew.
    void SetUp() override {
        EngineTest::SetUp();
        _trace.clear();
        PlayerPrefs::Reload();
        WallClock::SetManual(TEN_O_CLOCK);
        AdManagerBridge::SetStandIn({
            [] { return false; },
            [this] {
                // Asking is traced apart from showing, so a test can tell an ad that was never
                // considered from one that was not available.
                _trace.push_back("available?");
                return _interstitialAvailable;
            },
            [this] { _trace.push_back("interstitial"); },
        });
        _before = SoftCloseManager::OnBeforeSoftClose.Join([this] { _trace.push_back("before"); });
        // Writes the minutes as they stand when the event fires, so the trace also proves that the
        // count is set before the listeners are told.
        _after = SoftCloseManager::OnAfterSoftClose.Join(
            [this] { _trace.push_back("after:" + std::to_string(SoftCloseManager::SoftCloseMinutes())); });

        GameObject& managers = GameObject::Create("Managers");
        _screens = &GameObject::Create("ScreensManager", &managers).AddComponent<ScreensManager>();
        _softClose = &GameObject::Create("SoftCloseManager", &managers).AddComponent<SoftCloseManager>();
        _screens->dashboardScreen = &ScreenBuilder::Create<ScreenBase>(
            "DashboardScreen", {E_ScreenName::Dashboard, E_ScreenType::Full, 0, {}});
        _screens->gameScreen =
            &ScreenBuilder::Create<ScreenBase>("GameScreen", {E_ScreenName::Game, E_ScreenType::Full, 1, {}});
        // The new components wake during this frame; the screen manager has to be awake before it
        // is asked to show anything.
        Frames(1);
        // Showing the dashboard first leaves it closed in the queue beneath the open game screen,
        // the state that the expected strings start from.
        _screens->ShowScreen(E_ScreenName::Dashboard);
        _screens->ShowScreen(E_ScreenName::Game);
        Seconds(1);
    }

    void TearDown() override {
        EngineTest::TearDown();
        AdManagerBridge::ResetStandIn();
        WallClock::UseReal();
        // The minutes are static and outlive the manager, so they are cleared here to keep one
        // test's absence out of the next.
        SoftCloseManager::SetSoftCloseMinutes(0);
    }

    // A pause at p_pausedAt and a resume at p_resumedAt on the wall clock.
    void PauseAndResume(WallClock::TimePoint p_pausedAt, WallClock::TimePoint p_resumedAt) {
        WallClock::SetManual(p_pausedAt);
        Engine::SendApplicationPause(true);
        WallClock::SetManual(p_resumedAt);
        Engine::SendApplicationPause(false);
        Seconds(1); // let the screen fades finish
    }

    // Lists the queue in order, a space after each entry. "DashboardScreen(open) " alone therefore
    // means that the game screen has left the queue, not just that it is closed.
    std::string Screens() const {
        std::string out;
        for (const ScreenBase* screen : _screens->_queuedScreensList) {
            out += screen->gameObject().Name() + (screen->IsScreenOpen() ? "(open) " : "(closed) ");
        }
        return out;
    }

    fivefold_test::ScratchFolder _data{true};
    std::vector<std::string> _trace;
    bool _interstitialAvailable = true;
    Subscription _before;
    Subscription _after;
    ScreensManager* _screens = nullptr;
    SoftCloseManager* _softClose = nullptr;
};

// The cases sit on both sides of each limit. Part minutes are dropped: 59.999 s gives 0 and 30:59
// gives 30. From 1 to 30 minutes an interstitial is tried and the screens stay; from 31 the
// dashboard returns and no ad is asked for. A clock set back by ten minutes gives -10 and acts
// like a short pause.
TEST_F(SoftCloseManagerTest, WholeMinutesOfThePauseChooseWhatTheResumeDoes) {
    struct Case {
        const char* name;
        WallClock::TimePoint pausedAt;
        WallClock::TimePoint resumedAt;
        int minutes;
        std::vector<std::string> trace;
        const char* screens;
    };
    const std::vector<std::string> nothing{"before", "after:0"};
    const Case cases[] = {
        {"59 s", TEN_O_CLOCK + 30s, TEN_O_CLOCK + 89s, 0, nothing,
         "DashboardScreen(closed) GameScreen(open) "},
        {"59.999 s", TEN_O_CLOCK + 30s, TEN_O_CLOCK + 89s + 999ms, 0, nothing,
         "DashboardScreen(closed) GameScreen(open) "},
        {"60 s",
         TEN_O_CLOCK + 30s,
         TEN_O_CLOCK + 90s,
         1,
         {"before", "after:1", "available?", "interstitial"},
         "DashboardScreen(closed) GameScreen(open) "},
        {"30:59",
         TEN_O_CLOCK,
         TEN_O_CLOCK + 30min + 59s,
         30,
         {"before", "after:30", "available?", "interstitial"},
         "DashboardScreen(closed) GameScreen(open) "},
        {"31:00", TEN_O_CLOCK, TEN_O_CLOCK + 31min, 31, {"before", "after:31"}, "DashboardScreen(open) "},
        {"a day",
         TEN_O_CLOCK,
         TEN_O_CLOCK + 24h,
         24 * 60,
         {"before", "after:1440"},
         "DashboardScreen(open) "},
        {"clock set back",
         TEN_O_CLOCK + 10min,
         TEN_O_CLOCK,
         -10,
         {"before", "after:-10"},
         "DashboardScreen(closed) GameScreen(open) "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs fresh screens and an empty trace. The framework has already run SetUp
        // once and will run TearDown once more at the end, so both must bear being repeated.
        SetUp();
        PauseAndResume(c.pausedAt, c.resumedAt);
        EXPECT_EQ(SoftCloseManager::SoftCloseMinutes(), c.minutes);
        EXPECT_EQ(_trace, c.trace);
        EXPECT_EQ(Screens(), c.screens);
        TearDown();
    }
}

TEST_F(SoftCloseManagerTest, ThePauseTimeIsStoredAsInvariantUtcTextAndReadBack) {
    WallClock::SetManual(TEN_O_CLOCK + 5s + 700ms);
    Engine::SendApplicationPause(true);
    // The text is month first and holds whole seconds, so the 700 ms are dropped. Read back as
    // 10:00:05, the gap to 10:02:00 is 115 s, which is one whole minute.
    EXPECT_EQ(PlayerPrefs::GetString(SoftCloseManager::SOFT_CLOSE_TIMER_KEY), "03/07/2024 10:00:05");
    WallClock::SetManual(TEN_O_CLOCK + 2min);
    Engine::SendApplicationPause(false);
    EXPECT_EQ(_softClose->CachedDateTime(), std::chrono::floor<std::chrono::seconds>(TEN_O_CLOCK + 5s));
    EXPECT_EQ(SoftCloseManager::SoftCloseMinutes(), 1);
}

TEST_F(SoftCloseManagerTest, NoInterstitialIsShownWhenTheAdManagerHasNone) {
    _interstitialAvailable = false;
    PauseAndResume(TEN_O_CLOCK, TEN_O_CLOCK + 5min);
    EXPECT_EQ(_trace, (std::vector<std::string>{"before", "after:5", "available?"}));
}

TEST_F(SoftCloseManagerTest, AResumeWithoutAPauseMeasuresNothing) {
    WallClock::SetManual(TEN_O_CLOCK + 59s + 999ms);
    Engine::SendApplicationPause(false);
    Seconds(1);
    EXPECT_EQ(SoftCloseManager::SoftCloseMinutes(), 0);
    // "before" belongs to the pause, so it is missing here, while the resume still tells "after"
    // with 0 minutes.
    EXPECT_EQ(_trace, (std::vector<std::string>{"after:0"}));
    EXPECT_EQ(Screens(), "DashboardScreen(closed) GameScreen(open) ");
}

TEST_F(SoftCloseManagerTest, APauseStoredByAnEarlierRunIsForgottenAtCreation) {
    Engine::Reset();
    // Has to be stored before the new manager is created, since its start-up is what removes the
    // key. Were the old time kept, the resume would count some 24 years instead of 0 minutes.
    PlayerPrefs::SetString(SoftCloseManager::SOFT_CLOSE_TIMER_KEY, "01/01/2000 00:00:00");
    GameObject::Create("SoftCloseManager").AddComponent<SoftCloseManager>();
    Frames(1);
    EXPECT_FALSE(PlayerPrefs::HasKey(SoftCloseManager::SOFT_CLOSE_TIMER_KEY));
    Engine::SendApplicationPause(false);
    EXPECT_EQ(SoftCloseManager::SoftCloseMinutes(), 0);
}

TEST_F(SoftCloseManagerTest, AnUnreadablePauseTimeCountsAsALongAbsence) {
    // The third text is a real time in the wrong layout, and the last has the right layout but
    // names a day that does not exist.
    for (const char* text : {"", "garbage", "2024-03-07 10:00:00", "02/30/2024 10:00:00"}) {
        SCOPED_TRACE(text);
        SetUp();
        Engine::SendApplicationPause(true);
        // The pause writes its own time under this key, so the text has to be replaced after the
        // pause and before the resume.
        PlayerPrefs::SetString(SoftCloseManager::SOFT_CLOSE_TIMER_KEY, text);
        Engine::SendApplicationPause(false);
        Seconds(1);
        EXPECT_EQ(_softClose->CachedDateTime(), DateTimeText::MinValue());
        // A billion minutes is about 1,900 years, so the gap is counted from the minimum date and
        // lands far beyond the 31 minutes that bring back the dashboard.
        EXPECT_GT(SoftCloseManager::SoftCloseMinutes(), 1'000'000'000);
        EXPECT_EQ(Screens(), "DashboardScreen(open) ");
        TearDown();
    }
}

TEST_F(SoftCloseManagerTest, EveryPauseAndResumeIsToldHoweverShort) {
    for (int i = 0; i < 3; ++i) {
        Engine::SendApplicationPause(true);
        Engine::SendApplicationPause(false);
    }
    // The clock stands still, so each round measures 0 minutes and no ad is asked for.
    EXPECT_EQ(_trace,
              (std::vector<std::string>{"before", "after:0", "before", "after:0", "before", "after:0"}));
}

TEST_F(SoftCloseManagerTest, WithoutAScreenManagerALongAbsenceOnlyTellsTheListeners) {
    // From here on _screens points to a destroyed object, so this test checks the trace and must
    // not call Screens().
    GameObject::Destroy(_screens->gameObject());
    Frames(1);
    PauseAndResume(TEN_O_CLOCK, TEN_O_CLOCK + 2h);
    // Two hours would bring back the dashboard. With no screen manager that step is left out, and
    // no ad is tried in its place.
    EXPECT_EQ(_trace, (std::vector<std::string>{"before", "after:120"}));
}

} // namespace
