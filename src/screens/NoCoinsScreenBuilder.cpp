/*
 * Lays out the no-coins pop-up on one card and wires its two buttons to the screen's handlers.
 * Text and coin are placed from the card's top edge and the buttons from its bottom edge, so a
 * change of card height widens or narrows the space between them.
 */
#include "screens/NoCoinsScreenBuilder.h"

#include "platform/scene/GameObject.h"
#include "screens/MultiTargetButton.h"
#include "screens/NoCoinsScreen.h"
#include "screens/ScreenBuilder.h"
#include "screens/ScreenTheme.h"
#include "screens/ScreensManager.h"

namespace Tessory::Managers {

using engine::GameObject;
using engine::Vec2;
using Theme = ScreenTheme;

NoCoinsScreen& BuildNoCoinsScreen(GameObject& p_parent) {
    constexpr Vec2 TOP{0.5f, 1};
    constexpr Vec2 BOTTOM{0.5f, 0};
    NoCoinsScreen& screen = Theme::Popup<NoCoinsScreen>(E_ScreenName::NoCoins, p_parent);

    GameObject& card = Theme::Card(*screen.screenObject, "Card", {920, 960}, 80);
    Theme::Coin(card, "Coin", TOP, {0, -170}, 180);
    Theme::PlacedLabel(card, "Title", "NOT ENOUGH COINS", Theme::HEADING_SIZE * 0.9f, TOP, {0, -340},
                       {840, 100});
    // The price is fixed text, not read from the game's settings, so a change to the hint cost has
    // to be repeated here.
    Theme::PlacedLabel(card, "Message", "A hint costs 125 coins.", Theme::BODY_SIZE, TOP, {0, -430},
                       {820, 60}, Theme::TEXT_MUTED);
    Theme::PlacedLabel(card, "Offer", "Watch a video for a free hint?", Theme::BODY_SIZE, TOP, {0, -500},
                       {820, 60}, Theme::TEXT_MUTED);

    // Both buttons share this size and sit 170 units apart (290 and 120), so BUTTON_HEIGHT must
    // stay below 170 to keep them from overlapping.
    const Vec2 buttonSize{Theme::WIDE_BUTTON_WIDTH + 100, Theme::BUTTON_HEIGHT};
    const Theme::ThemedButton yes =
        Theme::Button(card, "YesButton", "FREE HINT", BOTTOM, {0, 290}, buttonSize, Theme::BUTTON_REWARD,
                      MultiTargetButtonConfigs::E_ButtonEffects::Bounce);
    Theme::AdBadge(*yes.object);
    yes.button->AddListener([&screen] { screen.YesButton(); });
    const Theme::ThemedButton no =
        Theme::Button(card, "NoButton", "NO, THANKS", BOTTOM, {0, 120}, buttonSize, Theme::BUTTON_NEUTRAL);
    no.button->AddListener([&screen] { screen.NoButton(); });

    return screen;
}

} // namespace Tessory::Managers
