/*
 * Builds the game board's widgets in code: the rows of letter boxes, the on-screen keyboard, the
 * buttons under one parent, and the component that drives them. Small helpers create an object
 * with its image or label, and the build methods store pointers to these parts in the components
 * that use them. BuildBoxes and BuildButtons come first, because BuildBoardManager takes their
 * results and connects the buttons to the board. Keys need no such step, as each one gets its own
 * listener while it is built. Boxes and keys start in the fixed theme colours and carry a swatch
 * that recolours them from the player's palette.
 */
#include "screens/BoardWidgets.h"

#include <string_view>

#include "core/BoardSize.h"
#include "core/E_KeyCode.h"
#include "core/KeyboardManager.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/BoardManager.h"
#include "screens/BoardPalette.h"
#include "screens/BoardTheme.h"
#include "screens/Key.h"
#include "screens/LetterBox.h"
#include "screens/MultiTargetButton.h"
#include "screens/PaletteSwatch.h"
#include "screens/ScreenTheme.h"

namespace Tessory::Managers {

using engine::GameObject;
using engine::Image;
using engine::Text;
using engine::Vec2;
using Effect = MultiTargetButtonConfigs::E_ButtonEffects;

namespace {

// Positions placed with this anchor are offsets from the middle of the parent, which is why the
// layout sums below are symmetric around zero.
constexpr Vec2 CENTRE{0.5f, 0.5f};

// p_raycast is true just for keys and labelled buttons, which have to receive taps. Layers, fills
// and overlays pass false so that they don't catch a tap meant for what lies under them.
Image& AddImage(GameObject& p_object, std::uint32_t p_rgb, bool p_raycast, float p_radius = 14) {
    auto& image = p_object.AddComponent<Image>();
    image.color = BoardTheme::Of(p_rgb);
    image.shape = Image::Shape::RoundedRectangle;
    image.cornerRadius = p_radius;
    image.raycastTarget = p_raycast;
    return image;
}

// The label gets a child object of its own, stretched over the parent. A caller that needs another
// position calls Place on that object afterwards, as the box letters do.
Text& AddLabel(GameObject& p_parent, const std::string& p_name, const std::string& p_text, float p_size,
               std::uint32_t p_rgb) {
    GameObject& object = GameObject::Create(p_name, &p_parent);
    object.Rect().Stretch();
    auto& label = object.AddComponent<Text>();
    label.text = p_text;
    label.fontSize = p_size;
    label.color = BoardTheme::Of(p_rgb);
    return label;
}

// One result layer of a box: a coloured square with its own letter.
GameObject& AddLayer(GameObject& p_box, const std::string& p_name, std::uint32_t p_rgb,
                     std::uint32_t p_letterRgb, Text*& p_label) {
    GameObject& layer = GameObject::Create(p_name + "Group", &p_box);
    layer.Rect().Stretch();
    AddImage(layer, p_rgb, false);
    p_label = &AddLabel(layer, p_name + "Letter", "", BoardWidgets::BOX_LETTER_SIZE, p_letterRgb);
    // The same offset and size as the typed letter on the neutral layer, so the letter stays in
    // its place when a result layer takes over.
    p_label->gameObject().Rect().Place(CENTRE, {0, LetterBox::TYPED_REST_Y},
                                       {BoardWidgets::BOX_SIZE, BoardWidgets::BOX_SIZE});
    return layer;
}

MultiTargetButton& LabelledButton(GameObject& p_parent, const std::string& p_name, Vec2 p_position,
                                  Vec2 p_size, std::uint32_t p_rgb, const std::string& p_text,
                                  Effect p_effect, E_AudioClipType p_sound) {
    GameObject& object = GameObject::Create(p_name, &p_parent);
    object.Rect().Place(CENTRE, p_position, p_size);
    Image& image = AddImage(object, p_rgb, true, 24);
    Text& label = AddLabel(object, "Label", p_text, 52, BoardTheme::LIGHT_LETTER);
    // Every board button manages its own interactable flag: a lock that switches it back
    // on after a tap would offer submit on an empty row or a hint on a full one.
    return BoardWidgets::MakeButton(object, &image, &label, p_effect, p_sound, 0);
}

} // namespace

// The settings component is added and filled before the button, so the button finds it complete
// whenever it looks for it on the object. A null image or label is allowed and is simply left out
// of the target lists.
MultiTargetButton& BoardWidgets::MakeButton(GameObject& p_object, Image* p_image, Text* p_label,
                                            Effect p_effect, E_AudioClipType p_tapSound,
                                            float p_disableTimeAfterClick) {
    auto& configs = p_object.AddComponent<MultiTargetButtonConfigs>();
    configs.pressEffect = p_effect;
    configs.tapSound = p_tapSound;
    configs.disableTimeAfterClick = p_disableTimeAfterClick;
    if (p_image != nullptr) {
        configs.targetImageList.push_back(p_image);
    }
    if (p_label != nullptr) {
        configs.targetTextList.push_back(p_label);
    }
    auto& button = p_object.AddComponent<MultiTargetButton>();
    button.colors = ScreenTheme::ButtonColors();
    return button;
}

// Assembles one box as a stack of layers, hands every part to its LetterBox, attaches the palette
// and last of all hides what an empty box must not show. Creation order matters, since later
// children are meant to cover earlier ones.
LetterBox& BoardWidgets::BuildLetterBox(GameObject& p_parent, const std::string& p_name) {
    GameObject& box = GameObject::Create(p_name, &p_parent);
    // Each box starts in the middle of its parent; moving it to its column is left to the caller.
    box.Rect().Place(CENTRE, {0, 0}, {BOX_SIZE, BOX_SIZE});
    auto& letterBox = box.AddComponent<LetterBox>();

    // Result layers below, the neutral layer over them (a typed letter on a flipped box
    // turns it back), the hint overlay on top.
    GameObject& gray =
        AddLayer(box, "Gray", BoardTheme::NOT_IN_WORD, BoardTheme::LIGHT_LETTER, letterBox.grayLetterLabel);
    GameObject& yellow = AddLayer(box, "Yellow", BoardTheme::INCORRECT_SPOT, BoardTheme::DARK_LETTER,
                                  letterBox.yellowLetterLabel);
    GameObject& green = AddLayer(box, "Green", BoardTheme::CORRECT_SPOT, BoardTheme::LIGHT_LETTER,
                                 letterBox.greenLetterLabel);

    GameObject& black = GameObject::Create("BlackGroup", &box);
    black.Rect().Stretch();
    AddImage(black, BoardTheme::EMPTY_BORDER, false);
    GameObject& fill = GameObject::Create("Fill", &black);
    // The inset of 6 leaves a rim of the border-coloured square visible around the fill, and that
    // rim is the box's frame. The fill's corner radius is smaller, 9 against 14, to follow the
    // outer corner.
    fill.Rect().Stretch(6);
    AddImage(fill, BoardTheme::BOX_FILL, false, 9);
    Text& blackLetter = AddLabel(black, "BlackLetter", "", BOX_LETTER_SIZE, BoardTheme::LIGHT_LETTER);
    blackLetter.gameObject().Rect().Place(CENTRE, {0, LetterBox::TYPED_REST_Y}, {BOX_SIZE, BOX_SIZE});

    GameObject& hint = GameObject::Create("Hint", &box);
    hint.Rect().Stretch();
    // The overlay stays active and is hidden by an alpha of 0, unlike the result layers, which are
    // switched off as objects. The group also lets taps through.
    auto& hintGroup = hint.AddComponent<engine::CanvasGroup>();
    hintGroup.alpha = 0;
    hintGroup.blocksRaycasts = false;
    AddImage(hint, BoardTheme::CORRECT_SPOT, false);
    Text& hintLetter = AddLabel(hint, "HintLetter", "", BOX_LETTER_SIZE, BoardTheme::LIGHT_LETTER);

    // LetterBox receives its parts as plain pointers into its own subtree. A part added or
    // replaced above has to be handed over here as well.
    letterBox.hintCanvasGroup = &hintGroup;
    letterBox.hintLetterLabel = &hintLetter;
    letterBox.blackGroup = &black;
    letterBox.blackGroupRectTransform = &black.Rect();
    letterBox.blackLetterObject = &blackLetter.gameObject();
    letterBox.blackLetterLabel = &blackLetter;
    letterBox.blackLetterRectTransform = &blackLetter.gameObject().Rect();
    letterBox.grayGroup = &gray;
    letterBox.grayGroupRectTransform = &gray.Rect();
    letterBox.yellowGroup = &yellow;
    letterBox.yellowGroupRectTransform = &yellow.Rect();
    letterBox.greenGroup = &green;
    letterBox.greenGroupRectTransform = &green.Rect();
    // The green letter's object and rectangle are passed on separately because this letter is
    // switched apart from its layer; the gray and yellow letters just follow theirs.
    letterBox.greenLetterObject = &letterBox.greenLetterLabel->gameObject();
    letterBox.greenLetterRectTransform = &letterBox.greenLetterLabel->gameObject().Rect();

    // The result layers, the hint overlay and the typed letter in the player's palette.
    Image* grayImage = gray.GetComponent<Image>();
    Image* yellowImage = yellow.GetComponent<Image>();
    Image* greenImage = green.GetComponent<Image>();
    Image* hintImage = hint.GetComponent<Image>();
    Image* fillImage = fill.GetComponent<Image>();
    // This callback can run long after the method has returned. The image pointers are therefore
    // captured by value, while the captured references name components, not locals of this method.
    PaletteSwatch::Attach(box, [&letterBox, grayImage, yellowImage, greenImage, hintImage, fillImage,
                                &hintLetter, &blackLetter](const BoardPalette& p_palette) {
        grayImage->color = BoardTheme::Of(p_palette.absent);
        letterBox.grayLetterLabel->color = BoardTheme::Of(p_palette.absentLetter);
        yellowImage->color = BoardTheme::Of(p_palette.present);
        letterBox.yellowLetterLabel->color = BoardTheme::Of(p_palette.presentLetter);
        greenImage->color = BoardTheme::Of(p_palette.correct);
        letterBox.greenLetterLabel->color = BoardTheme::Of(p_palette.correctLetter);
        // A hint wears the colours of a correct letter, since it shows the level word's own letter
        // at its own position.
        hintImage->color = BoardTheme::Of(p_palette.correct);
        hintLetter.color = BoardTheme::Of(p_palette.correctLetter);
        fillImage->color = BoardTheme::Of(p_palette.boxFill);
        blackLetter.color = BoardTheme::Of(p_palette.typedLetter);
    });

    // An empty box shows just the frame and fill. The green letter is switched off in addition to
    // its layer, so turning the layer on gives a bare square until the letter is turned on too.
    blackLetter.gameObject().SetActive(false);
    gray.SetActive(false);
    yellow.SetActive(false);
    green.SetActive(false);
    letterBox.greenLetterObject->SetActive(false);
    return letterBox;
}

// Rows and boxes are appended in order, so an index into the result is the row number and an index
// into letterBoxesList is the column.
std::vector<WordBoxes> BoardWidgets::BuildBoxes(GameObject& p_parent) {
    constexpr int ROWS = BoardSize::ROWS;
    constexpr int COLUMNS = BoardSize::WORD_LENGTH;
    constexpr float STEP = BOX_SIZE + BOX_GAP;
    std::vector<WordBoxes> rows;
    for (int r = 0; r < ROWS; ++r) {
        GameObject& row = GameObject::Create("Row" + std::to_string(r), &p_parent);
        // Centres the rows around zero: with six rows, row 0 sits at 2.5 steps and row 5 at -2.5.
        // The cast comes before the division, as integer division would give 2 and shift the whole
        // grid by half a step.
        row.Rect().Place(CENTRE, {0, (static_cast<float>(ROWS - 1) / 2 - static_cast<float>(r)) * STEP},
                         {COLUMNS * STEP - BOX_GAP, BOX_SIZE});
        WordBoxes boxes;
        for (int c = 0; c < COLUMNS; ++c) {
            LetterBox& box = BuildLetterBox(row, "Box" + std::to_string(c));
            // With five columns the offsets run from -2 to 2 steps. Only the position is changed
            // here; the size and anchor set by BuildLetterBox remain.
            box.gameObject().Rect().anchoredPosition = {(static_cast<float>(c) - (COLUMNS - 1) / 2.0f) * STEP,
                                                        0};
            boxes.letterBoxesList.push_back(&box);
        }
        rows.push_back(std::move(boxes));
    }
    return rows;
}

// The manager goes on the parent object itself, and the keys are built below it in row objects.
KeyboardManager& BoardWidgets::BuildKeyboard(GameObject& p_parent) {
    auto& keyboard = p_parent.AddComponent<KeyboardManager>();
    constexpr float STEP = KEY_WIDTH + KEY_GAP;

    // Builds one key centred at p_x in its row. Backspace differs from a letter only in its
    // symbol, its tap sound and the width the caller passes.
    const auto addKey = [&](GameObject& p_row, E_KeyCode p_code, float p_x, float p_width) {
        const bool backspace = p_code == E_KeyCode::Backspace;
        GameObject& object = GameObject::Create("Key" + KeyCodeName(p_code), &p_row);
        object.Rect().Place(CENTRE, {p_x, 0}, {p_width, KEY_HEIGHT});
        Image& image = AddImage(object, BoardTheme::KEY_BASE, true, 12);
        const std::string text = backspace ? "\u232B" : KeyCodeName(p_code);
        Text& label = AddLabel(object, "Label", text, KEY_LETTER_SIZE, BoardTheme::LIGHT_LETTER);
        // The disable time of 0 lets one key be tapped twice in quick succession, as a word with a
        // double letter needs.
        MultiTargetButton& button = MakeButton(object, &image, &label, Effect::Pressed,
                                               backspace ? E_AudioClipType::Erase : E_AudioClipType::Key, 0);

        auto& key = object.AddComponent<Key>();
        key.keyCode = p_code;
        key.keyImage = &image;
        // Starting values from the fixed theme. The swatch below writes these same four fields and
        // the four letter colours from the palette.
        key.baseColor = BoardTheme::Of(BoardTheme::KEY_BASE);
        key.notInWordColor = BoardTheme::Of(BoardTheme::NOT_IN_WORD);
        key.incorrectSpotColor = BoardTheme::Of(BoardTheme::INCORRECT_SPOT);
        key.correctSpotColor = BoardTheme::Of(BoardTheme::CORRECT_SPOT);
        key.keyLabel = &label;
        // Each state's colours come from the player's palette; a switch shows at once.
        PaletteSwatch::Attach(object, [&key](const BoardPalette& p_palette) {
            key.baseColor = BoardTheme::Of(p_palette.keyBase);
            key.notInWordColor = BoardTheme::Of(p_palette.absent);
            key.incorrectSpotColor = BoardTheme::Of(p_palette.present);
            key.correctSpotColor = BoardTheme::Of(p_palette.correct);
            key.baseLetterColor = BoardTheme::Of(p_palette.keyLetter);
            key.notInWordLetterColor = BoardTheme::Of(p_palette.absentLetter);
            key.incorrectSpotLetterColor = BoardTheme::Of(p_palette.presentLetter);
            key.correctSpotLetterColor = BoardTheme::Of(p_palette.correctLetter);
            // Must follow the eight assignments: they only store colours, and the refresh is what
            // puts them on the key.
            key.RefreshColors();
        });
        // The reference names the key component and not a local of this lambda, so it still holds
        // after addKey has returned.
        button.AddListener([&key] { key.KeyButton(); });
    };

    for (std::size_t r = 0; r < std::size(KEYBOARD_ROWS); ++r) {
        const std::string_view letters = KEYBOARD_ROWS[r];
        GameObject& row = GameObject::Create("KeyRow" + std::to_string(r), &p_parent);
        // The factor 1 - r puts rows 0, 1 and 2 at +1, 0 and -1 row steps, which centres a
        // keyboard of three rows; another number of rows needs another formula.
        row.Rect().Place(CENTRE, {0, (1.0f - static_cast<float>(r)) * (KEY_HEIGHT + KEY_ROW_GAP)},
                         {10 * STEP, KEY_HEIGHT});
        const bool last = r + 1 == std::size(KEYBOARD_ROWS);
        // One gap fewer than there are keys: ten letters take ten key widths and nine gaps. Each
        // row is centred on its own width, so shorter rows are indented on both sides.
        const float lettersWidth = static_cast<float>(letters.size()) * STEP - KEY_GAP;
        const float width = last ? lettersWidth + KEY_GAP + BACKSPACE_WIDTH : lettersWidth;
        const float left = -width / 2;
        for (std::size_t i = 0; i < letters.size(); ++i) {
            // Every character of KEYBOARD_ROWS must name a key code, because the parsed result is
            // used without a test. Half a key width is added since Place takes the key's centre,
            // not its left edge.
            addKey(row, *ParseKeyCode(std::string(1, letters[i])),
                   left + KEY_WIDTH / 2 + static_cast<float>(i) * STEP, KEY_WIDTH);
        }
        if (last) {
            // Backspace follows the last letter after one gap. Its right edge falls at left +
            // width, which is width / 2, so the row stays centred with the wider key included.
            addKey(row, E_KeyCode::Backspace, left + lettersWidth + KEY_GAP + BACKSPACE_WIDTH / 2,
                   BACKSPACE_WIDTH);
        }
    }
    return keyboard;
}

// The hint spans -505 to -255, submit -210 to 210 and skip 255 to 505, which leaves 45 units
// between neighbours. Changing one width or position means checking the others.
BoardButtons BoardWidgets::BuildButtons(GameObject& p_parent) {
    BoardButtons buttons;
    buttons.hintButton = &LabelledButton(p_parent, "HintButton", {-380, 0}, {250, BUTTON_HEIGHT},
                                         BoardTheme::BUTTON, "HINT", Effect::Bounce, E_AudioClipType::Click);
    buttons.submitButton =
        &LabelledButton(p_parent, "SubmitButton", {0, 0}, {420, BUTTON_HEIGHT}, BoardTheme::CORRECT_SPOT,
                        "SUBMIT", Effect::Pressed, E_AudioClipType::Submit);
    buttons.submitButtonObject = &buttons.submitButton->gameObject();
    // Shares the place and size of the submit button, because the board shows one or the other. It
    // starts hidden, as an empty row calls for submit.
    buttons.notAWordButton =
        &LabelledButton(p_parent, "NotAWordButton", {0, 0}, {420, BUTTON_HEIGHT}, BoardTheme::NOT_A_WORD,
                        "NOT A WORD", Effect::ShrinkHorizontal, E_AudioClipType::Erase);
    buttons.notAWordButtonObject = &buttons.notAWordButton->gameObject();
    buttons.notAWordButtonObject->SetActive(false);
    buttons.skipButton = &LabelledButton(p_parent, "SkipButton", {380, 0}, {250, BUTTON_HEIGHT},
                                         BoardTheme::BUTTON, "SKIP", Effect::Bounce, E_AudioClipType::Click);

    // Lies over the skip button as its child and is left active, so the button looks busy until
    // UpdateSkipButtonStatusHandle finds an ad available and hides it.
    GameObject& loader = GameObject::Create("SkipLoader", &buttons.skipButton->gameObject());
    loader.Rect().Stretch();
    // The alpha is set on the returned image, so the button shows dimly through the overlay.
    // Without raycasts the overlay takes no taps itself.
    AddImage(loader, BoardTheme::BACKGROUND, false, 24).color.a = 0.6f;
    AddLabel(loader, "Dots", "\u2026", 64, BoardTheme::LIGHT_LETTER);
    buttons.skipLoaderObject = &loader;
    return buttons;
}

BoardManager& BoardWidgets::BuildBoardManager(GameObject& p_object, std::vector<WordBoxes> p_boxes,
                                              const BoardButtons& p_buttons) {
    // The board's widget pointers are null until the assignments below, so code that runs while
    // the component is being added cannot use them.
    auto& board = p_object.AddComponent<BoardManager>();
    board.wordBoxesList = std::move(p_boxes);
    board.submitButtonObject = p_buttons.submitButtonObject;
    board.submitButton = p_buttons.submitButton;
    board.notAWordButtonObject = p_buttons.notAWordButtonObject;
    board.skipButton = p_buttons.skipButton;
    board.skipLoaderObject = p_buttons.skipLoaderObject;
    board.hintButton = p_buttons.hintButton;

    // The listeners hold a reference to the board component and call its public handlers, which
    // decide for themselves whether a press counts at that moment.
    p_buttons.submitButton->AddListener([&board] { board.SubmitButton(); });
    p_buttons.notAWordButton->AddListener([&board] { board.NotAWordButton(); });
    p_buttons.hintButton->AddListener([&board] { board.HintButton(); });
    p_buttons.skipButton->AddListener([&board] { board.SkipButton(); });
    // The first row is empty at the start, so there is nothing to submit. NotAWordButton and
    // C_RevealWord return the button to this same state after clearing a row.
    p_buttons.submitButton->SetInteractable(false);
    return board;
}

} // namespace Tessory::Managers
