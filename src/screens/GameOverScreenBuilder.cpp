/*
 * Lays out the game-over pop-up on one card and wires its buttons. Text and placeholder tiles hang
 * from the card's top edge, while the buttons are measured up from its bottom edge, so changing
 * the card's height moves the two groups apart or together. The two main buttons call the screen's
 * own methods; the smaller pair opens other screens through their static Open functions.
 */
#include "screens/GameOverScreenBuilder.h"

#include "platform/scene/GameObject.h"
#include "screens/AnalysisScreen.h"
#include "screens/GameOverScreen.h"
#include "screens/MultiTargetButton.h"
#include "screens/ScreenBuilder.h"
#include "screens/ScreenTheme.h"
#include "screens/ScreensManager.h"
#include "screens/StatisticsScreen.h"

namespace Tessory::Managers {

using engine::GameObject;
using engine::Vec2;
using Theme = ScreenTheme;

GameOverScreen& BuildGameOverScreen(GameObject& p_parent) {
    constexpr Vec2 TOP{0.5f, 1};
    constexpr Vec2 BOTTOM{0.5f, 0};
    GameOverScreen& screen = Theme::Popup<GameOverScreen>(E_ScreenName::GameOver, p_parent);

    GameObject& card = Theme::Card(*screen.screenObject, "Card", {920, 1000}, 80);
    Theme::PlacedLabel(card, "Title", "OUT OF TRIES", Theme::HEADING_SIZE, TOP, {0, -110}, {820, 100});
    Theme::PlacedLabel(card, "Message", "The word stayed hidden this time.", Theme::BODY_SIZE * 0.85f, TOP,
                       {0, -200}, {820, 60}, Theme::TEXT_MUTED);
    // Fixed question marks, not the real word, so nothing here can give the answer away.
    Theme::Tiles(card, "HiddenWord", "?????", "NNNNN", TOP, {0, -340}, 120, 12);

    const Vec2 buttonSize{Theme::WIDE_BUTTON_WIDTH + 100, Theme::BUTTON_HEIGHT};
    const Theme::ThemedButton reveal =
        Theme::Button(card, "RevealAndNextButton", "REVEAL & NEXT", BOTTOM, {0, 420}, buttonSize,
                      Theme::BUTTON_REWARD, MultiTargetButtonConfigs::E_ButtonEffects::Bounce);
    Theme::AdBadge(*reveal.object);
    // The screen is captured by reference, so it has to outlive the button, which sits inside its
    // content.
    reveal.button->AddListener([&screen] { screen.RevealAndNextButton(); });
    const Theme::ThemedButton again = Theme::Button(card, "TryAgainButton", "TRY AGAIN", BOTTOM, {0, 250},
                                                    buttonSize, Theme::BUTTON_NEUTRAL);
    again.button->AddListener([&screen] { screen.TryAgainButton(); });

    // Under the two ways on, as wide as they are together: the record and the look back,
    // which keeps the word hidden.
    const float half = (buttonSize.x - 20) / 2;
    // With a main button 600 wide, half is 290 and the centres lie at -155 and 155: the pair spans
    // -300 to 300 with a gap of 20 between them.
    const Vec2 smallSize{half, 100};
    // Effect, sound and the 0.5 are written out because the smaller text size comes after them in
    // the parameter list.
    const Theme::ThemedButton stats =
        Theme::Button(card, "StatisticsButton", "STATS", BOTTOM, {-(half + 20) / 2, 95}, smallSize,
                      Theme::BUTTON_NEUTRAL, MultiTargetButtonConfigs::E_ButtonEffects::Pressed,
                      E_AudioClipType::Click, 0.5f, Theme::CAPTION_SIZE);
    stats.button->AddListener([] { StatisticsScreen::Open(); });
    const Theme::ThemedButton lookBack =
        Theme::Button(card, AnalysisScreen::BUTTON_NAME, "LOOK BACK", BOTTOM, {(half + 20) / 2, 95},
                      smallSize, Theme::BUTTON_NEUTRAL, MultiTargetButtonConfigs::E_ButtonEffects::Pressed,
                      E_AudioClipType::Click, 0.5f, Theme::CAPTION_SIZE);
    lookBack.button->AddListener([] { AnalysisScreen::Open(); });

    return screen;
}

} // namespace Tessory::Managers
