#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "platform/scene/Color.h"
#include "platform/scene/GameObject.h"
#include "screens/E_ScreenName.h"
#include "screens/E_ScreenType.h"
#include "screens/ScreenBase.h"
#include "screens/ScreenRegistry.h"

namespace Tessory::Managers {

// What a scene builder sets on every screen object.
struct ScreenLayout {
    E_ScreenName name = E_ScreenName::None;
    E_ScreenType type = E_ScreenType::Full;
    int sortOrder = 0;
    // Pop-ups: a full-size backdrop of this colour beneath the content. It also takes the
    // taps meant for the screen below.
    std::optional<engine::Color> darkUnderlayColor;
};

// Builds the frame every screen shares, so that each screen's builder only adds content:
//   <ClassName>            Canvas, CanvasScaler, GraphicRaycaster, CanvasGroup, the screen
//     DarkUnderlay         (pop-ups) Image stretched over the canvas
//     ScreenObject         the content root, stretched over the canvas
class ScreenBuilder {
public:
    static constexpr const char* DARK_UNDERLAY_NAME = "DarkUnderlay";
    static constexpr const char* SCREEN_OBJECT_NAME = "ScreenObject";

    // p_className names the object after the screen's class ("DashboardScreen", ...).
    template <typename TScreen>
    static TScreen& Create(std::string p_className, const ScreenLayout& p_layout,
                           engine::GameObject* p_parent = nullptr) {
        static_assert(std::is_base_of_v<ScreenBase, TScreen>);
        engine::GameObject& root = CreateFrame(std::move(p_className), p_layout, p_parent);
        TScreen& screen = root.AddComponent<TScreen>();
        Configure(screen, p_layout);
        return screen;
    }

    // The frame of the registered screen of that name, as its ScreenRegistry entry says
    // (object name, type, sort order), with a backdrop of that colour for a pop-up.
    template <typename TScreen>
    static TScreen& Create(E_ScreenName p_name, engine::GameObject* p_parent,
                           std::optional<engine::Color> p_darkUnderlayColor = std::nullopt) {
        const ScreenEntry& entry = ScreenRegistry::Get(p_name);
        return Create<TScreen>(entry.className, LayoutOf(entry, p_darkUnderlayColor), p_parent);
    }

    static ScreenLayout LayoutOf(const ScreenEntry& p_entry,
                                 std::optional<engine::Color> p_darkUnderlayColor = std::nullopt);

private:
    static engine::GameObject& CreateFrame(std::string p_className, const ScreenLayout& p_layout,
                                           engine::GameObject* p_parent);
    static void Configure(ScreenBase& p_screen, const ScreenLayout& p_layout);
};

} // namespace Tessory::Managers
