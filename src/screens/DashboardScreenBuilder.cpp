#include "screens/DashboardScreenBuilder.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "screens/DailyResultScreenBuilder.h"
#include "screens/DashboardScreen.h"
#include "screens/MultiTargetButton.h"
#include "screens/ScreenBuilder.h"
#include "screens/ScreenTheme.h"
#include "screens/ScreensManager.h"
#include "screens/SettingsScreenBuilder.h"
#include "screens/StatisticsScreen.h"

namespace Tessory::Managers {

using engine::GameObject;
using engine::Vec2;
using Theme = ScreenTheme;

namespace {
constexpr Vec2 TOP{0.5f, 1};
constexpr Vec2 TOP_RIGHT{1, 1};
constexpr Vec2 TOP_LEFT{0, 1};
constexpr Vec2 CENTRE{0.5f, 0.5f};
} // namespace

DashboardScreen& BuildDashboardScreen(GameObject& p_parent) {
    DashboardScreen& screen = ScreenBuilder::Create<DashboardScreen>(E_ScreenName::Dashboard, &p_parent);
    GameObject& content = *screen.screenObject;
    Theme::Background(content);

    // Coins, top right.
    screen.coinsLabel = Theme::Coins(content, "CoinsLabel", TOP_RIGHT, Theme::COINS_FROM_TOP_RIGHT).label;

    // Settings, top left, level with the coins.
    BuildSettingsButton(content, {0, 1}, {40 + 56, -40 - 56}, 112);
    // The player's record, top left beside the settings: a button drawn as a small bar chart.
    const Theme::ThemedButton stats =
        Theme::Button(content, "StatisticsButton", "", TOP_LEFT, {40 + 112 + 24 + 56, -40 - 56}, {112, 112},
                      Theme::BUTTON_NEUTRAL);
    const float heights[] = {34, 62, 48};
    for (int i = 0; i < 3; ++i) {
        Theme::Panel(*stats.object, "Bar" + std::to_string(i), {0.5f, 0},
                     {static_cast<float>(i - 1) * 26, 28 + heights[i] / 2}, {18, heights[i]}, Theme::TEXT, 4);
    }
    stats.button->AddListener([] { StatisticsScreen::Open(); });

    // The game's name in the board's tiles.
    Theme::Tiles(content, "Logo", "FIVEFOLD", "CINCNINC", TOP, {0, -290}, 108, 12);
    Theme::PlacedLabel(content, "Tagline", "ONE WORD. SIX TRIES.", Theme::CAPTION_SIZE, TOP, {0, -400},
                       {900, 60}, Theme::TEXT_MUTED);

    // The sun and the level stack in the middle, arranged by the layout at each opening; on a
    // taller screen it stays in the middle of the room under the name.
    GameObject& stack = GameObject::Create("Layout", &content);
    stack.Rect().Place(CENTRE, {0, -100}, {1000, 1160});
    auto& vertical = stack.AddComponent<engine::VerticalLayoutGroup>();
    vertical.spacing = 70;
    vertical.paddingTop = 40;
    screen.verticalLayout = &vertical;

    GameObject& sunGroup = GameObject::Create("SunGroup", &stack);
    sunGroup.Rect().Place(TOP, {0, 0}, {900, 600});
    GameObject& sun = Theme::Sun(sunGroup, "Sun", TOP, {0, -230}, 330);
    screen.intelligenceLabel = &Theme::PlacedLabel(sun, "IntelligenceLabel", "0", Theme::FIGURE_SIZE, CENTRE,
                                                   {0, 0}, {280, 120}, Theme::TEXT_ON_LIGHT);
    Theme::PlacedLabel(sunGroup, "IntelligenceCaption", "INTELLIGENCE", Theme::BODY_SIZE, TOP, {0, -540},
                       {900, 70}, Theme::TEXT_MUTED);
    screen.sunGroupRectTransform = &sunGroup.Rect();

    GameObject& levelGroup = GameObject::Create("LevelGroup", &stack);
    levelGroup.Rect().Place(TOP, {0, 0}, {900, 380});
    GameObject& levelCard = Theme::Panel(levelGroup, "Card", CENTRE, {0, 0}, {900, 380}, Theme::SURFACE);
    screen.levelLabel = &Theme::PlacedLabel(levelCard, "LevelLabel", "LEVEL 1", Theme::HEADING_SIZE, TOP,
                                            {0, -90}, {800, 100}, Theme::TEXT);
    const Theme::ThemedButton play =
        Theme::Button(levelCard, "LevelButton", "PLAY", {0.5f, 0}, {0, 40 + Theme::BUTTON_HEIGHT / 2 + 10},
                      {Theme::WIDE_BUTTON_WIDTH, Theme::BUTTON_HEIGHT + 20}, Theme::BUTTON_PRIMARY,
                      MultiTargetButtonConfigs::E_ButtonEffects::Bounce);
    play.button->AddListener([&screen] { screen.LevelButton(); });
    screen.levelGroupRectTransform = &levelGroup.Rect();
    // Arranged once here, as the editor saves a layout's positions with the scene: the
    // content is still switched off during the frame the layout runs at each opening.
    vertical.Arrange();

    // The daily puzzle, between the level card and the banner.
    screen.dailyCard = &BuildDailyCard(content, Theme::BANNER_HEIGHT + 16);

    return screen;
}

} // namespace Tessory::Managers
