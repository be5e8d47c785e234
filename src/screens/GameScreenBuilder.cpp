#include "screens/GameScreenBuilder.h"

#include "core/BoardSize.h"
#include "core/GameplayData.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "screens/BoardManager.h"
#include "screens/BoardWidgets.h"
#include "screens/CoinsGroupBuilder.h"
#include "screens/CoinsGroupManager.h"
#include "screens/GameScreen.h"
#include "screens/MultiTargetButton.h"
#include "screens/ScaleToFit.h"
#include "screens/ScreenBuilder.h"
#include "screens/ScreenTheme.h"
#include "screens/ScreensManager.h"
#include "screens/SettingsScreenBuilder.h"

namespace Tessory::Managers {

using engine::GameObject;
using engine::Vec2;
using Theme = ScreenTheme;
using Effect = MultiTargetButtonConfigs::E_ButtonEffects;

namespace {

constexpr Vec2 TOP{0.5f, 1};
constexpr Vec2 BOTTOM{0.5f, 0};
constexpr Vec2 CENTRE{0.5f, 0.5f};

// Column of the screen, in canvas units from the top and the bottom of the canvas.
constexpr float LEVEL_GROUP_Y = -100;
constexpr float LEVEL_GROUP_WIDTH = 1000;
// The coins counter rides on the level group (it pops in with it) but rests where every
// screen has it.
constexpr Vec2 COINS_IN_LEVEL_GROUP{Theme::COINS_FROM_TOP_RIGHT.x + (1080 - LEVEL_GROUP_WIDTH) / 2,
                                    Theme::COINS_FROM_TOP_RIGHT.y - LEVEL_GROUP_Y};
constexpr float BOARD_TOP = 180;
constexpr float KEYBOARD_BOTTOM = Theme::BANNER_HEIGHT + 152;
constexpr float BOTTOM_GROUP_BOTTOM = Theme::BANNER_HEIGHT + 16;
constexpr float BOTTOM_GROUP_WIDTH = 1040;
constexpr float BOTTOM_GAP = 12;
constexpr float BOARD_GAP = 16;
constexpr float SMALL_BUTTON_WIDTH = 120;
constexpr float SIDE_BUTTON_WIDTH = 220;

// A slot placed in the column, and inside it the animated element resting at (0, 0).
GameObject& Slot(GameObject& p_parent, const std::string& p_name, Vec2 p_anchor, Vec2 p_position,
                 Vec2 p_size) {
    GameObject& slot = GameObject::Create(p_name + "Slot", &p_parent);
    slot.Rect().Place(p_anchor, p_position, p_size);
    GameObject& element = GameObject::Create(p_name, &slot);
    element.Rect().Stretch();
    return element;
}

void Reposition(GameObject* p_object, float p_x, float p_width) {
    if (p_object != nullptr) {
        p_object->Rect().anchoredPosition = {p_x, 0};
        p_object->Rect().sizeDelta = {p_width, BoardWidgets::BUTTON_HEIGHT};
    }
}

} // namespace

GameScreen& BuildGameScreen(GameObject& p_parent, GameScreenFactory p_create) {
    const ScreenEntry& entry = ScreenRegistry::Get(E_ScreenName::Game);
    GameScreen& screen = p_create != nullptr ? p_create(ScreenBuilder::LayoutOf(entry), &p_parent)
                                             : ScreenBuilder::Create<GameScreen>(entry.name, &p_parent);
    GameObject& content = *screen.screenObject;
    screen.screenRectTransform = &content.Rect();
    Theme::Background(content);

    // Level label and coins.
    GameObject& levelGroup = GameObject::Create("LevelGroup", &content);
    levelGroup.Rect().Place(TOP, {0, LEVEL_GROUP_Y}, {LEVEL_GROUP_WIDTH, 120});
    screen.levelLabel = &Theme::PlacedLabel(levelGroup, "LevelLabel", "LEVEL 1", Theme::HEADING_SIZE, CENTRE,
                                            {0, 0}, {520, 110});
    screen.coinsGroupObject = &BuildCoinsGroup(levelGroup, {1, 0.5f}, COINS_IN_LEVEL_GROUP).gameObject();
    // Settings on the left of the top bar; ignored while the board is busy, as help is.
    BuildSettingsButton(levelGroup, {0, 0.5f}, {60, 0}, 104, [&screen] { screen.SettingsButton(); });
    screen.levelGroupRectTransform = &levelGroup.Rect();

    // The board.
    constexpr float ROWS = BoardSize::ROWS;
    constexpr float COLUMNS = BoardSize::WORD_LENGTH;
    constexpr float STEP = BoardWidgets::BOX_SIZE + BoardWidgets::BOX_GAP;
    const Vec2 boardSize{COLUMNS * STEP - BoardWidgets::BOX_GAP, ROWS * STEP - BoardWidgets::BOX_GAP};
    // Between the level group and the keyboard; a notch or a home bar may leave less room
    // than the board needs, and then the board is drawn smaller.
    constexpr float keyboardTop =
        KEYBOARD_BOTTOM + 3 * BoardWidgets::KEY_HEIGHT + 2 * BoardWidgets::KEY_ROW_GAP;
    GameObject& boardSlot = GameObject::Create("BoardSlot", &content);
    boardSlot.Rect().Stretch();
    boardSlot.Rect().sizeDelta = {0, -(BOARD_TOP + keyboardTop + BOARD_GAP)};
    boardSlot.Rect().anchoredPosition = {0, (keyboardTop + BOARD_GAP - BOARD_TOP) / 2};
    GameObject& boardFit = GameObject::Create("BoardFit", &boardSlot);
    boardFit.Rect().Place(CENTRE, {0, 0}, boardSize);
    boardFit.AddComponent<ScaleToFit>();
    GameObject& board = GameObject::Create("Board", &boardFit);
    board.Rect().Stretch();
    screen.boardCanvasGroup = &board.AddComponent<engine::CanvasGroup>();
    screen.boardRectTransform = &board.Rect();
    std::vector<WordBoxes> boxes = BoardWidgets::BuildBoxes(board);

    // The keyboard.
    constexpr float keyboardHeight = 3 * BoardWidgets::KEY_HEIGHT + 2 * BoardWidgets::KEY_ROW_GAP;
    GameObject& keyboard =
        Slot(content, "Keyboard", BOTTOM, {0, KEYBOARD_BOTTOM + keyboardHeight / 2}, {1060, keyboardHeight});
    screen.keyboardCanvasGroup = &keyboard.AddComponent<engine::CanvasGroup>();
    screen.keyboardRectTransform = &keyboard.Rect();
    BoardWidgets::BuildKeyboard(keyboard);

    // The bottom group: back, hint, submit (or not-a-word), skip, help.
    GameObject& bottom =
        Slot(content, "BottomGroup", BOTTOM, {0, BOTTOM_GROUP_BOTTOM + BoardWidgets::BUTTON_HEIGHT / 2},
             {BOTTOM_GROUP_WIDTH, BoardWidgets::BUTTON_HEIGHT});
    screen.bottomGroupCanvasGroup = &bottom.AddComponent<engine::CanvasGroup>();
    screen.bottomGroupRectTransform = &bottom.Rect();
    const BoardButtons buttons = BoardWidgets::BuildButtons(bottom);
    const float edge = BOTTOM_GROUP_WIDTH / 2 - SMALL_BUTTON_WIDTH / 2;
    const float side = BOTTOM_GROUP_WIDTH / 2 - SMALL_BUTTON_WIDTH - BOTTOM_GAP - SIDE_BUTTON_WIDTH / 2;
    const float submitWidth =
        BOTTOM_GROUP_WIDTH - 2 * (SMALL_BUTTON_WIDTH + SIDE_BUTTON_WIDTH) - 4 * BOTTOM_GAP;
    Reposition(buttons.hintButton != nullptr ? &buttons.hintButton->gameObject() : nullptr, -side,
               SIDE_BUTTON_WIDTH);
    Reposition(buttons.skipButton != nullptr ? &buttons.skipButton->gameObject() : nullptr, side,
               SIDE_BUTTON_WIDTH);
    Reposition(buttons.submitButtonObject, 0, submitWidth);
    Reposition(buttons.notAWordButtonObject, 0, submitWidth);

    if (buttons.hintButton != nullptr) {
        // What a hint costs, as a tag on the button's corner.
        GameObject& cost = Theme::Panel(buttons.hintButton->gameObject(), "HintCost", {1, 1}, {-46, -2},
                                        {112, 48}, Theme::SURFACE, 24);
        Theme::Coin(cost, "Coin", {0, 0.5f}, {24, 0}, 34);
        engine::Text& costLabel =
            Theme::PlacedLabel(cost, "Cost", std::to_string(Data::GameplayData::HINT_COST),
                               Theme::CAPTION_SIZE * 0.85f, {1, 0.5f}, {-36, 0}, {60, 40}, Theme::COIN_FACE);
        // The tag's pill is its margin already.
        costLabel.margin = 0;
    }

    const Vec2 smallSize{SMALL_BUTTON_WIDTH, BoardWidgets::BUTTON_HEIGHT};
    const Theme::ThemedButton back = Theme::Button(bottom, "BackButton", "\u2190", CENTRE, {-edge, 0},
                                                   smallSize, Theme::BUTTON_NEUTRAL, Effect::Pressed);
    back.button->AddListener([&screen] { screen.BackButton(); });
    const Theme::ThemedButton help = Theme::Button(bottom, "HelpButton", "?", CENTRE, {edge, 0}, smallSize,
                                                   Theme::BUTTON_NEUTRAL, Effect::Pressed);
    help.button->AddListener([&screen] { screen.HelpButton(); });

    // The board manager sits on the screen's own object, which stays active while the
    // content is switched off, so its tasks outlive a closing fade.
    GameObject& managerObject = GameObject::Create("BoardManager", &screen.gameObject());
    screen.boardManager = &BoardWidgets::BuildBoardManager(managerObject, std::move(boxes), buttons);

    return screen;
}

} // namespace Tessory::Managers
