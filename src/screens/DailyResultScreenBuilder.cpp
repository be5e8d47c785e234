/*
 * Lays out the daily result popup and the dashboard's daily card, and hands their labels and
 * buttons to the components that drive them. The texts given here are placeholders:
 * DailyResultScreen writes its own at each opening, and DailyCard does so in Refresh. Positions
 * are offsets of an element's centre from its anchor, so half sizes appear in many of them. The
 * click listeners hold references to the components, which therefore have to outlive their
 * buttons' clicks.
 */
#include "screens/DailyResultScreenBuilder.h"

#include "platform/scene/GameObject.h"
#include "screens/DailyCard.h"
#include "screens/DailyResultScreen.h"
#include "screens/MultiTargetButton.h"
#include "screens/ScreenTheme.h"
#include "screens/ScreensManager.h"

namespace Tessory::Managers {

using engine::GameObject;
using engine::TextAlignment;
using engine::Vec2;
using Theme = ScreenTheme;
using Effect = MultiTargetButtonConfigs::E_ButtonEffects;

namespace {
// Offsets from TOP go down and are negative; those from BOTTOM go up and are positive.
constexpr Vec2 TOP{0.5f, 1};
constexpr Vec2 BOTTOM{0.5f, 0};
} // namespace

DailyResultScreen& BuildDailyResultScreen(GameObject& p_parent) {
    DailyResultScreen& screen = Theme::Popup<DailyResultScreen>(E_ScreenName::DailyResult, p_parent);

    GameObject& card = Theme::Card(*screen.screenObject, "Card", {960, 1500}, 40);
    screen.titleLabel =
        &Theme::PlacedLabel(card, "Title", "DAILY", Theme::HEADING_SIZE, TOP, {0, -100}, {860, 100});
    screen.outcomeLabel = &Theme::PlacedLabel(card, "Outcome", "", Theme::BODY_SIZE, TOP, {0, -190},
                                              {860, 64}, Theme::TEXT_MUTED);

    GameObject& grid = GameObject::Create("Grid", &card);
    // 282 is half the height, so the grid's top edge lies 260 below the card's and its bottom edge
    // at 824, clear of the statistics, which begin at 852. Six rows of tiles take 6 * 84 + 5 * 10
    // = 554 of the 564; a larger tile or gap in DailyResultScreen needs more room here.
    grid.Rect().Place(TOP, {0, -260 - 282}, {860, 564});
    screen.gridObject = &grid;

    screen.statisticsLabel = &Theme::PlacedLabel(card, "Statistics", "", Theme::CAPTION_SIZE, TOP, {0, -880},
                                                 {860, 56}, Theme::TEXT);
    screen.countdownLabel = &Theme::PlacedLabel(card, "Countdown", "", Theme::BODY_SIZE * 0.9f, TOP,
                                                {0, -960}, {860, 64}, Theme::TEXT_MUTED);

    const Vec2 buttonSize{Theme::WIDE_BUTTON_WIDTH, Theme::BUTTON_HEIGHT};
    const Theme::ThemedButton share = Theme::Button(card, "ShareButton", "SHARE", BOTTOM, {0, 300},
                                                    buttonSize, Theme::BUTTON_PRIMARY, Effect::Bounce);
    share.button->AddListener([&screen] { screen.ShareButton(); });
    const Theme::ThemedButton close = Theme::Button(card, "CloseDailyResultButton", "CLOSE", BOTTOM, {0, 120},
                                                    buttonSize, Theme::BUTTON_NEUTRAL);
    close.button->AddListener([&screen] { screen.CloseDailyResultButton(); });

    return screen;
}

DailyCard& BuildDailyCard(GameObject& p_parent, float p_bottom) {
    constexpr float HEIGHT = 150;
    // Half the height is added to turn the wanted bottom edge into a centre: a p_bottom of 16
    // gives 91. The button's own label stays empty because the card's texts are placed over it.
    const Theme::ThemedButton button =
        Theme::Button(p_parent, "DailyButton", "", BOTTOM, {0, p_bottom + HEIGHT / 2}, {900, HEIGHT},
                      Theme::SURFACE, Effect::Pressed, E_AudioClipType::Click, 0.5f);
    auto& card = button.object->AddComponent<DailyCard>();
    // Refresh needs the button to switch it off while no puzzle is available.
    card.button = button.button;
    // A small tile of the board's colours marks it as a puzzle of its own.
    Theme::Tiles(*button.object, "Badge", "D", "C", {0, 0.5f}, {90, 0}, 96, 0);
    // Left: the number over its date; right: the state, over the time to the next one once done.
    card.titleLabel = &Theme::PlacedLabel(*button.object, "DailyTitle", "DAILY", Theme::BODY_SIZE * 1.1f,
                                          {0, 0.5f}, {170 + 200, DailyCard::UPPER_LINE_Y}, {400, 64},
                                          Theme::TEXT, TextAlignment::MiddleLeft);
    // 170 + 200 puts the left edge of the 400 wide label at 170, in line with the title. The
    // badge, 96 wide around 90, ends at 138, which leaves 32 between them.
    card.dateLabel = &Theme::PlacedLabel(*button.object, "DailyDate", "", Theme::CAPTION_SIZE * 0.9f,
                                         {0, 0.5f}, {170 + 200, DailyCard::LOWER_LINE_Y}, {400, 44},
                                         Theme::TEXT_MUTED, TextAlignment::MiddleLeft);
    // Its right edge is 40 inside the card's: -40 less half of 320. The height of 0 suits a puzzle
    // not yet done; Refresh lifts the label to UPPER_LINE_Y when the countdown appears below it.
    card.stateLabel = &Theme::PlacedLabel(*button.object, "DailyState", "PLAY", Theme::BODY_SIZE, {1, 0.5f},
                                          {-40 - 160, 0}, {320, 64}, Theme::TEXT, TextAlignment::MiddleRight);
    // Shares the state's right edge but stays on the lower line, since its text is empty unless
    // today's puzzle is done.
    card.countdownLabel = &Theme::PlacedLabel(
        *button.object, "DailyCountdown", "", Theme::CAPTION_SIZE * 0.9f, {1, 0.5f},
        {-40 - 160, DailyCard::LOWER_LINE_Y}, {320, 44}, Theme::TEXT_MUTED, TextAlignment::MiddleRight);
    button.button->AddListener([&card] { card.DailyButton(); });
    return card;
}

} // namespace Tessory::Managers
