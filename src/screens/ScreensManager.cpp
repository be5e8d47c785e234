/*
 * Opening runs from a name through ScreenByName() to SetCurrentScreen(), which pushes and opens
 * the screen, and ends in OpenScreenAction(), which switches off what a Full screen covers;
 * closing pops from the back and shows what is uncovered. Lookups go through ScreenRegistry, whose
 * entry tells whether a screen is held in a member field or in the _screens map, so a screen has
 * to be registered before it can be shown by name. The queue and _currentScreen are separate
 * state: the pointer keeps its last value when the queue runs empty.
 */
#include "screens/ScreensManager.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "platform/loop/PlatformEvents.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "screens/ScreenBase.h"
#include "screens/ScreenRegistry.h"

namespace Tessory::Managers {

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
    // Pushed without a check for duplicates, so a screen queued twice takes two closes to leave
    // the queue.
    _queuedScreensList.push_back(p_screen);
    p_screen->ShowScreen(true);
}

ScreenBase* ScreensManager::ScreenByName(E_ScreenName p_screenName) const {
    const ScreenEntry* entry = ScreenRegistry::Find(p_screenName);
    if (entry == nullptr) {
        return nullptr;
    }
    if (entry->field != nullptr) {
        // The entry holds a pointer to member, so one line serves every screen with a field; an
        // unset field gives null without a look in the map.
        return this->*(entry->field);
    }
    const auto found = _screens.find(p_screenName);
    return found != _screens.end() ? found->second : nullptr;
}

void ScreensManager::Register(ScreenBase& p_screen) {
    const ScreenEntry* entry = ScreenRegistry::Find(p_screen.cachedScreenName);
    if (entry == nullptr) {
        spdlog::error("ScreensManager::Register(): {} has no entry in the screen registry",
                      p_screen.gameObject().Name());
        return;
    }
    if (entry->field != nullptr) {
        this->*(entry->field) = &p_screen;
    } else {
        _screens[entry->name] = &p_screen;
    }
}

// Only the lookup by name is emptied; the queue and _currentScreen keep their pointers.
void ScreensManager::ForgetScreens() {
    for (const ScreenEntry& entry : ScreenRegistry::All()) {
        if (entry.field != nullptr) {
            this->*(entry.field) = nullptr;
        }
    }
    _screens.clear();
}

bool ScreensManager::Back() {
    // As the on-screen buttons, back waits while a screen fades in or out.
    for (const ScreenEntry& entry : ScreenRegistry::All()) {
        // The whole registry is checked, not just the queue, because a closing screen has already
        // been popped while it still fades out.
        if (const ScreenBase* screen = ScreenByName(entry.name); screen != nullptr && screen->IsFading()) {
            return true;
        }
    }
    if (_queuedScreensList.empty()) {
        return false;
    }
    ScreenBase& top = *_queuedScreensList.back();
    const ScreenEntry* entry = ScreenRegistry::Find(top.cachedScreenName);
    if (entry == nullptr || entry->backButton == nullptr || !top.IsScreenOpen()) {
        return false;
    }
    // The screen's own button is tapped instead of closing here, so that whatever its listeners do
    // on the way out happens for the back key too.
    engine::GameObject* button = top.gameObject().FindActiveBelow(entry->backButton);
    auto* control = button != nullptr ? button->GetComponent<engine::Button>() : nullptr;
    return control != nullptr && control->IsInteractable() && engine::PlatformEvents::TapIfReachable(*button);
}

void ScreensManager::BackdropTapped(const ScreenBase& p_screen) {
    const ScreenEntry* entry = ScreenRegistry::Find(p_screen.cachedScreenName);
    // Back() acts on the last queue entry, so a tap reported by a pop-up further down must not get
    // through to it.
    if (entry != nullptr && entry->backdropGoesBack && !_queuedScreensList.empty() &&
        _queuedScreensList.back() == &p_screen) {
        Back();
    }
}

void ScreensManager::ShowScreen(E_ScreenName p_screenName) {
    if (ScreenBase* screen = ScreenByName(p_screenName)) {
        SetCurrentScreen(screen);
    } else if (ScreenRegistry::Find(p_screenName) != nullptr) {
        spdlog::error("ScreensManager::ShowScreen(): no screen is set for {}",
                      static_cast<int>(p_screenName));
    }
    OpenScreenAction();
}

void ScreensManager::OpenScreenAction() {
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
    _currentScreen = _queuedScreensList.back();
    // NOTE: a screen still fading out counts as closed here, so that it is faded in again.
    if (!_currentScreen->IsOpenOrOpening()) {
        _currentScreen->ShowScreen(true);
    }
}

void ScreensManager::CloseQueuedScreens(int p_screensAmount) {
    // With three screens queued, 5 becomes 3 and -1 becomes 0. The amount is fixed before the loop
    // because the queue shrinks during it.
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
    // Cleared in one go after the loop; closing one by one through CloseCurrentScreen() would fade
    // in each screen it uncovers.
    _queuedScreensList.clear();
}

bool ScreensManager::IsScreenAtQueue(E_ScreenName p_ScreenName) const {
    return std::any_of(_queuedScreensList.begin(), _queuedScreensList.end(),
                       [p_ScreenName](const ScreenBase* s) { return s->cachedScreenName == p_ScreenName; });
}

} // namespace Tessory::Managers
