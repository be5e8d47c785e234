#pragma once

#include <string>
#include <vector>

#include "screens/MultiTargetButtonConfigs.h"
#include "screens/WordBoxes.h"

class MultiTargetButton;

namespace engine {
class GameObject;
class Image;
class Text;
} // namespace engine

namespace Tessory::Managers {

class BoardManager;
class KeyboardManager;
class LetterBox;

// The board's own buttons, as BuildButtons makes them.
struct BoardButtons {
    engine::GameObject* submitButtonObject = nullptr;
    MultiTargetButton* submitButton = nullptr;
    engine::GameObject* notAWordButtonObject = nullptr;
    MultiTargetButton* notAWordButton = nullptr;
    MultiTargetButton* hintButton = nullptr;
    MultiTargetButton* skipButton = nullptr;
    engine::GameObject* skipLoaderObject = nullptr;
};

// The widgets of a level, as the scene builder places them: the 6x5 boxes ("Row<r>/Box<c>",
// from 0), the QWERTY keyboard ("Key<LETTER>" and "KeyBackspace"), the submit, not-a-word,
// hint and skip buttons, and the board manager wired to all of them. Sizes are canvas units
// of the 1080x1920 reference canvas, chosen for a phone held upright.
class BoardWidgets {
public:
    static constexpr float BOX_SIZE = 150;
    static constexpr float BOX_GAP = 12;
    static constexpr float BOX_LETTER_SIZE = 96;
    static constexpr float KEY_WIDTH = 96;
    static constexpr float KEY_HEIGHT = 140;
    static constexpr float KEY_GAP = 10;
    static constexpr float KEY_ROW_GAP = 12;
    static constexpr float BACKSPACE_WIDTH = 150;
    static constexpr float KEY_LETTER_SIZE = 58;
    static constexpr float BUTTON_HEIGHT = 120;

    static std::vector<WordBoxes> BuildBoxes(engine::GameObject& p_parent);
    static LetterBox& BuildLetterBox(engine::GameObject& p_parent, const std::string& p_name);
    static KeyboardManager& BuildKeyboard(engine::GameObject& p_parent);
    static BoardButtons BuildButtons(engine::GameObject& p_parent);
    // The board manager on p_object, with its boxes, buttons and click bindings.
    static BoardManager& BuildBoardManager(engine::GameObject& p_object, std::vector<WordBoxes> p_boxes,
                                           const BoardButtons& p_buttons);

    // A multi-target button on p_object: its configs first, so a click hears the button's
    // state before the button's listeners change it; p_image and p_label are its targets.
    static MultiTargetButton& MakeButton(engine::GameObject& p_object, engine::Image* p_image,
                                         engine::Text* p_label,
                                         MultiTargetButtonConfigs::E_ButtonEffects p_effect,
                                         E_AudioClipType p_tapSound, float p_disableTimeAfterClick);
};

} // namespace Tessory::Managers
