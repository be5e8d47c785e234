#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/GameAnalysis.h"
#include "platform/scene/Singleton.h"
#include "platform/scene/Task.h"
#include "platform/scene/TaskHandle.h"
#include "screens/ScreenBase.h"

namespace engine {
class GameObject;
class Text;
} // namespace engine

namespace Tessory::Managers {

class AnalysisJob;

// A look back at the last finished game: each row's guess in its colours, the level words
// still possible before and after it, and the best guess at that point. The search runs on
// a worker while the pop-up shows its progress; its rows are kept for the same game. While
// a lost level waits for its reveal, the word, its meaning and the best guesses stay hidden.
class AnalysisScreen : public ScreenBase, public engine::Singleton<AnalysisScreen> {
public:
    static constexpr const char* BUTTON_NAME = "AnalysisButton";
    static constexpr float POLL_SECONDS = 0.1f;

    struct RowView {
        engine::GameObject* object = nullptr;
        engine::GameObject* tiles = nullptr;
        engine::Text* countsLabel = nullptr;
        engine::Text* bestLabel = nullptr;
    };

    static void Open();

    engine::GameObject* wordTiles = nullptr;
    engine::Text* definitionLabel = nullptr;
    engine::Text* progressLabel = nullptr;
    std::array<RowView, 6> rowViews{};

    void ShowScreen(bool p_Open) override;
    void CloseButton();

    // The rows of the game on screen, once searched (empty before).
    const std::vector<GameAnalysis::Row>& Rows() const { return _rows; }
    bool IsSearching() const;

protected:
    void Awake() override;

private:
    void OnDestroy() override;
    void UpdateScreenData();
    void ShowRows();
    engine::Task C_WaitForAnalysis();
    std::shared_ptr<const GameAnalysis> SharedAnalysis();

    std::shared_ptr<const GameAnalysis> _analysis;
    std::unique_ptr<AnalysisJob> _job;
    // Which game _rows (or the running job) belongs to.
    std::string _gameKey;
    std::vector<GameAnalysis::Row> _rows;
    bool _canShowWord = true;
    engine::TaskHandle _waitHandle;
};

AnalysisScreen& BuildAnalysisScreen(engine::GameObject& p_parent);

// Paints a row of five tiles built by ScreenTheme::Tiles in the player's palette: p_states
// has one code a letter ('C' right place, 'I' elsewhere, 'N' not in the word, else empty).
void PaintTiles(engine::GameObject* p_tiles, const std::string& p_letters, const std::string& p_states);

} // namespace Tessory::Managers
