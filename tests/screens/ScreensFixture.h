#pragma once

#include <array>
#include <string>

#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "screens/E_ScreenName.h"
#include "screens/ScreenBase.h"
#include "screens/ScreenBuilder.h"
#include "screens/ScreensManager.h"
#include "support/EngineTest.h"

namespace fivefold_test {

// A screen that counts its own opening work, which a real screen runs on every
// ShowScreen(true) after the base behaviour.
class ProbeScreen : public Tessory::Managers::ScreenBase {
public:
    int openingWork = 0;

    void ShowScreen(bool p_Open) override {
        ScreenBase::ShowScreen(p_Open);
        if (p_Open) {
            ++openingWork;
        }
    }
    engine::Image* DarkUnderlayImage() const { return darkUnderlayImage; }
    engine::CanvasGroup& Group() const { return *_canvasGroup; }
};

// The screen manager with the six screens as the play scene lays them out: dashboard, game
// and result are Full screens, the three pop-ups Overlays with a dark underlay. Each
// screen's content holds a 200x200 "Tap" image at the centre of the canvas.
class ScreensTest : public EngineTest {
public:
    static constexpr std::array<E_ScreenName, 6> NAMES{E_ScreenName::Dashboard, E_ScreenName::Game,
                                                       E_ScreenName::Result,    E_ScreenName::GameOver,
                                                       E_ScreenName::NoCoins,   E_ScreenName::Tutorial};

    void SetUp() override;

    Tessory::Managers::ScreensManager& Manager() const { return *_manager; }
    ProbeScreen& Screen(E_ScreenName p_name) const {
        return *_screens.at(static_cast<std::size_t>(p_name) - 1);
    }

    static std::string NameOf(E_ScreenName p_name);
    static std::string NameOf(const Tessory::Managers::ScreenBase* p_screen);
    // "Game,Tutorial": the queue, bottom first.
    std::string Queue() const;
    // "Game,Tutorial": the screens whose IsScreenOpen is true, in name order.
    std::string Open() const;
    // "Dashboard2,Game1": how often each screen ran its opening work.
    std::string Work() const;

private:
    Tessory::Managers::ScreensManager* _manager = nullptr;
    std::array<ProbeScreen*, 6> _screens{};
};

} // namespace fivefold_test
