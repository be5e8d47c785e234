#pragma once

#include <map>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Singleton.h"
#include "screens/E_ScreenName.h"

namespace Tessory::Managers {

class ScreenBase;

// Opens and closes the screens and keeps the open ones in a queue used as a stack: the last
// entry is the screen on top. The same screen may be queued more than once.
class ScreensManager : public engine::Component, public engine::Singleton<ScreensManager> {
public:
    // NOTE: held as the base class; registering a screen sets the one of its name.
    ScreenBase* dashboardScreen = nullptr;
    ScreenBase* gameScreen = nullptr;
    ScreenBase* resultScreen = nullptr;
    ScreenBase* gameOverScreen = nullptr;
    ScreenBase* noCoinsScreen = nullptr;
    ScreenBase* tutorialScreen = nullptr;
    ScreenBase* settingsScreen = nullptr;
    ScreenBase* dailyResultScreen = nullptr;

    // Bottom first, top last.
    std::vector<ScreenBase*> _queuedScreensList;

    ScreenBase* CurrentScreen() const { return _currentScreen; }
    // Makes p_screen current: queues it (even when already queued) and opens it. Callers
    // follow it with OpenScreenAction().
    void SetCurrentScreen(ScreenBase* p_screen);
    bool AreAllScreensClosed() const { return _queuedScreensList.empty(); }

    // Makes the named screen current and applies the Full-screen rule; None (or an unknown
    // value) only applies the rule.
    void ShowScreen(E_ScreenName p_screenName);
    // A Full screen on top switches off the one directly beneath it, at once (unless that
    // entry is the same screen).
    void OpenScreenAction();
    // Closes the top screen and uncovers the one below.
    void CloseCurrentScreen();
    // Closes that many screens from the top, clamped to 0 .. queue length.
    void CloseQueuedScreens(int p_screensAmount);
    // Fades out every queued screen but the top one; the queue stays as it is.
    void HideQueuedScreens();
    // Fades out every queued screen and empties the queue; CurrentScreen is kept.
    void CloseAllScreens();
    bool IsScreenAtQueue(E_ScreenName p_ScreenName) const;

    // The registered screen of that name (its field, for the screens that have one), or null
    // for None and names without a screen.
    ScreenBase* ScreenByName(E_ScreenName p_screenName) const;
    // Makes the screen the one of its name (ScreenRegistry's entry for its cachedScreenName).
    void Register(ScreenBase& p_screen);
    // Forgets every screen (a test that brings its own).
    void ForgetScreens();

    // The back key: does what the top screen's entry says (presses its back button when a
    // finger could reach it). True when handled, also when ignored because a screen is still
    // fading in or out; false when the top screen has no way back.
    bool Back();
    // A tap on a pop-up's dark backdrop: back, when that pop-up is on top and its entry says so.
    void BackdropTapped(const ScreenBase& p_screen);

private:
    void Awake() override;
    void OnDestroy() override;

    ScreenBase* _currentScreen = nullptr;
    // Screens without a field of their own.
    std::map<E_ScreenName, ScreenBase*> _screens;
};

} // namespace Tessory::Managers
