#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/BoardSize.h"
#include "core/BoardStatus.h"
#include "core/HintStatus.h"
#include "storage/IDataContainer.h"
#include "storage/ISaveFile.h"

namespace Tessory::Data {

// The unfinished level: its word, the hint flags and the rows begun. The board and this
// record share the status and hint objects after a save or a restore, so later moves change
// the record in memory too (the file only at the next write).
class SavedGameSO : public IDataContainer, public ISaveFile {
public:
    static constexpr int HINT_ENTRIES = Managers::BoardSize::WORD_LENGTH;
    static constexpr int MAX_ROW_COUNT = Managers::BoardSize::ROWS;
    static constexpr int ROW_LENGTH = Managers::BoardSize::WORD_LENGTH;

    SavedGameSO();

    std::string levelWord;
    std::shared_ptr<std::vector<Managers::HintStatus>> hintStatus;
    std::shared_ptr<Managers::BoardStatus> boardStatus;
    // Six full rows read the same whether the sixth was judged or only typed, so a board of
    // six rows also says which: true when its sixth row was judged wrong and the level waits
    // for try again or the reveal. Empty for fewer rows, and in files of earlier versions.
    std::optional<bool> isLost;

    // A saved board with at least one row; a cleared record is no saved game.
    bool Exists() const;

    // Takes the values as the record's own and writes the file.
    void SaveBoardData(std::shared_ptr<Managers::BoardStatus> p_BoardStatus, std::string p_LevelWord,
                       std::shared_ptr<std::vector<Managers::HintStatus>> p_HintStatus,
                       bool p_isLost = false);
    // Clears the rows and writes the file; the word and hint flags stay in it.
    void DeleteSavedGame();
    // Defaults, nothing written.
    void ResetData() override;

    void SaveData() override;
    void LoadData() override;
    void DeleteData() override;

    // The file's JSON: the fields in declaration order; "isLost" only with six rows.
    std::string TypeName() const override { return "SavedGameSO"; }
    nlohmann::ordered_json WriteJson() const override;
    // Replaces the fields present in p_json and keeps the others. Throws engine::JsonError
    // naming the first field of the wrong shape, leaving the record unchanged.
    void ReadJson(const nlohmann::ordered_json& p_json) override;
    std::string WriteJsonText() const;
    void ReadJsonText(std::string_view p_text);

    // The limits every existing record keeps: one to six rows, at most five letters a row
    // and five in every row but the last, five hint entries, a level word of five letters A
    // to Z, letters whose name and code agree, and six full rows on a lost board. Empty
    // when they hold, else what broke.
    std::string LimitsProblem() const;
    // A saved board (Exists) outside those limits; a cleared record has none.
    std::string ContentProblem() const override;
};

} // namespace Tessory::Data
