#pragma once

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
    // NOTE: held as the base class; each screen's builder sets the one of its name.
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

    // The screen field that holds the named screen, or null for None and unknown values.
    ScreenBase* ScreenByName(E_ScreenName p_screenName) const;

private:
    void Awake() override;
    void OnDestroy() override;

    ScreenBase* _currentScreen = nullptr;
};

} // namespace Tessory::Managers
