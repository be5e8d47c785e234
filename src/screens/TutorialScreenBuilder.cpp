/*
 * Builds the tutorial popup in code: a card with the rules as labels, one row of example tiles,
 * three legend rows that explain it and a button that closes the screen. Offsets are fixed
 * numbers, counted down from the card's top edge for the text and up from its bottom edge for the
 * button. The example row and the legends spell out the same letters and states separately, so
 * they have to change together.
 */
#include "screens/TutorialScreenBuilder.h"

#include "platform/scene/GameObject.h"
#include "screens/MultiTargetButton.h"
#include "screens/ScreenBuilder.h"
#include "screens/ScreenTheme.h"
#include "screens/ScreensManager.h"
#include "screens/TutorialScreen.h"

namespace Tessory::Managers {

using engine::GameObject;
using engine::TextAlignment;
using engine::Vec2;
using Theme = ScreenTheme;

namespace {

constexpr Vec2 TOP{0.5f, 1};
constexpr Vec2 TOP_LEFT{0, 1};

// One colour of the example row explained: its tile and a line of text beside it.
void Legend(GameObject& p_card, const std::string& p_name, char p_letter, char p_state, float p_y,
            const std::string& p_text) {
    GameObject& row = GameObject::Create(p_name, &p_card);
    row.Rect().Place(TOP, {0, p_y}, {820, 110});
    Theme::Tiles(row, "Tile", std::string(1, p_letter), std::string(1, p_state), {0, 0.5f}, {50, 0}, 100, 0);
    // The text starts 130 from the row's left edge, 30 past the 100 wide tile; adding 340, half
    // its width of 680, gives the centre, and it ends at 810 of the row's 820.
    Theme::PlacedLabel(row, "Text", p_text, Theme::BODY_SIZE * 0.9f, TOP_LEFT, {130 + 340, -55}, {680, 100},
                       Theme::TEXT, TextAlignment::MiddleLeft);
}

} // namespace

TutorialScreen& BuildTutorialScreen(GameObject& p_parent) {
    TutorialScreen& screen = Theme::Popup<TutorialScreen>(E_ScreenName::Tutorial, p_parent);

    GameObject& card = Theme::Card(*screen.screenObject, "Card", {960, 1560}, 60);
    Theme::PlacedLabel(card, "Title", "HOW TO PLAY", Theme::HEADING_SIZE, TOP, {0, -100}, {860, 100});
    Theme::PlacedLabel(card, "Rule1", "Find the hidden word in six tries.", Theme::BODY_SIZE, TOP, {0, -200},
                       {860, 60}, Theme::TEXT_MUTED);
    Theme::PlacedLabel(card, "Rule2", "Every guess is a five-letter word.", Theme::BODY_SIZE, TOP, {0, -265},
                       {860, 60}, Theme::TEXT_MUTED);

    // One example row in the three colours, then what each colour says.
    Theme::PlacedLabel(card, "ExampleCaption", "EXAMPLE", Theme::CAPTION_SIZE, TOP, {0, -370}, {860, 50},
                       Theme::TEXT_MUTED);
    // Letters and states pair up by position: H takes C, E and T take I, A and R take N.
    Theme::Tiles(card, "ExampleRow", "HEART", "CINNI", TOP, {0, -480}, 140, 14);
    Legend(card, "RightPlace", 'H', 'C', -660, "H is in the right place.");
    Legend(card, "OtherPlace", 'E', 'I', -790, "E is in the word elsewhere.");
    Legend(card, "NotInWord", 'A', 'N', -920, "A is not in the word.");

    // The price is plain text here, so a change of the real one does not reach it.
    Theme::PlacedLabel(card, "Hints", "A hint uncovers a letter for 125 coins.", Theme::BODY_SIZE * 0.85f,
                       TOP, {0, -1060}, {860, 60}, Theme::TEXT_MUTED);
    Theme::PlacedLabel(card, "Chapters", "Every fifth level opens a gift.", Theme::BODY_SIZE * 0.85f, TOP,
                       {0, -1130}, {860, 60}, Theme::TEXT_MUTED);

    const Theme::ThemedButton close =
        Theme::Button(card, "CloseTutorialScreenButton", "GOT IT", {0.5f, 0}, {0, 130},
                      {Theme::WIDE_BUTTON_WIDTH, Theme::BUTTON_HEIGHT}, Theme::BUTTON_PRIMARY,
                      MultiTargetButtonConfigs::E_ButtonEffects::Bounce);
    // The capture refers to the screen component, not to the local name, so it outlives this
    // function but not the screen.
    close.button->AddListener([&screen] { screen.CloseTutorialScreenButton(); });

    return screen;
}

} // namespace Tessory::Managers
