/*
 * Checks how the screen manager's queue, the open screens and the current screen change together,
 * and how often each screen runs its opening work. Most rules are rows of a table: Run turns a
 * row's text into manager calls, a second passes for the fades, and the fixture's strings are
 * compared with the row. The single tests below the table cover what a settled end state cannot
 * show, such as the moment right after a call, a fade in progress, a field left null or the
 * manager's destruction. A closed screen can stay current and, while fading, open, so queue, open
 * and current are checked separately.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "screens/CloseScreenHelper.h"

using namespace Tessory::Managers;
using fivefold_test::ProbeScreen;
using fivefold_test::ScreensTest;

namespace {

// One row of the table: the steps to play and the state expected once they have settled. The
// expected strings must match the fixture's output exactly, commas and order included.
struct QueueCase {
    const char* rule;
    // Steps, ";"-separated, all in one frame unless "settle" (one second) comes between:
    // "show Name" (or "show #n" for a raw value), "close", "closeN n", "hide", "closeAll".
    const char* steps;
    // Bottom first and with repeats; stays filled after "hide", which closes screens without
    // taking them out of the queue.
    const char* queue;
    // In the order of NAMES, not of opening: showing Game, Tutorial and then Result gives
    // "Game,Result".
    const char* open;
    // "-" only if no screen was ever current; closing the last queued screen leaves its name here.
    const char* current;
    // Tells a screen that stayed open from one that was reopened: Game1 after a pop-up above it
    // closes, Game2 after a Full screen above it does.
    const char* work;
};

// GoogleTest prints a parameter through this operator, so a failing row shows its rule and steps
// instead of raw bytes. It has to be in the namespace of QueueCase to be found.
std::ostream& operator<<(std::ostream& p_out, const QueueCase& p_case) {
    return p_out << p_case.rule << ": " << p_case.steps;
}

class QueueRules : public ScreensTest, public ::testing::WithParamInterface<QueueCase> {
protected:
    // Plays the steps in order without letting time pass by itself, so that calls in a row meet
    // screens whose fades have not begun. An unknown verb ends Run at once and fails the test, but
    // the caller still goes on to its expectations.
    void Run(const std::string& p_steps) {
        std::istringstream steps(p_steps);
        std::string step;
        while (std::getline(steps, step, ';')) {
            std::istringstream words(step);
            std::string verb;
            std::string argument;
            // Reading by words drops the space after each ";". The argument stays empty for verbs
            // that take none.
            words >> verb >> argument;
            if (verb == "show") {
                Manager().ShowScreen(ParseName(argument));
            } else if (verb == "close") {
                Manager().CloseCurrentScreen();
            } else if (verb == "closeN") {
                // std::stoi accepts a sign, which lets a row ask for "closeN -1".
                Manager().CloseQueuedScreens(std::stoi(argument));
            } else if (verb == "hide") {
                Manager().HideQueuedScreens();
            } else if (verb == "closeAll") {
                Manager().CloseAllScreens();
            } else if (verb == "settle") {
                Seconds(1);
            } else {
                FAIL() << "unknown step " << step;
            }
        }
    }

    static E_ScreenName ParseName(const std::string& p_word) {
        // A raw value goes straight to the enum, so that "#42" and "#-1" can reach ShowScreen
        // though no screen has them.
        if (p_word.starts_with('#')) {
            return static_cast<E_ScreenName>(std::stoi(p_word.substr(1)));
        }
        // Covers None, which is 0, and the six screens of the fixture, 1 to 6. A screen added to
        // the fixture needs a higher bound, or its name is reported as unknown.
        for (int value = 0; value <= 6; ++value) {
            if (NameOf(static_cast<E_ScreenName>(value)) == p_word) {
                return static_cast<E_ScreenName>(value);
            }
        }
        ADD_FAILURE() << "unknown screen " << p_word;
        return E_ScreenName::None;
    }
};

// Waits before comparing because a closing screen still counts as open while it fades.
TEST_P(QueueRules, LeaveQueueScreensAndCurrentScreenAsExpected) {
    const QueueCase& c = GetParam();
    Run(c.steps);
    Seconds(1); // every fade has ended
    EXPECT_EQ(Queue(), c.queue);
    EXPECT_EQ(Open(), c.open);
    EXPECT_EQ(NameOf(Manager().CurrentScreen()), c.current);
    EXPECT_EQ(Work(), c.work);
    // Follows the queue alone: after "show Dashboard; close" all screens count as closed, although
    // Dashboard is still the current one.
    EXPECT_EQ(Manager().AreAllScreensClosed(), std::string(c.queue).empty());
}

// Each row starts with a new fixture, so its work counts begin at zero. Take "closeN 10" on
// Dashboard, Game and Result: closing Result reopens Game (Game2), closing Game reopens Dashboard
// (Dashboard2), and closing Dashboard leaves nothing to uncover, so it stays current and Result
// keeps its single run. With "closeN 2" the same two screens are uncovered, but Dashboard stays
// queued and open. "settle" matters where a row needs a finished fade-in before the next step;
// rows without it test calls within one frame.
INSTANTIATE_TEST_SUITE_P(
    ScreensManager, QueueRules,
    ::testing::Values(
        QueueCase{"closing an empty queue does nothing", "close", "", "", "-", ""},
        QueueCase{"closing the only screen keeps it current", "show Dashboard; close", "", "", "Dashboard",
                  "Dashboard1"},
        QueueCase{"None opens nothing", "show None", "", "", "-", ""},
        QueueCase{"an unknown name opens nothing", "show #42; show #-1", "", "", "-", ""},
        QueueCase{"a queued screen is queued again and reruns its work only",
                  "show Dashboard; show Dashboard", "Dashboard,Dashboard", "Dashboard", "Dashboard",
                  "Dashboard2"},
        QueueCase{"an open Full screen shown again stays open", "show Dashboard; settle; show Dashboard",
                  "Dashboard,Dashboard", "Dashboard", "Dashboard", "Dashboard2"},
        QueueCase{"a pop-up leaves the screen beneath open", "show Game; show Tutorial", "Game,Tutorial",
                  "Game,Tutorial", "Tutorial", "Game1,Tutorial1"},
        QueueCase{"closing a pop-up leaves the open screen beneath untouched",
                  "show Game; show Tutorial; close", "Game", "Game", "Game", "Game1,Tutorial1"},
        QueueCase{"pop-ups stack over each other", "show Game; show GameOver; show NoCoins",
                  "Game,GameOver,NoCoins", "Game,GameOver,NoCoins", "NoCoins", "Game1,GameOver1,NoCoins1"},
        QueueCase{"a Full screen switches off the one beneath", "show Dashboard; show Game", "Dashboard,Game",
                  "Game", "Game", "Dashboard1,Game1"},
        QueueCase{"closing a Full screen uncovers and reopens the one beneath",
                  "show Dashboard; show Game; settle; close", "Dashboard", "Dashboard", "Dashboard",
                  "Dashboard2,Game1"},
        QueueCase{"a Full screen switches off only the screen directly beneath",
                  "show Game; show Tutorial; show Result", "Game,Tutorial,Result", "Game,Result", "Result",
                  "Game1,Result1,Tutorial1"},
        QueueCase{"closing more screens than are queued closes them all",
                  "show Dashboard; show Game; show Result; settle; closeN 10", "", "", "Dashboard",
                  "Dashboard2,Game2,Result1"},
        QueueCase{"closing a negative amount closes none",
                  "show Dashboard; show Game; show Result; closeN -1", "Dashboard,Game,Result", "Result",
                  "Result", "Dashboard1,Game1,Result1"},
        QueueCase{"closing two of three uncovers the first",
                  "show Dashboard; show Game; show Result; closeN 2", "Dashboard", "Dashboard", "Dashboard",
                  "Dashboard2,Game2,Result1"},
        QueueCase{"hiding with no screen queued does nothing", "hide", "", "", "-", ""},
        QueueCase{"hiding with one screen queued does nothing", "show Game; hide", "Game", "Game", "Game",
                  "Game1"},
        QueueCase{"hiding closes all but the top and keeps the queue",
                  "show Game; show Tutorial; settle; hide", "Game,Tutorial", "Tutorial", "Tutorial",
                  "Game1,Tutorial1"},
        QueueCase{"closing all empties the queue and keeps the current screen",
                  "show Game; show Tutorial; settle; closeAll", "", "", "Tutorial", "Game1,Tutorial1"},
        // A screen asked to open while it still fades out, or to close before its fade-in has
        // begun, turns round.
        QueueCase{"a screen reopened while it fades out ends open",
                  "show Dashboard; settle; closeAll; show Dashboard", "Dashboard", "Dashboard", "Dashboard",
                  "Dashboard2"},
        QueueCase{"a hidden screen uncovered while it fades out ends open",
                  "show Game; show Tutorial; settle; hide; close", "Game", "Game", "Game", "Game2,Tutorial1"},
        QueueCase{"a screen covered before its fade-in began stays closed", "show Game; show Result",
                  "Game,Result", "Result", "Result", "Game1,Result1"},
        QueueCase{"a screen opened and closed in one frame stays closed",
                  "show Game; settle; show Dashboard; close", "Game", "Game", "Game", "Dashboard1,Game2"}));

// No time passes between showing Game and the checks, so they see what the call itself did to the
// covered screen.
TEST_F(ScreensTest, FullScreenSwitchesTheOneBeneathOffAtOnceWithoutAFade) {
    Manager().ShowScreen(E_ScreenName::Dashboard);
    Seconds(1);
    ProbeScreen& dashboard = Screen(E_ScreenName::Dashboard);

    Manager().ShowScreen(E_ScreenName::Game);

    EXPECT_FALSE(dashboard.IsScreenOpen());
    EXPECT_FALSE(dashboard.screenObject->ActiveSelf());
    EXPECT_FALSE(dashboard.gameObject().GetComponent<engine::Canvas>()->enabled);
    EXPECT_FALSE(dashboard.gameObject().GetComponent<engine::GraphicRaycaster>()->enabled);
    // A fade would have to lower the alpha; a full 1 on a closed screen shows that none was used.
    EXPECT_FLOAT_EQ(dashboard.Group().alpha, 1);
    // Only the content under screenObject is switched off. The object that carries the screen
    // component stays active, and the screen stays queued so that it can be uncovered later.
    EXPECT_TRUE(dashboard.gameObject().ActiveSelf());
    EXPECT_EQ(Queue(), "Dashboard,Game");
}

TEST_F(ScreensTest, ClosedScreenLeavesTheQueueBeforeItsFadeEnds) {
    Manager().ShowScreen(E_ScreenName::Result);
    Seconds(1);
    EXPECT_TRUE(Manager().IsScreenAtQueue(E_ScreenName::Result));

    Manager().CloseCurrentScreen();
    // Long enough for the fade-out to be under way and short enough for it not to have ended; a
    // much shorter fade would break the next expectation.
    Frames(12);

    // The screen is still open to the eye while the queue is already empty, so AreAllScreensClosed
    // can be true during a fade.
    EXPECT_TRUE(Screen(E_ScreenName::Result).IsScreenOpen());
    EXPECT_FALSE(Manager().IsScreenAtQueue(E_ScreenName::Result));
    EXPECT_TRUE(Manager().AreAllScreensClosed());
    EXPECT_EQ(Manager().CurrentScreen(), &Screen(E_ScreenName::Result));
}

// Game lies beneath Tutorial, so a lookup that read only the top entry would miss it.
TEST_F(ScreensTest, IsScreenAtQueueLooksAtEveryEntry) {
    Manager().ShowScreen(E_ScreenName::Game);
    Manager().ShowScreen(E_ScreenName::Tutorial);
    EXPECT_TRUE(Manager().IsScreenAtQueue(E_ScreenName::Game));
    EXPECT_TRUE(Manager().IsScreenAtQueue(E_ScreenName::Tutorial));
    EXPECT_FALSE(Manager().IsScreenAtQueue(E_ScreenName::Dashboard));
    EXPECT_FALSE(Manager().IsScreenAtQueue(E_ScreenName::None));
}

// The setter only queues the screen and makes it current. Game stays open until OpenScreenAction
// applies the rule that a Full screen switches off the one beneath.
TEST_F(ScreensTest, CurrentScreenSetterQueuesWithoutTheFullScreenRule) {
    Manager().ShowScreen(E_ScreenName::Game);
    Seconds(1);
    Manager().SetCurrentScreen(&Screen(E_ScreenName::Result));
    EXPECT_TRUE(Screen(E_ScreenName::Game).IsScreenOpen());
    Manager().OpenScreenAction();
    EXPECT_FALSE(Screen(E_ScreenName::Game).IsScreenOpen());

    // Null is ignored: it neither adds an entry nor clears the current screen.
    Manager().SetCurrentScreen(nullptr);
    EXPECT_EQ(Queue(), "Game,Result");
    EXPECT_EQ(Manager().CurrentScreen(), &Screen(E_ScreenName::Result));
}

TEST_F(ScreensTest, ScreenWithoutItsFieldSetOpensNothing) {
    // Cleared before the first call, so the request for NoCoins finds no screen to queue, and Game
    // stays as it was.
    Manager().noCoinsScreen = nullptr;
    Manager().ShowScreen(E_ScreenName::Game);
    Manager().ShowScreen(E_ScreenName::NoCoins);
    Seconds(1);
    EXPECT_EQ(Queue(), "Game");
    EXPECT_EQ(Open(), "Game");
}

TEST_F(ScreensTest, InstanceIsSetAtCreationAndClearedOnDestruction) {
    EXPECT_EQ(ScreensManager::Instance(), &Manager());
    // The instance is checked with no frame in between, so it must be cleared during the call.
    // Manager() must not be used after this.
    engine::GameObject::Destroy(Manager().gameObject());
    EXPECT_EQ(ScreensManager::Instance(), nullptr);
}

TEST_F(ScreensTest, CloseScreenHelperOnAButtonClosesTheTopScreen) {
    ProbeScreen& tutorial = Screen(E_ScreenName::Tutorial);
    engine::GameObject& tap = *tutorial.screenObject->Child("Tap");
    auto& helper = tap.AddComponent<CloseScreenHelper>();
    // The reference stays valid as long as the button can call it, since helper and button sit on
    // the same object.
    tap.AddComponent<engine::Button>().AddListener([&helper] { helper.CloseCurrentScreen(); });
    Manager().ShowScreen(E_ScreenName::Game);
    Manager().ShowScreen(E_ScreenName::Tutorial);
    // Lets the pop-up finish its fade-in before it is tapped.
    Seconds(1);

    engine::EventSystem::Tap(tap);
    Seconds(1);

    EXPECT_EQ(Queue(), "Game");
    EXPECT_EQ(Open(), "Game");
    // Game keeps a single run because it stayed open beneath the pop-up and was not reopened.
    EXPECT_EQ(Work(), "Game1,Tutorial1");
}

} // namespace
