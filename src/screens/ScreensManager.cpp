/*
 * Keeps a stack of open screens and moves the player between them. Named requests are resolved to
 * a screen pointer, which is pushed, made current and told to open; a Full screen then deactivates
 * its neighbour below. Closing pops the top and makes the next entry current, reopening it if it
 * was faded or switched off. The queue and the current pointer are separate state: emptying the
 * queue leaves the pointer on the last screen shown.
 */
#include "screens/ScreensManager.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "screens/ScreenBase.h"

namespace Tessory::Managers {
namespace {
// Compares by number, so it holds only while Dashboard is the lowest and DailyResult the highest
// of the named values.
bool IsNamedScreen(E_ScreenName p_screenName) {
    const auto value = static_cast<int>(p_screenName);
    return value >= static_cast<int>(E_ScreenName::Dashboard) &&
           value <= static_cast<int>(E_ScreenName::DailyResult);
}
} // namespace

void ScreensManager::Awake() {
    ClaimInstance(this);
}

void ScreensManager::OnDestroy() {
    ReleaseInstance();
}

void ScreensManager::SetCurrentScreen(ScreenBase* p_screen) {
    if (p_screen == nullptr) {
        spdlog::error("ScreensManager::SetCurrentScreen(): no screen given");
        return;
    }
    _currentScreen = p_screen;
    // Queued before it opens, so opening work that looks at the queue already finds the screen
    // there.
    _queuedScreensList.push_back(p_screen);
    p_screen->ShowScreen(true);
}

ScreenBase* ScreensManager::ScreenByName(E_ScreenName p_screenName) const {
    switch (p_screenName) {
    case E_ScreenName::Dashboard:
        return dashboardScreen;
    case E_ScreenName::Game:
        return gameScreen;
    case E_ScreenName::Result:
        return resultScreen;
    case E_ScreenName::GameOver:
        return gameOverScreen;
    case E_ScreenName::NoCoins:
        return noCoinsScreen;
    case E_ScreenName::Tutorial:
        return tutorialScreen;
    case E_ScreenName::Settings:
        return settingsScreen;
    case E_ScreenName::DailyResult:
        return dailyResultScreen;
    case E_ScreenName::None:
        break;
    }
    return nullptr;
}

void ScreensManager::ShowScreen(E_ScreenName p_screenName) {
    if (ScreenBase* screen = ScreenByName(p_screenName)) {
        SetCurrentScreen(screen);
    } else if (IsNamedScreen(p_screenName)) {
        spdlog::error("ScreensManager::ShowScreen(): no screen is set for {}",
                      static_cast<int>(p_screenName));
    }
    OpenScreenAction();
}

void ScreensManager::OpenScreenAction() {
    // The size test comes first: with fewer than two entries, size() - 2 below would wrap round to
    // a huge index.
    if (_queuedScreensList.size() < 2 || _currentScreen == nullptr ||
        _currentScreen->screenType != E_ScreenType::Full) {
        return;
    }
    ScreenBase* beneath = _queuedScreensList[_queuedScreensList.size() - 2];
    // NOTE: a Full screen queued again right over itself must not switch itself off.
    if (beneath != _currentScreen) {
        beneath->ActivateScreen(false);
    }
}

void ScreensManager::CloseCurrentScreen() {
    if (_queuedScreensList.empty()) {
        return;
    }
    ScreenBase* closing = _queuedScreensList.back();
    closing->ShowScreen(false);
    _queuedScreensList.pop_back();
    if (_queuedScreensList.empty()) {
        return;
    }
    // Reached only with something left in the queue, so back() is valid.
    _currentScreen = _queuedScreensList.back();
    // NOTE: a screen still fading out counts as closed here, so that it is faded in again.
    if (!_currentScreen->IsOpenOrOpening()) {
        _currentScreen->ShowScreen(true);
    }
}

void ScreensManager::CloseQueuedScreens(int p_screensAmount) {
    // With 3 screens queued, 5 becomes 3 and -1 becomes 0. The amount is fixed before the loop
    // because each close shortens the queue.
    const int amount = std::clamp(p_screensAmount, 0, static_cast<int>(_queuedScreensList.size()));
    for (int i = 0; i < amount; ++i) {
        CloseCurrentScreen();
    }
}

void ScreensManager::HideQueuedScreens() {
    // By index: a screen's closing work may touch the queue.
    for (std::size_t i = 0; i + 1 < _queuedScreensList.size(); ++i) {
        _queuedScreensList[i]->ShowScreen(false);
    }
}

void ScreensManager::CloseAllScreens() {
    for (std::size_t i = 0; i < _queuedScreensList.size(); ++i) {
        _queuedScreensList[i]->ShowScreen(false);
    }
    _queuedScreensList.clear();
}

bool ScreensManager::IsScreenAtQueue(E_ScreenName p_ScreenName) const {
    return std::any_of(_queuedScreensList.begin(), _queuedScreensList.end(),
                       [p_ScreenName](const ScreenBase* s) { return s->cachedScreenName == p_ScreenName; });
}

} // namespace Tessory::Managers
