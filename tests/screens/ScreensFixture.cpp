/*
 * Builds a screen manager wired to six probe screens and turns its state into short strings that a
 * test can compare in one assertion. SetUp has to run first, because the string methods read the
 * manager and screens it creates. The table of names fixes the order in which screens are created
 * and in which Open and Work list them, while Queue follows the manager's own list.
 */
#include "ScreensFixture.h"

#include "platform/scene/Color.h"

using namespace Tessory::Managers;

namespace fivefold_test {

std::string ScreensTest::NameOf(E_ScreenName p_name) {
    switch (p_name) {
    case E_ScreenName::None:
        return "None";
    case E_ScreenName::Dashboard:
        return "Dashboard";
    case E_ScreenName::Game:
        return "Game";
    case E_ScreenName::Result:
        return "Result";
    case E_ScreenName::GameOver:
        return "GameOver";
    case E_ScreenName::NoCoins:
        return "NoCoins";
    case E_ScreenName::Tutorial:
        return "Tutorial";
    case E_ScreenName::Settings:
        return "Settings";
    case E_ScreenName::DailyResult:
        return "DailyResult";
    case E_ScreenName::Statistics:
        return "Statistics";
    case E_ScreenName::Meaning:
        return "Meaning";
    case E_ScreenName::Analysis:
        return "Analysis";
    }
    return "?";
}

// A null entry prints as "-", so a gap in the queue shows in the compared string.
std::string ScreensTest::NameOf(const ScreenBase* p_screen) {
    return p_screen == nullptr ? "-" : NameOf(p_screen->cachedScreenName);
}

void ScreensTest::SetUp() {
    EngineTest::SetUp();
    _manager = &engine::GameObject::Create("ScreensManager").AddComponent<ScreensManager>();
    // Same order as NAMES: entry i receives the screen named NAMES[i]. Screen() indexes by enum
    // value minus one, so both must also follow the enum's order.
    ScreenBase** fields[] = {&_manager->dashboardScreen, &_manager->gameScreen,    &_manager->resultScreen,
                             &_manager->gameOverScreen,  &_manager->noCoinsScreen, &_manager->tutorialScreen};
    for (std::size_t i = 0; i < NAMES.size(); ++i) {
        const E_ScreenName name = NAMES[i];
        const bool popUp = i >= 3;
        ScreenLayout layout;
        layout.name = name;
        layout.type = popUp ? E_ScreenType::Overlay : E_ScreenType::Full;
        // Runs from 0 to 50: GameOver, at index 3, gets 30, so every pop-up has a higher order
        // than the full screens.
        layout.sortOrder = static_cast<int>(i) * 10;
        if (popUp) {
            layout.darkUnderlayColor = engine::Color{0, 0, 0, 0.7f};
        }
        ProbeScreen& screen = ScreenBuilder::Create<ProbeScreen>(NameOf(name) + "Screen", layout);
        auto& tap = engine::GameObject::Create("Tap", screen.screenObject);
        tap.Rect().Place({0.5f, 0.5f}, {0, 0}, {200, 200});
        tap.AddComponent<engine::Image>();
        _screens[i] = &screen;
        *fields[i] = &screen;
    }
    Frames(1);
}

std::string ScreensTest::Queue() const {
    std::string out;
    for (const ScreenBase* s : _manager->_queuedScreensList) {
        out += (out.empty() ? "" : ",") + NameOf(s);
    }
    return out;
}

std::string ScreensTest::Open() const {
    std::string out;
    for (const E_ScreenName name : NAMES) {
        if (Screen(name).IsScreenOpen()) {
            out += (out.empty() ? "" : ",") + NameOf(name);
        }
    }
    return out;
}

std::string ScreensTest::Work() const {
    std::string out;
    for (const E_ScreenName name : NAMES) {
        // Zero counts are left out, so an empty string means that no screen ran its opening work.
        if (const int n = Screen(name).openingWork; n > 0) {
            out += (out.empty() ? "" : ",") + NameOf(name) + std::to_string(n);
        }
    }
    return out;
}

} // namespace fivefold_test
