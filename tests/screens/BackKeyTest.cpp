/*
 * Checks that the screen registry agrees with the screens the scene builds, and that the back key
 * and a tap on the backdrop both close the pop-up on top. PopUpBackTest runs once for each pair of
 * pop-up and way out: Reach plays the game up to the pop-up and returns the screens beneath it,
 * one of the two inputs follows, and the open screens are compared with that string. Game over is
 * the exception and has to stay open. POP_UPS supplies the cases, and a separate test holds it
 * against the registry.
 */
#include "PlaySceneTest.h"

#include <functional>
#include <stdexcept>

#include "app/Application.h"
#include "core/LevelsDatabaseSO.h"
#include "platform/loop/PlatformEvents.h"
#include "platform/scene/RectTransform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "screens/ScreenBuilder.h"
#include "screens/ScreenRegistry.h"

using namespace fivefold_test;
using engine::KeyCode;
using Tessory::Managers::ScreenBase;
using Tessory::Managers::ScreenEntry;
using Tessory::Managers::ScreenRegistry;

namespace {

// Every ScreenBase below p_object.
void CollectScreens(engine::GameObject& p_object, std::vector<ScreenBase*>& p_screens) {
    // Looks up the base class, so a screen of whatever derived type is found. The walk goes on
    // below a screen, which also catches screens nested in others.
    if (auto* screen = p_object.GetComponent<ScreenBase>()) {
        p_screens.push_back(screen);
    }
    for (const auto& child : p_object.Children()) {
        CollectScreens(*child, p_screens);
    }
}

// Depth-first search by exact name, giving the first match or null. p_root itself is not compared.
engine::GameObject* FindBelow(engine::GameObject& p_root, std::string_view p_name) {
    for (const auto& child : p_root.Children()) {
        if (child->Name() == p_name) {
            return child.get();
        }
        if (engine::GameObject* found = FindBelow(*child, p_name)) {
            return found;
        }
    }
    return nullptr;
}

// A screen the scene builds but the registry does not know would open by no name, and back
// and the dump would pass it by.
TEST(ScreenRegistryTest, EveryScreenTheSceneBuildsIsRegisteredUnderItsName) {
    GameWorld world;
    world.Start();
    std::vector<ScreenBase*> built;
    CollectScreens(*world.Find("Screens"), built);
    // Equal counts catch an entry that no screen was built for. Together with the ScreenByName
    // check below they pair screens and entries one to one: two screens under one name cannot both
    // be what the lookup returns.
    ASSERT_EQ(built.size(), ScreenRegistry::All().size()) << "one screen an entry";
    for (ScreenBase* screen : built) {
        // Must be non-null before the checks below read through it, hence the fatal assertion
        // after it.
        const ScreenEntry* entry = ScreenRegistry::Find(screen->cachedScreenName);
        ASSERT_NE(entry, nullptr) << screen->gameObject().Name() << " has no entry";
        EXPECT_EQ(Tessory::Managers::ScreensManager::Instance()->ScreenByName(entry->name), screen)
            << entry->className;
        EXPECT_EQ(screen->gameObject().Name(), entry->className);
        EXPECT_EQ(screen->screenType, entry->type) << entry->className;
        EXPECT_EQ(screen->gameObject().GetComponent<engine::Canvas>()->sortOrder, entry->sortOrder)
            << entry->className;
        EXPECT_EQ(screen->darkUnderlayGameObject != nullptr, entry->type == E_ScreenType::Overlay)
            << entry->className << ": pop-ups, and only they, have a dark backdrop";
        // A null backButton means the entry names no button for back, so there is nothing to look
        // for. Otherwise the name must lead to an object below the screen that carries a Button,
        // not just to a label or an image.
        if (entry->backButton != nullptr) {
            engine::GameObject* button = FindBelow(screen->gameObject(), entry->backButton);
            EXPECT_TRUE(button != nullptr && button->GetComponent<engine::Button>() != nullptr)
                << entry->className << " has no button " << entry->backButton << " for back";
        }
    }
    // The two lookups fail differently: Find returns null for a name without an entry, while Get
    // throws.
    EXPECT_EQ(ScreenRegistry::Find(E_ScreenName::None), nullptr);
    EXPECT_THROW(ScreenRegistry::Get(static_cast<E_ScreenName>(99)), std::invalid_argument);
}

// How a player leaves the pop-up on top.
enum class Way { BackKey, Backdrop };

// WithParamInterface is added beside PlaySceneTest, which already is a gtest fixture;
// TestWithParam would bring in a second Test base.
class PopUpBackTest : public PlaySceneTest,
                      public ::testing::WithParamInterface<std::tuple<E_ScreenName, Way>> {
protected:
    void Press(KeyCode p_key) {
        keys.PressKey(p_key);
        // The press is queued input until a frame runs, so one is stepped before anything is
        // checked.
        world.Frames(1);
    }
    // A tap on the pop-up's backdrop beside its card, at the top-left corner of the canvas.
    void TapTheBackdrop(const ScreenBase& p_popUp) {
        const engine::Rect root = engine::RectTransform::s_rootRect;
        // y grows upwards, so the top edge is root.y + root.height; the point lies 30 units in
        // from both edges.
        const engine::Vec2 corner{root.x + 30, root.y + root.height - 30};
        // Asks first what lies under the point, so that a tap landing on something else is
        // reported as such. A fatal assertion leaves only this helper; the test body carries on
        // and checks the queue.
        ASSERT_EQ(engine::EventSystem::Raycast(corner), p_popUp.darkUnderlayGameObject)
            << "nothing else takes a tap there";
        engine::EventSystem::PointerDown(corner);
        engine::EventSystem::PointerUp(corner);
        world.Frames(1);
    }
    void FromTheDashboard(std::string_view p_button) {
        StartAt(2);
        world.Seconds(1);
        ASSERT_TRUE(world.Tap(p_button));
    }
    // Level 2 won; the result screen's tools are there once its sequence has run.
    void OnTheResultScreen() {
        PlayingAt(2);
        world.Guess(LevelWord());
        world.Seconds(7);
        // The result screen must be the only one open, because the pop-ups reached from here are
        // expected to leave exactly this queue behind.
        ASSERT_EQ(Queue(), "ResultScreen");
    }
    // Opens the pop-up as a player reaches it; returns the queue beneath it.
    std::string Reach(E_ScreenName p_name) {
        // Each case starts the world itself, so Reach is called once in a test and before the
        // world is used. The checks here are EXPECT because gtest's fatal assertions need a
        // function that returns void.
        switch (p_name) {
        case E_ScreenName::Tutorial:
            // The tutorial needs no tap: it comes up by itself when the world starts without
            // earlier progress.
            world.Start();
            break;
        case E_ScreenName::NoCoins:
            PlayingAt(2, 100);
            EXPECT_TRUE(world.Tap("HintButton"));
            break;
        case E_ScreenName::Settings:
            FromTheDashboard("SettingsButton");
            break;
        case E_ScreenName::Statistics:
            FromTheDashboard("StatisticsButton");
            break;
        case E_ScreenName::DailyResult:
            FromTheDashboard("DailyButton");
            world.Seconds(1);
            // Solving the daily word is what brings up its result, so the right word is guessed
            // here.
            world.Guess(LevelWord());
            break;
        case E_ScreenName::Meaning:
            OnTheResultScreen();
            EXPECT_TRUE(world.TapIn("ResultScreen", "MeaningButton"));
            break;
        case E_ScreenName::Analysis:
            OnTheResultScreen();
            // A short list keeps the search quick; leaving it mid-search is what is tested.
            Tessory::Data::DataManager::LevelsDatabase().levelsList.resize(50);
            EXPECT_TRUE(world.TapIn("ResultScreen", "AnalysisButton"));
            break;
        case E_ScreenName::GameOver:
            PlayingAt(2);
            LoseTheLevel();
            break;
        default:
            ADD_FAILURE() << "no way to reach pop-up " << static_cast<int>(p_name);
        }
        // Lets the pop-up finish opening before its place in the queue is read.
        world.Seconds(1.5);
        std::vector<std::string> queue = world.OpenScreens();
        EXPECT_EQ(queue.back(), ScreenRegistry::Get(p_name).className) << "the pop-up is on top";
        // The last name is the pop-up itself. What remains is joined with commas to match Queue():
        // {"A", "B"} gives "A,B", and no screens give an empty string.
        queue.pop_back();
        std::string beneath;
        for (const std::string& name : queue) {
            beneath += (beneath.empty() ? "" : ",") + name;
        }
        return beneath;
    }

    // Presses enter as platform key events, so the test covers the way from the key to the screen
    // and not just a call to close it.
    engine::PlatformEvents keys{Application::Keyboard()};
};

TEST_P(PopUpBackTest, BackAndATapOnTheBackdropCloseThePopUp) {
    const auto [name, way] = GetParam();
    // Goes before the lookup below: it is Reach that starts the world, and with it builds the
    // screens.
    const std::string beneath = Reach(name);
    ScreenBase* popUp = Screens().ScreenByName(name);
    ASSERT_NE(popUp, nullptr);
    if (way == Way::BackKey) {
        Press(KeyCode::Escape);
    } else {
        TapTheBackdrop(*popUp);
    }
    // Leaves time for the pop-up to close; the same wait gives game over the chance to close
    // wrongly.
    world.Seconds(1);
    if (name == E_ScreenName::GameOver) {
        // Its two ways on are the only ways out.
        EXPECT_EQ(Queue(), beneath + ",GameOverScreen");
        return;
    }
    // The exact queue shows that one input closed one screen: had back also reached the screen
    // beneath, a name would be missing here.
    EXPECT_EQ(Queue(), beneath);
    EXPECT_FALSE(popUp->IsScreenOpen());
    if (name == E_ScreenName::Tutorial) {
        EXPECT_TRUE(Progress().WasTutorialShown()) << "closed as its own button closes it";
    }
}

// Every pop-up the registry holds: a new one without a case here fails the first test below.
const E_ScreenName POP_UPS[] = {E_ScreenName::GameOver,    E_ScreenName::NoCoins,  E_ScreenName::Tutorial,
                                E_ScreenName::DailyResult, E_ScreenName::Settings, E_ScreenName::Statistics,
                                E_ScreenName::Meaning,     E_ScreenName::Analysis};

TEST(ScreenRegistryTest, EveryPopUpHasACaseOfTheBackTest) {
    // Walks the registry rather than POP_UPS, since that list is kept by hand and a forgotten
    // pop-up would otherwise just go untested.
    for (const ScreenEntry& entry : ScreenRegistry::All()) {
        if (entry.type == E_ScreenType::Overlay) {
            EXPECT_NE(std::find(std::begin(POP_UPS), std::end(POP_UPS), entry.name), std::end(POP_UPS))
                << entry.className;
        }
    }
}

// Eight pop-ups by two ways make 16 tests.
INSTANTIATE_TEST_SUITE_P(PopUps, PopUpBackTest,
                         ::testing::Combine(::testing::ValuesIn(POP_UPS),
                                            ::testing::Values(Way::BackKey, Way::Backdrop)),
                         [](const ::testing::TestParamInfo<PopUpBackTest::ParamType>& p_info) {
                             // Gives names such as GameOverScreen_Back. The suffix keeps the two
                             // ways apart, as gtest requires unique names of letters, digits and
                             // underscores. This runs while tests are being registered, so the
                             // registry has to answer before a world exists.
                             return std::string(ScreenRegistry::Get(std::get<0>(p_info.param)).className) +
                                    (std::get<1>(p_info.param) == Way::BackKey ? "_Back" : "_Backdrop");
                         });

} // namespace
