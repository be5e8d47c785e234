#include "screens/ResultScreenBuilder.h"

#include <functional>

#include <string>

#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/ParticleSettings.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/Text.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "screens/AnalysisScreen.h"
#include "screens/CoinsGroupBuilder.h"
#include "screens/CoinsGroupManager.h"
#include "screens/FlyingItemsBuilder.h"
#include "screens/MeaningScreen.h"
#include "screens/MultiTargetButton.h"
#include "screens/ParticlesManagerBuilder.h"
#include "screens/ResultScreen.h"
#include "screens/ScaleToFit.h"
#include "screens/ScreenBuilder.h"
#include "screens/ScreenTheme.h"
#include "screens/ScreensManager.h"
#include "screens/ShareButton.h"
#include "screens/StatisticsScreen.h"

namespace Tessory::Managers {

using engine::GameObject;
using engine::Image;
using engine::Vec2;
using Theme = ScreenTheme;

namespace {
constexpr Vec2 CENTRE{0.5f, 0.5f};

// The column, in canvas units.
constexpr float TOP_PADDING = 190;
// The result tools' captions: one size that their buttons have room for.
constexpr float TOOL_TEXT_SIZE = 26;
constexpr float BOTTOM_PADDING = 210;
constexpr float TITLE_HEIGHT = 140;
constexpr float SUN_GROUP_HEIGHT = 520;
constexpr float SUN_DIAMETER = 300;
constexpr float PROGRESS_HEIGHT = 340;
// The chapter bar is 1100 units long; its row is drawn smaller to fit the screen.
constexpr float PROGRESS_ROW_SCALE = 0.84f;
constexpr float BAR_HEIGHT = 84;
constexpr float BAR_INSET = 10;
constexpr float GIFT_SIZE = 120;
constexpr float BUTTONS_HEIGHT = 170;
constexpr float AD_BUTTON_HEIGHT = 140;
constexpr float AD_BUTTON_WIDTH = 560;
constexpr float TITLE_SIZE = Theme::HEADING_SIZE;
constexpr float FIGURE_SIZE = 96;

// A child filled by one drawn shape.
GameObject& Shape(GameObject& p_parent, const std::string& p_name, Vec2 p_position, Vec2 p_size,
                  std::uint32_t p_rgb, Image::Shape p_shape, float p_radius = 0, float p_alpha = 1) {
    GameObject& object = GameObject::Create(p_name, &p_parent);
    object.Rect().Place(CENTRE, p_position, p_size);
    Theme::AddImage(object, p_rgb, p_shape, p_radius).color.a = p_alpha;
    return object;
}

GameObject& Rounded(GameObject& p_parent, const std::string& p_name, Vec2 p_position, Vec2 p_size,
                    std::uint32_t p_rgb, float p_radius, float p_alpha = 1) {
    return Shape(p_parent, p_name, p_position, p_size, p_rgb, Image::Shape::RoundedRectangle, p_radius,
                 p_alpha);
}

GameObject& Group(GameObject& p_parent, const std::string& p_name, Vec2 p_size, Vec2 p_position = {0, 0}) {
    GameObject& group = GameObject::Create(p_name, &p_parent);
    group.Rect().Place(CENTRE, p_position, p_size);
    return group;
}

// A pop-in with a little overshoot and a settle, for the title, the sun and the bar.
engine::AnimationCurve BounceCurve() {
    return engine::AnimationCurve({
        {0.0f, 0.0f, 0.0f, 3.2f},
        {0.55f, 1.12f, 0.0f, 0.0f},
        {0.8f, 0.97f, 0.0f, 0.0f},
        {1.0f, 1.0f, 0.0f, 0.0f},
    });
}

void BuildTitle(ResultScreen& p_screen, GameObject& p_column) {
    GameObject& group = Group(p_column, "LevelCompletedGroup", {1000, TITLE_HEIGHT});
    p_screen.levelCompletedRectTransform = &group.Rect();
    p_screen.levelCompleteLabel = &Theme::PlacedLabel(group, "LevelCompleteLabel", "LEVEL 1 COMPLETED!",
                                                      TITLE_SIZE, CENTRE, {0, 0}, {1000, TITLE_HEIGHT});
}

void BuildSun(ResultScreen& p_screen, GameObject& p_column) {
    GameObject& group = Group(p_column, "SunGroup", {760, SUN_GROUP_HEIGHT});
    p_screen.sunGroupRectTransform = &group.Rect();
    const float diameter = SUN_DIAMETER;
    GameObject& sun = Theme::Sun(group, "Sun", CENTRE, {0, 30}, diameter);
    p_screen.sunShineRectTransform = &sun.Child("Rays")->Rect();
    p_screen.intelligenceLabel = &Theme::PlacedLabel(sun, "IntelligenceLabel", "0", FIGURE_SIZE, CENTRE,
                                                     {0, 0}, {diameter * 0.9f, 140}, Theme::TEXT_ON_LIGHT);
    Theme::PlacedLabel(group, "IntelligenceCaption", "INTELLIGENCE", Theme::CAPTION_SIZE, CENTRE, {0, -232},
                       {600, 56}, Theme::TEXT_MUTED);
}

void BuildGift(ResultScreen& p_screen, GameObject& p_bar) {
    const float size = GIFT_SIZE;
    GameObject& gift =
        Group(p_bar, "Gift", {size, size}, {ResultScreen::GIFT_START_X, ResultScreen::GIFT_START_Y});
    p_screen.giftGroupRectTransform = &gift.Rect();
    p_screen.giftCanvasGroup = &gift.AddComponent<engine::CanvasGroup>();
    // Rays about twice the gift's size, so that they stay around it when it grows.
    engine::ParticleSettings shine = engine::ParticleSettings::Shine();
    shine.width = {22, 34};
    shine.height = {2.2f * size, 2.6f * size};
    p_screen.giftShineVFX = &ParticlesManagerBuilder::BuildEffect(gift, "GiftShine", shine, CENTRE);

    // Drawn at twice its size and shown at half, so that the lid's lift of 100 units is
    // half the box's height.
    const float art = 2 * size;
    GameObject& drawing = Group(gift, "GiftArt", {art, art});
    drawing.Rect().localScale = {0.5f, 0.5f, 1};
    GameObject& box =
        Rounded(drawing, "Box", {0, -art * 0.16f}, {art * 0.8f, art * 0.62f}, Theme::GIFT_BOX, 26);
    Shape(box, "Ribbon", {0, 0}, {art * 0.17f, art * 0.62f}, Theme::GIFT_RIBBON, Image::Shape::Rectangle);

    // The lid and its bow lift off together.
    GameObject& head = GameObject::Create("GiftHead", &drawing);
    head.Rect().Stretch();
    p_screen.giftHeadRectTransform = &head.Rect();
    for (const float side : {-1.0f, 1.0f}) {
        Shape(head, side < 0 ? "BowLeft" : "BowRight", {side * art * 0.14f, art * 0.4f},
              {art * 0.3f, art * 0.24f}, Theme::GIFT_RIBBON, Image::Shape::Circle);
    }
    GameObject& lid = Rounded(head, "Lid", {0, art * 0.22f}, {art * 0.94f, art * 0.22f}, Theme::GIFT_LID, 22);
    Shape(lid, "LidRibbon", {0, 0}, {art * 0.17f, art * 0.22f}, Theme::GIFT_RIBBON, Image::Shape::Rectangle);
}

void BuildReward(ResultScreen& p_screen, GameObject& p_bar) {
    // Where the gift ends up: the middle of the bar's row.
    const Vec2 middle{0, ResultScreen::GIFT_START_Y};
    p_screen.giftOpenVFX = &ParticlesManagerBuilder::BuildEffect(
        p_bar, "GiftOpen", engine::ParticleSettings::Burst(), CENTRE, middle);

    GameObject& slot = Group(p_bar, "RewardSlot", {0, 0}, middle);
    GameObject& reward = Group(slot, "Reward", {320, 180});
    p_screen.rewardRectTransform = &reward.Rect();
    p_screen.rewardCanvasGroup = &reward.AddComponent<engine::CanvasGroup>();
    GameObject& coin = Theme::Coin(reward, "RewardCoin", CENTRE, {-80, 0}, 130);
    p_screen.giftCoinsInitialPos = &coin.Rect();
    Theme::PlacedLabel(reward, "RewardLabel", "+50", FIGURE_SIZE, CENTRE, {90, 0}, {220, 130},
                       Theme::COIN_FACE);
}

void BuildProgress(ResultScreen& p_screen, GameObject& p_column) {
    GameObject& row = Group(p_column, "ProgressRow", {1080, PROGRESS_HEIGHT});
    const float scale = PROGRESS_ROW_SCALE;
    row.Rect().localScale = {scale, scale, 1};

    GameObject& bar = Group(row, "ProgressBarGroup", {1240, PROGRESS_HEIGHT});
    p_screen.progressBarRectTransform = &bar.Rect();

    GameObject& body = GameObject::Create("ProgressBody", &bar);
    body.Rect().Stretch();
    p_screen.progressBarCanvasGroup = &body.AddComponent<engine::CanvasGroup>();
    p_screen.chapterLabel =
        &Theme::PlacedLabel(body, "ChapterLabel", "Chapter 1", Theme::BODY_SIZE, CENTRE, {0, 80}, {800, 80});

    const float inset = BAR_INSET;
    const float barWidth = 5 * ResultScreen::BAR_SEGMENT_WIDTH;
    const float barHeight = BAR_HEIGHT;
    GameObject& track = Rounded(body, "ProgressTrack", {0, ResultScreen::GIFT_START_Y},
                                {barWidth + 2 * inset, barHeight}, Theme::BAR_TRACK, barHeight / 2);
    GameObject& fillArea = GameObject::Create("FillArea", &track);
    fillArea.Rect().Stretch(inset);
    // Grows from the left; its width is the filled share of the chapter, its height the track's.
    GameObject& fill = GameObject::Create("ChapterProgressBar", &fillArea);
    engine::RectTransform& fillRect = fill.Rect();
    fillRect.anchorMin = {0, 0};
    fillRect.anchorMax = {0, 1};
    fillRect.pivot = {0, 0.5f};
    fillRect.anchoredPosition = {0, 0};
    fillRect.sizeDelta = {0, 0};
    Theme::AddImage(fill, Theme::BAR_FILL, Image::Shape::RoundedRectangle, (barHeight - 2 * inset) / 2);
    p_screen.chapterProgressBar = &fillRect;
    for (int i = 1; i < 5; ++i) {
        const float x = -barWidth / 2 + static_cast<float>(i) * ResultScreen::BAR_SEGMENT_WIDTH;
        Shape(fillArea, "Divider" + std::to_string(i), {x, 0}, {6, barHeight - 2 * inset}, Theme::BACKGROUND,
              Image::Shape::Rectangle, 0, 0.55f);
    }
    p_screen.chapterProgressLabel = &Theme::PlacedLabel(
        track, "ChapterProgressLabel", "0/5", Theme::CAPTION_SIZE + 6, CENTRE, {0, 0}, {300, barHeight});

    BuildGift(p_screen, bar);
    BuildReward(p_screen, bar);
}

void BuildButtons(ResultScreen& p_screen, GameObject& p_column) {
    const Vec2 size{Theme::WIDE_BUTTON_WIDTH, Theme::BUTTON_HEIGHT};
    GameObject& slot = Group(p_column, "ButtonsSlot", {1080, BUTTONS_HEIGHT});

    GameObject& levelGroup = Group(slot, "LevelGroup", size);
    p_screen.levelGroupRectTransform = &levelGroup.Rect();
    p_screen.levelUpAttractorVFX = &ParticlesManagerBuilder::BuildEffect(
        levelGroup, "LevelUpAttractor", engine::ParticleSettings::Attractor(), CENTRE);
    auto level =
        Theme::Button(levelGroup, "LevelButton", "LEVEL 1", CENTRE, {0, 0}, size, Theme::BUTTON_PRIMARY);
    level.button->AddListener([&p_screen] { p_screen.LevelButton(); });
    p_screen.levelButtonLabel = level.label;
    p_screen.levelUpSparksVFX = &ParticlesManagerBuilder::BuildEffect(
        levelGroup, "LevelUpSparks", engine::ParticleSettings::Sparks(), CENTRE);

    // In the same place: a chapter's last level shows this one instead.
    GameObject& claimGroup = Group(slot, "ClaimRewardGroup", size);
    p_screen.claimRewardGroupRectTransform = &claimGroup.Rect();
    auto claim = Theme::Button(claimGroup, "ClaimChapterRewardButton", "CLAIM", CENTRE, {0, 0}, size,
                               Theme::BUTTON_PRIMARY);
    claim.button->AddListener([&p_screen] { p_screen.ClaimChapterRewardButton(); });
}

void BuildAdOffer(ResultScreen& p_screen, GameObject& p_column) {
    const Vec2 size{AD_BUTTON_WIDTH, AD_BUTTON_HEIGHT};
    GameObject& group = Group(p_column, "ClaimAdGroup", size);
    p_screen.claimAdGroupRectTransform = &group.Rect();

    // No tap lock: the button stays off after a tap until the screen or a loaded ad turns
    // it on again, and a lock would turn it back on after half a second.
    auto offer = Theme::Button(group, "ClaimAdRewardButton", "", CENTRE, {0, 0}, size, Theme::BUTTON_REWARD,
                               MultiTargetButtonConfigs::E_ButtonEffects::Pressed, E_AudioClipType::Click, 0);
    offer.button->AddListener([&p_screen] { p_screen.ClaimAdRewardButton(); });
    p_screen.claimAdButton = offer.button;
    auto* configs = offer.object->GetComponent<MultiTargetButtonConfigs>();

    configs->targetTextList.push_back(&Theme::PlacedLabel(*offer.object, "ClaimAdRewardLabel", "+125",
                                                          Theme::BUTTON_TEXT_SIZE + 6, CENTRE, {-70, 0},
                                                          {220, 110}));
    GameObject& coin = Theme::Coin(*offer.object, "AdRewardCoin", CENTRE, {78, 0}, 84);
    p_screen.adRewardCoinsInitialPos = &coin.Rect();

    // The "AD" tag at the button's right end; the loader takes its place while no rewarded
    // ad is loaded.
    const engine::RectTransform& badge = Theme::AdBadge(*offer.object).Rect();
    // Three dots on a dark pill.
    GameObject& loader = GameObject::Create("ClaimAdLoader", offer.object);
    loader.Rect().Place(badge.anchorMin, badge.anchoredPosition, badge.sizeDelta);
    Theme::AddImage(loader, Theme::SURFACE, Image::Shape::RoundedRectangle, 16);
    for (int i = 0; i < 3; ++i) {
        Shape(loader, "Dot" + std::to_string(i), {static_cast<float>(i - 1) * 22, 0}, {14, 14}, Theme::TEXT,
              Image::Shape::Circle);
    }
    p_screen.claimAdLoaderObject = &loader;
}

// Top left, opposite the coins: the record, sharing, the word's meaning and the look back,
// their captions in one size, each button as wide as its caption needs.
void BuildTools(ResultScreen& p_screen, GameObject& p_content) {
    constexpr float HEIGHT = 96;
    constexpr float GAP = 10;
    struct Tool {
        const char* name;
        const char* caption;
        float width;
        std::function<void()> action;
    };
    const Tool list[] = {
        {"StatisticsButton", "STATS", 132, [] { StatisticsScreen::Open(); }},
        {ShareButton::OBJECT_NAME, "SHARE", 136, [] { ShareButton::Share(); }},
        {MeaningScreen::BUTTON_NAME, "MEANING", 176, [] { MeaningScreen::Open(); }},
        {AnalysisScreen::BUTTON_NAME, "LOOK BACK", 208, [] { AnalysisScreen::Open(); }},
    };
    float width = -GAP;
    for (const Tool& tool : list) {
        width += tool.width + GAP;
    }
    GameObject& tools = GameObject::Create("ResultTools", &p_content);
    tools.Rect().Place({0, 1}, {40 + width / 2, -100}, {width, HEIGHT});
    p_screen.toolsRectTransform = &tools.Rect();
    float left = -width / 2;
    for (const Tool& tool : list) {
        const Theme::ThemedButton button = Theme::Button(
            tools, tool.name, tool.caption, CENTRE, {left + tool.width / 2, 0}, {tool.width, HEIGHT},
            Theme::BUTTON_NEUTRAL, MultiTargetButtonConfigs::E_ButtonEffects::Pressed, E_AudioClipType::Click,
            0.5f, TOOL_TEXT_SIZE);
        button.button->AddListener(tool.action);
        left += tool.width + GAP;
    }
}

// NOTE: beside the content rather than in it, so that the counter starts with the scene and
// follows every coin change from then on. Inside the content it would start only at the
// screen's first opening, already showing the chapter's coins that are about to fly in.
// It is hidden and shown with the screen's canvas all the same.
void BuildCoinsCounter(ResultScreen& p_screen, GameObject& p_root) {
    CoinsGroupManager& counter = BuildCoinsGroup(p_root, {1, 1}, Theme::COINS_FROM_TOP_RIGHT);
    p_screen.flyingCoinsTargetPos = &counter.gameObject().Child("Coin")->Rect();
}
} // namespace

ResultScreen& BuildResultScreen(GameObject& p_parent) {
    ResultScreen& screen = ScreenBuilder::Create<ResultScreen>(E_ScreenName::Result, &p_parent);
    screen.bounceCurve = BounceCurve();
    GameObject& content = *screen.screenObject;

    Theme::Background(content);

    // The column is laid out for the whole reference canvas and spreads over a taller one;
    // where a notch or a home bar leaves less room, it is drawn smaller instead of running
    // under the banner.
    GameObject& column = GameObject::Create("Column", &content);
    const engine::Vec2 reference = engine::CanvasScaler::REFERENCE;
    column.Rect().Place(CENTRE, {0, 0}, reference);
    column.AddComponent<ScaleToFit>().minHeight = reference.y;
    auto& verticalLayout = column.AddComponent<engine::VerticalLayoutGroup>();
    verticalLayout.paddingTop = TOP_PADDING;
    verticalLayout.paddingBottom = BOTTOM_PADDING;
    verticalLayout.distribute = true;
    verticalLayout.enabled = false;
    screen.verticalLayout = &verticalLayout;
    BuildTitle(screen, column);
    BuildSun(screen, column);
    BuildProgress(screen, column);
    BuildButtons(screen, column);
    BuildAdOffer(screen, column);
    // The column only arranges while the screen is on; place the groups now as well.
    verticalLayout.Arrange();

    BuildTools(screen, content);
    screen.confettiManager = &ParticlesManagerBuilder::BuildConfetti(content);
    // Last, so the coins fly over everything else.
    screen.flyingCoins = &FlyingItemsBuilder::Build(content);
    BuildCoinsCounter(screen, screen.gameObject());
    return screen;
}

} // namespace Tessory::Managers
