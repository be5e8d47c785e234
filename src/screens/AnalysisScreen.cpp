/*
 * Looks back at the last finished game: repaints its tiles on each opening, then shows rows
 * already searched or hands the guesses to an AnalysisJob. A coroutine polls that job, writes its
 * progress, takes the result and has the row labels filled. _gameKey ties the job and the kept
 * rows to one game, while _canShowWord is worked out again at each opening and decides how much
 * may be told. BuildAnalysisScreen creates the widgets and sets the pointers that the other
 * methods write through.
 */
#include "screens/AnalysisScreen.h"

#include <spdlog/spdlog.h>

#include <cmath>

#include "assets/DataManager.h"
#include "core/AnalysisJob.h"
#include "core/GameplayData.h"
#include "core/LevelsDatabaseSO.h"
#include "core/StatisticsData.h"
#include "core/WordDefinitions.h"
#include "core/WordsDictionarySO.h"
#include "platform/io/Paths.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/BoardPalette.h"
#include "screens/MultiTargetButton.h"
#include "screens/Notation.h"
#include "screens/ScreenTheme.h"
#include "screens/ScreensManager.h"

namespace Tessory::Managers {

using engine::GameObject;
using engine::Vec2;
using Theme = ScreenTheme;

namespace {
constexpr std::size_t DEFINITION_WIDTH = 40;

// Exactly 1 takes the singular, so a count of 0 reads as "words".
std::string WordsLeft(int p_count) {
    return Notation::SpacedNumber(p_count) + (p_count == 1 ? " word" : " words");
}

// Joins level, word and guesses, for example 12:CRANE:SLATE:CRANE. The outcome is left out, so a
// change of outcome alone starts no new search; what may be shown is decided separately in
// _canShowWord.
std::string GameKey(const Data::FinishedGame& p_game) {
    std::string key = std::to_string(p_game.level) + ":" + p_game.levelWord;
    for (const Data::FinishedRow& row : p_game.rows) {
        key += ":" + row.letters;
    }
    return key;
}

void SetText(engine::Text* p_label, const std::string& p_text) {
    if (p_label != nullptr) {
        p_label->text = p_text;
    }
}
} // namespace

void PaintTiles(GameObject* p_tiles, const std::string& p_letters, const std::string& p_states) {
    if (p_tiles == nullptr) {
        return;
    }
    const BoardPalette& palette = BoardPalette::Current();
    for (std::size_t i = 0; i < 5; ++i) {
        GameObject* tile = p_tiles->Child("Tile" + std::to_string(i));
        if (tile == nullptr) {
            continue;
        }
        const char code = i < p_states.size() ? p_states[i] : ' ';
        const E_LetterState state = code == 'C'   ? E_LetterState::CorrectSpot
                                    : code == 'I' ? E_LetterState::IncorrectSpot
                                    : code == 'N' ? E_LetterState::NotInWord
                                                  : E_LetterState::Base;
        if (auto* image = tile->GetComponent<engine::Image>()) {
            image->color =
                Theme::Of(state == E_LetterState::Base ? Theme::SURFACE_RAISED : palette.Fill(state));
        }
        if (GameObject* letter = tile->Child("Letter")) {
            if (auto* text = letter->GetComponent<engine::Text>()) {
                text->text = i < p_letters.size() ? std::string(1, p_letters[i]) : std::string();
                text->color = Theme::Of(state == E_LetterState::Base ? Theme::TEXT : palette.Letter(state));
            }
        }
    }
}

void AnalysisScreen::Awake() {
    ScreenBase::Awake();
    ClaimInstance(this);
}

void AnalysisScreen::OnDestroy() {
    // The wait is killed before the job goes, because its coroutine reads _job through this
    // object.
    _waitHandle.Kill();
    _job.reset();
    ReleaseInstance();
}

void AnalysisScreen::Open() {
    if (ScreensManager* screens = ScreensManager::Instance()) {
        screens->ShowScreen(E_ScreenName::Analysis);
    }
}

// Closing neither cancels the job nor drops the rows here, so the next opening for the same game
// can pick up either one.
void AnalysisScreen::ShowScreen(bool p_Open) {
    ScreenBase::ShowScreen(p_Open);
    if (p_Open) {
        UpdateScreenData();
    }
}

void AnalysisScreen::CloseButton() {
    if (ScreensManager* screens = ScreensManager::Instance()) {
        screens->CloseCurrentScreen();
    }
}

// Stays true until C_WaitForAnalysis has collected the result, which can be one poll after the
// worker is done.
bool AnalysisScreen::IsSearching() const {
    return _job != nullptr;
}

std::shared_ptr<const GameAnalysis> AnalysisScreen::SharedAnalysis() {
    // Built at the first look back and kept with the screen: the lists do not change while
    // the scene runs, and the first row's search is cached inside.
    if (!_analysis) {
        _analysis =
            std::make_shared<const GameAnalysis>(Data::DataManager::LevelsDatabase().levelsList,
                                                 Data::DataManager::WordsDictionary().WordsDatabase());
        // Read before the pointer is returned, so the first job already starts with the stored
        // first row.
        _analysis->ReadFirstRow(engine::Paths::StreamingAssetsPath() / GameAnalysis::FIRST_ROW_FILE);
    }
    return _analysis;
}

// Paints what the record alone can tell, then settles the search: reuse the rows, rejoin a running
// job, report that there is nothing to search, or start a new job. _canShowWord has to be set
// first because ShowRows reads it.
void AnalysisScreen::UpdateScreenData() {
    const Data::FinishedGame& game = Data::DataManager::StatisticsData().LastGame();
    // A lost level that is still to be played (tried again or revealed) keeps its word.
    _canShowWord = !(game.outcome == Data::E_GameOutcome::Lost &&
                     game.level == Data::DataManager::GameplayData().CurrentLevel());
    if (_canShowWord) {
        PaintTiles(wordTiles, game.levelWord, "CCCCC");
        SetText(definitionLabel,
                Data::WordDefinitions::Wrap(Data::DataManager::Definitions().Describe(game.levelWord),
                                            DEFINITION_WIDTH));
    } else {
        PaintTiles(wordTiles, "?????", "");
        SetText(definitionLabel, "The word and the best guesses show once it is revealed.");
    }
    for (std::size_t i = 0; i < rowViews.size(); ++i) {
        const bool played = i < game.rows.size();
        if (rowViews[i].object != nullptr) {
            rowViews[i].object->SetActive(played);
        }
        if (played) {
            PaintTiles(rowViews[i].tiles, game.rows[i].letters, game.rows[i].states);
            // The counts of the previous game would otherwise stand beside the new guesses until
            // the search ends.
            SetText(rowViews[i].countsLabel, "");
            SetText(rowViews[i].bestLabel, "");
        }
    }

    const std::string key = GameKey(game);
    // The key alone is not enough: a game without rows also leaves its key behind, with neither a
    // job nor results, and has to reach the messages below again.
    if (key == _gameKey && (_job != nullptr || !_rows.empty())) {
        // The same game: its rows are known, or on their way.
        if (_job == nullptr) {
            ShowRows();
        } else {
            // A wait that is still polling is kept; a new one starts only if none is running. Two
            // waits would compete for the one result.
            _waitHandle.Start(engine::StartRule::KeepRunning, &gameObject(),
                              [this] { return C_WaitForAnalysis(); });
        }
        return;
    }
    _gameKey = key;
    _rows.clear();
    // A wait left over from the old job finds _job null at its next poll and returns without
    // touching the labels.
    _job.reset();
    if (game.IsEmpty() || game.rows.empty()) {
        SetText(progressLabel,
                game.IsEmpty() ? "Finish a level to look back at it." : "No rows were played.");
        return;
    }
    std::vector<std::string> guesses;
    for (const Data::FinishedRow& row : game.rows) {
        guesses.push_back(row.letters);
    }
    _job = std::make_unique<AnalysisJob>(SharedAnalysis(), game.levelWord, std::move(guesses));
    SetText(progressLabel, "Searching\u2026 0%");
    // Any earlier wait is replaced, so just one coroutine polls the new job.
    _waitHandle.Start(engine::StartRule::KillRunning, &gameObject(), [this] { return C_WaitForAnalysis(); });
}

// Runs beside the worker and touches the labels between polls. _job is tested again after each
// pause, since UpdateScreenData may have dropped or replaced it meanwhile.
engine::Task AnalysisScreen::C_WaitForAnalysis() {
    while (_job != nullptr && !_job->IsDone()) {
        // Rounded down, so a fraction of 0.427 reads 42% and 100% does not appear before the
        // fraction reaches 1.
        SetText(progressLabel, "Searching\u2026 " +
                                   std::to_string(static_cast<int>(std::floor(_job->Fraction() * 100))) +
                                   "%");
        co_await engine::WaitForSeconds{POLL_SECONDS};
    }
    if (_job == nullptr) {
        co_return;
    }
    // An empty result means failure. The error text is read while the job still exists, and the
    // key is cleared so the next opening searches again instead of treating this game as known.
    if (auto rows = _job->TakeResult()) {
        _rows = std::move(*rows);
    } else {
        spdlog::error("[AnalysisScreen] The look back failed: {}", _job->Error());
        _gameKey.clear();
    }
    _job.reset();
    ShowRows();
}

void AnalysisScreen::ShowRows() {
    // By now empty _rows can only mean a failed search, since games without rows never start a
    // job.
    SetText(progressLabel, _rows.empty() ? "The look back is not available." : "");
    for (std::size_t i = 0; i < rowViews.size() && i < _rows.size(); ++i) {
        const GameAnalysis::Row& row = _rows[i];
        SetText(rowViews[i].countsLabel,
                WordsLeft(row.possibleBefore) + " \u2192 " + WordsLeft(row.possibleAfter));
        std::string best;
        // With one word possible there is no choice to rate, so no average is given. The word
        // itself is named only when it may be shown, because here it would be the answer.
        if (row.possibleBefore == 1) {
            best = _canShowWord ? "Only " + row.bestGuess + " was left" : "Only one word was left";
        } else if (_canShowWord && !row.bestGuess.empty()) {
            // One decimal is kept: an expected 12.34 reads "12.3 left on average".
            char average[32];
            std::snprintf(average, sizeof average, "%.1f", row.bestExpected);
            best = "Best: " + row.bestGuess + " (" + average + " left on average)";
        }
        // Written even when empty, so a row without advice to show has a blank label.
        SetText(rowViews[i].bestLabel, best);
    }
}

// Creates the card and its widgets under p_parent and stores plain pointers to them in the screen.
// The texts and tile colours given here are placeholders until the first opening repaints them.
AnalysisScreen& BuildAnalysisScreen(GameObject& p_parent) {
    constexpr Vec2 TOP{0.5f, 1};
    constexpr Vec2 TOP_LEFT{0, 1};
    constexpr Vec2 TOP_RIGHT{1, 1};
    AnalysisScreen& screen = Theme::Popup<AnalysisScreen>(E_ScreenName::Analysis, p_parent);
    GameObject& card = Theme::Card(*screen.screenObject, "Card", {1000, 1560}, 40);
    Theme::PlacedLabel(card, "Title", "LOOK BACK", Theme::HEADING_SIZE, TOP, {0, -90}, {700, 100});
    const Theme::ThemedButton close = Theme::Button(card, "CloseButton", "\u2715", TOP_RIGHT, {-90, -90},
                                                    {100, 100}, Theme::BUTTON_NEUTRAL);
    close.button->AddListener([&screen] { screen.CloseButton(); });

    screen.wordTiles = &Theme::Tiles(card, "Word", "?????", "NNNNN", TOP, {0, -210}, 96, 10);
    screen.definitionLabel = &Theme::PlacedLabel(card, "DefinitionLabel", "", Theme::CAPTION_SIZE * 0.9f, TOP,
                                                 {0, -325}, {900, 100}, Theme::TEXT_MUTED);
    screen.progressLabel =
        &Theme::PlacedLabel(card, "ProgressLabel", "", Theme::CAPTION_SIZE, TOP, {0, -410}, {900, 60});

    for (std::size_t i = 0; i < screen.rowViews.size(); ++i) {
        AnalysisScreen::RowView& view = screen.rowViews[i];
        GameObject& row = GameObject::Create("Row" + std::to_string(i + 1), &card);
        // Rows sit 165 apart and are 150 high, which leaves 15 between them: the first at -540,
        // the sixth at -540 - 5 * 165 = -1365, within the card's 1560.
        row.Rect().Place(TOP, {0, -540 - static_cast<float>(i) * 165}, {920, 150});
        view.object = &row;
        view.tiles = &Theme::Tiles(row, "Guess", "?????", "NNNNN", TOP_LEFT, {200, -45}, 62, 8);
        view.countsLabel =
            &Theme::PlacedLabel(row, "CountsLabel", "", Theme::CAPTION_SIZE, TOP_LEFT, {660, -45}, {500, 60},
                                Theme::TEXT, engine::TextAlignment::MiddleLeft);
        view.bestLabel =
            &Theme::PlacedLabel(row, "BestLabel", "", Theme::CAPTION_SIZE * 0.85f, TOP_LEFT, {470, -112},
                                {880, 52}, Theme::TEXT_MUTED, engine::TextAlignment::MiddleLeft);
    }
    return screen;
}

} // namespace Tessory::Managers
