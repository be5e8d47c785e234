#pragma once

#include <span>

#include "screens/E_ScreenName.h"
#include "screens/E_ScreenType.h"

namespace engine {
class GameObject;
}

namespace Tessory::Managers {

class ScreenBase;
class ScreensManager;

// One screen of the game as the rest of the game knows it. The screen manager opens it by
// its name, the back key and its dark backdrop do what it says here, the scene builds it
// and the dump lists it by its class name.
struct ScreenEntry {
    E_ScreenName name = E_ScreenName::None;
    // The name of the screen's object, after its class ("DashboardScreen").
    const char* className = nullptr;
    E_ScreenType type = E_ScreenType::Full;
    // Its canvas's place among the canvases: pop-ups above the Full screens.
    int sortOrder = 0;
    // What the back key (Escape, the phone's back button) does while the screen is on top:
    // it presses this button of the screen, as a finger would, so that the button's own
    // operation, sound and lock apply. Null: back does nothing there.
    const char* backButton = nullptr;
    // A tap on a pop-up's dark backdrop does what back does; false: the tap stops there.
    bool backdropGoesBack = false;
    // The manager's field for the screen, where the game's design gives it one.
    ScreenBase* ScreensManager::*field = nullptr;
    // Builds the screen under p_parent (the safe area).
    ScreenBase& (*build)(engine::GameObject& p_parent) = nullptr;
};

// Every screen, in the order the scene builds them (which is also the order their
// components wake in). A new screen is its own files plus one entry in ScreenRegistry.cpp.
class ScreenRegistry {
public:
    static std::span<const ScreenEntry> All();
    // The entry of that name, or null (None and values no screen has).
    static const ScreenEntry* Find(E_ScreenName p_name);
    // The entry of that name; throws std::invalid_argument for a name without one.
    static const ScreenEntry& Get(E_ScreenName p_name);

    // Builds every screen under p_parent and registers it with the manager.
    static void BuildAll(ScreensManager& p_screens, engine::GameObject& p_parent);
};

} // namespace Tessory::Managers
