#pragma once

namespace engine {
class GameObject;
}

namespace Tessory::Managers {

class ResultScreen;

// The editor's set-up of the result screen, a Full screen whose root object is named
// "ResultScreen". Top to bottom: the coins counter the coins fly to, the title, the sun
// with the intelligence score, the chapter bar with its gift, the next-level and
// chapter-reward buttons (one place; only one of them shows), the rewarded-ad offer.
class ResultScreenBuilder {
public:
    ResultScreenBuilder() = delete;

    // Layout of the column, in canvas units.
    static constexpr float TOP_PADDING = 190;
    static constexpr float BOTTOM_PADDING = 210;
    static constexpr float TITLE_HEIGHT = 140;
    static constexpr float SUN_GROUP_HEIGHT = 520;
    static constexpr float SUN_DIAMETER = 300;
    static constexpr float PROGRESS_HEIGHT = 340;
    // The chapter bar is 1100 units long; its row is drawn smaller to fit the screen.
    static constexpr float PROGRESS_ROW_SCALE = 0.84f;
    static constexpr float BAR_HEIGHT = 84;
    static constexpr float BAR_INSET = 10;
    static constexpr float GIFT_SIZE = 120;
    static constexpr float BUTTONS_HEIGHT = 170;
    static constexpr float AD_BUTTON_HEIGHT = 140;
    static constexpr float AD_BUTTON_WIDTH = 560;

    static ResultScreen& Build(engine::GameObject* p_parent = nullptr);
};

} // namespace Tessory::Managers
