/*
 * Builds the statistics pop-up and fills it from StatisticsData. BuildStatisticsScreen() creates
 * the labels and bars once, with zeros and the shortest bars, and stores pointers to them in the
 * screen. ShowScreen(true) then calls UpdateScreenData(), which rewrites texts, bar lengths and
 * colours, so a game finished while the pop-up is open does not show until the next update. The
 * three bar arrays run in parallel: index i stands for a win in row i + 1.
 */
#include "screens/StatisticsScreen.h"

#include <algorithm>
#include <string>

#include "assets/DataManager.h"
#include "core/StatisticsData.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/AnalysisScreen.h"
#include "screens/BoardPalette.h"
#include "screens/MultiTargetButton.h"
#include "screens/ScreenTheme.h"
#include "screens/ScreensManager.h"
#include "screens/ShareButton.h"

namespace Tessory::Managers {

using engine::GameObject;
using engine::Vec2;
using Theme = ScreenTheme;

void StatisticsScreen::Awake() {
    // This override replaces the base's Awake(), so the base's part runs only because it is called
    // here.
    ScreenBase::Awake();
    ClaimInstance(this);
}

void StatisticsScreen::OnDestroy() {
    ReleaseInstance();
}

void StatisticsScreen::Open() {
    if (ScreensManager* screens = ScreensManager::Instance()) {
        screens->ShowScreen(E_ScreenName::Statistics);
    }
}

void StatisticsScreen::ShowScreen(bool p_Open) {
    ScreenBase::ShowScreen(p_Open);
    if (p_Open) {
        UpdateScreenData();
    }
}

void StatisticsScreen::UpdateScreenData() {
    const Data::StatisticsData& stats = Data::DataManager::StatisticsData();
    // A null label is skipped, so the screen can be updated with only some of its parts set.
    auto set = [](engine::Text* p_label, int p_value) {
        if (p_label != nullptr) {
            p_label->text = std::to_string(p_value);
        }
    };
    set(playedLabel, stats.GamesPlayed());
    set(winPercentLabel, stats.WinPercent());
    set(currentStreakLabel, stats.CurrentStreak());
    set(bestStreakLabel, stats.BestStreak());

    const std::vector<int>& counts = stats.GuessDistribution();
    // The longest bar stands for the highest count, not for all games. The floor of 1 avoids a
    // division by zero while every count is 0. The result of max_element is dereferenced, so the
    // distribution must have at least one entry.
    const int most = std::max(1, *std::max_element(counts.begin(), counts.end()));
    const Data::FinishedGame& last = stats.LastGame();
    for (std::size_t i = 0; i < barRects.size() && i < counts.size(); ++i) {
        const float share = static_cast<float>(counts[i]) / static_cast<float>(most);
        if (barRects[i] != nullptr) {
            // With a highest count of 4, the counts 0, 1, 2 and 4 give lengths of 70, 150, 300 and
            // 600; the minimum takes over for small shares.
            barRects[i]->sizeDelta.x = std::max(BAR_MIN_WIDTH, share * BAR_FULL_WIDTH);
            // The position is the bar's centre, measured from the track's left edge. Half the
            // length keeps the left end in place, so the bar grows to the right only: 300 long
            // sits at 150.
            barRects[i]->anchoredPosition.x = barRects[i]->sizeDelta.x / 2;
        }
        // winRow counts from 1, so a win in row 3 marks index 2. After a lost game no bar is
        // marked, and the colour set below also takes the mark off an earlier one.
        const bool isLast = last.IsWon() && last.winRow == static_cast<int>(i) + 1;
        if (barImages[i] != nullptr) {
            barImages[i]->color = Theme::Of(isLast ? BoardPalette::Current().correct : Theme::RESULT_ABSENT);
        }
        set(barLabels[i], counts[i]);
    }
    if (emptyNoteObject != nullptr) {
        emptyNoteObject->SetActive(stats.GamesPlayed() == 0);
    }
}

void StatisticsScreen::CloseButton() {
    if (ScreensManager* screens = ScreensManager::Instance()) {
        screens->CloseCurrentScreen();
    }
}

void StatisticsScreen::ShareButton() {
    // Before :: the compiler looks up only namespaces, types and templates, so this names the
    // class ShareButton although the method around it has the same name.
    ShareButton::Share();
}

void StatisticsScreen::AnalysisButton() {
    AnalysisScreen::Open();
}

StatisticsScreen& BuildStatisticsScreen(GameObject& p_parent) {
    constexpr Vec2 TOP{0.5f, 1};
    constexpr Vec2 TOP_LEFT{0, 1};
    constexpr Vec2 TOP_RIGHT{1, 1};
    constexpr Vec2 BOTTOM{0.5f, 0};
    constexpr Vec2 LEFT{0, 0.5f};
    StatisticsScreen& screen = Theme::Popup<StatisticsScreen>(E_ScreenName::Statistics, p_parent);
    GameObject& card = Theme::Card(*screen.screenObject, "Card", {960, 1260}, 40);
    Theme::PlacedLabel(card, "Title", "STATISTICS", Theme::HEADING_SIZE, TOP, {0, -100}, {700, 100});
    const Theme::ThemedButton close = Theme::Button(card, "CloseButton", "\u2715", TOP_RIGHT, {-90, -90},
                                                    {100, 100}, Theme::BUTTON_NEUTRAL);
    close.button->AddListener([&screen] { screen.CloseButton(); });

    // The four figures in a row, each over its caption.
    const char* captions[] = {"PLAYED", "WIN %", "STREAK", "BEST"};
    const char* names[] = {"PlayedLabel", "WinPercentLabel", "CurrentStreakLabel", "BestStreakLabel"};
    // Addresses of the screen's own fields, so that one loop can fill them. The three arrays are
    // matched by index and must keep the same order.
    engine::Text** labels[] = {&screen.playedLabel, &screen.winPercentLabel, &screen.currentStreakLabel,
                               &screen.bestStreakLabel};
    for (int i = 0; i < 4; ++i) {
        // Subtracting 1.5 centres the four columns: -322.5, -107.5, 107.5 and 322.5. At 215 apart,
        // labels 200 wide keep a gap of 15.
        const float x = (static_cast<float>(i) - 1.5f) * 215;
        *labels[i] = &Theme::PlacedLabel(card, names[i], "0", Theme::FIGURE_SIZE, TOP, {x, -240}, {200, 100});
        Theme::PlacedLabel(card, std::string(names[i]) + "Caption", captions[i], Theme::CAPTION_SIZE * 0.8f,
                           TOP, {x, -310}, {200, 50}, Theme::TEXT_MUTED);
    }

    Theme::PlacedLabel(card, "DistributionTitle", "GUESS DISTRIBUTION", Theme::BODY_SIZE * 0.8f, TOP,
                       {0, -410}, {800, 60});
    // Six rows, as many as the screen's bar arrays have slots; a further row needs larger arrays
    // too.
    for (int i = 0; i < 6; ++i) {
        const float y = -500 - static_cast<float>(i) * 95;
        const std::string row = std::to_string(i + 1);
        Theme::PlacedLabel(card, "Row" + row, row, Theme::BODY_SIZE, TOP_LEFT, {110, y}, {60, 80});
        GameObject& track = GameObject::Create("Bar" + row, &card);
        // The track gives the bar a left edge to hang from. Its centre at 170 + 300 puts that edge
        // at 170, clear of the row number, which ends at 140.
        track.Rect().Place(TOP_LEFT, {170 + StatisticsScreen::BAR_FULL_WIDTH / 2, y},
                           {StatisticsScreen::BAR_FULL_WIDTH, 76});
        // Laid out just as UpdateScreenData() does for a count of 0.
        GameObject& bar = Theme::Panel(track, "Fill", LEFT, {StatisticsScreen::BAR_MIN_WIDTH / 2, 0},
                                       {StatisticsScreen::BAR_MIN_WIDTH, 76}, Theme::RESULT_ABSENT, 10);
        screen.barRects[static_cast<std::size_t>(i)] = &bar.Rect();
        screen.barImages[static_cast<std::size_t>(i)] = bar.GetComponent<engine::Image>();
        // A child of the fill, anchored to its right end, so the count moves along as the bar
        // changes length. It takes up the last 60 units, which fit within the shortest bar's 70.
        screen.barLabels[static_cast<std::size_t>(i)] =
            &Theme::PlacedLabel(bar, "Count", "0", Theme::BODY_SIZE * 0.85f, {1, 0.5f}, {-30, 0}, {60, 70},
                                Theme::TEXT, engine::TextAlignment::MiddleRight);
    }
    GameObject& empty = GameObject::Create("EmptyNote", &card);
    empty.Rect().Place(TOP, {0, -1030}, {800, 60});
    Theme::Label(empty, "Label", "Finish a level to see your record.", Theme::CAPTION_SIZE,
                 Theme::TEXT_MUTED);
    screen.emptyNoteObject = &empty;

    // At 380 wide and centred 205 to either side of the middle, the two buttons keep a gap of 30.
    const Vec2 size{380, Theme::BUTTON_HEIGHT * 0.8f};
    const Theme::ThemedButton share = Theme::Button(
        card, ShareButton::OBJECT_NAME, "SHARE", BOTTOM, {-205, 110}, size, Theme::BUTTON_PRIMARY,
        MultiTargetButtonConfigs::E_ButtonEffects::Pressed, E_AudioClipType::Click, 0.5f, Theme::BODY_SIZE);
    share.button->AddListener([&screen] { screen.ShareButton(); });
    const Theme::ThemedButton analysis = Theme::Button(
        card, AnalysisScreen::BUTTON_NAME, "LOOK BACK", BOTTOM, {205, 110}, size, Theme::BUTTON_NEUTRAL,
        MultiTargetButtonConfigs::E_ButtonEffects::Pressed, E_AudioClipType::Click, 0.5f, Theme::BODY_SIZE);
    analysis.button->AddListener([&screen] { screen.AnalysisButton(); });
    return screen;
}

} // namespace Tessory::Managers
