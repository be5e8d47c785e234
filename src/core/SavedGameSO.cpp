/*
 * Turns the unfinished level into JSON and back, and checks that a loaded record could be a real
 * board. The helpers in the unnamed namespace check the shape of each field and throw through
 * Fail; ReadJson assigns their results once all are read. Counts, full rows and matching letter
 * names are left to LimitsProblem, which ContentProblem calls for boards that exist. The save,
 * load and delete methods hand the record itself to SaveFiles.
 */
#include "core/SavedGameSO.h"

#include <optional>

#include <fmt/format.h>

#include "core/WordListFile.h"
#include "platform/io/JsonText.h"
#include "storage/SaveFiles.h"

namespace Tessory::Data {

using Managers::BoardStatus;
using Managers::E_KeyCode;
using Managers::HintStatus;
using Managers::RowStatus;
using Managers::WordLetterData;
using json = nlohmann::ordered_json;

namespace {

[[noreturn]] void Fail(const std::string& p_what) {
    throw engine::JsonError("SavedGameSO::ReadJson(): " + p_what);
}

// Null when the key is missing, else a pointer into p_object that lives no longer than the JSON. A
// key holding JSON null still gives a pointer and then fails the caller's type check.
const json* Field(const json& p_object, const char* p_key) {
    const auto it = p_object.find(p_key);
    return it == p_object.end() ? nullptr : &*it;
}

const json& ExpectObject(const json& p_value, const std::string& p_where) {
    if (!p_value.is_object()) {
        Fail(p_where + " is not an object");
    }
    return p_value;
}

const json& ExpectArray(const json& p_value, const std::string& p_where) {
    if (!p_value.is_array()) {
        Fail(p_where + " is not an array");
    }
    return p_value;
}

// A missing field keeps the default of WordLetterData. Whether name and code agree is tested in
// LimitsProblem, not here.
WordLetterData ReadLetter(const json& p_value, const std::string& p_where) {
    ExpectObject(p_value, p_where);
    WordLetterData letter;
    if (const json* s = Field(p_value, "letterString")) {
        if (!s->is_string()) {
            Fail(p_where + ".letterString is not a string");
        }
        letter.letterString = s->get<std::string>();
    }
    if (const json* c = Field(p_value, "letterCode")) {
        if (!c->is_number_integer()) {
            Fail(p_where + ".letterCode is not an integer");
        }
        // Read as long long so that a number too big for an int fails the range test instead of
        // being narrowed into a key code.
        const auto value = c->get<long long>();
        if (value < 0 || value > static_cast<long long>(E_KeyCode::Backspace)) {
            Fail(fmt::format("{}.letterCode {} is not a key code", p_where, value));
        }
        letter.letterCode = static_cast<E_KeyCode>(value);
    }
    return letter;
}

// An object without rowsData gives a board with no rows, and a row without wordData an empty row;
// neither throws. A bad code in the first letter of the third row is reported at
// boardStatus.rowsData[2].wordData[0].letterCode.
BoardStatus ReadBoard(const json& p_value) {
    ExpectObject(p_value, "boardStatus");
    BoardStatus board;
    const json* rows = Field(p_value, "rowsData");
    if (rows == nullptr) {
        return board;
    }
    ExpectArray(*rows, "boardStatus.rowsData");
    for (std::size_t r = 0; r < rows->size(); ++r) {
        const std::string where = fmt::format("boardStatus.rowsData[{}]", r);
        const json& row = ExpectObject((*rows)[r], where);
        RowStatus status;
        if (const json* letters = Field(row, "wordData")) {
            ExpectArray(*letters, where + ".wordData");
            for (std::size_t j = 0; j < letters->size(); ++j) {
                status.wordData.push_back(
                    ReadLetter((*letters)[j], fmt::format("{}.wordData[{}]", where, j)));
            }
        }
        board.rowsData.push_back(std::move(status));
    }
    return board;
}

// Accepts an array of whatever length; LimitsProblem is what insists on five entries.
std::vector<HintStatus> ReadHints(const json& p_value) {
    ExpectArray(p_value, "hintStatus");
    std::vector<HintStatus> hints;
    for (std::size_t i = 0; i < p_value.size(); ++i) {
        const std::string where = fmt::format("hintStatus[{}]", i);
        const json& entry = ExpectObject(p_value[i], where);
        HintStatus hint;
        if (const json* flag = Field(entry, "isHint")) {
            if (!flag->is_boolean()) {
                Fail(where + ".isHint is not true or false");
            }
            hint.isHint = flag->get<bool>();
        }
        hints.push_back(hint);
    }
    return hints;
}

} // namespace

SavedGameSO::SavedGameSO()
    : hintStatus(std::make_shared<std::vector<HintStatus>>(HINT_ENTRIES)),
      boardStatus(std::make_shared<BoardStatus>()) {}

bool SavedGameSO::Exists() const {
    return boardStatus && !boardStatus->rowsData.empty();
}

// isLost gets a value here even for fewer than six rows, where WriteJson leaves it out. SaveData
// comes last because it writes what the record holds at that moment.
void SavedGameSO::SaveBoardData(std::shared_ptr<BoardStatus> p_BoardStatus, std::string p_LevelWord,
                                std::shared_ptr<std::vector<HintStatus>> p_HintStatus, bool p_isLost) {
    boardStatus = std::move(p_BoardStatus);
    levelWord = std::move(p_LevelWord);
    hintStatus = std::move(p_HintStatus);
    isLost = p_isLost;
    SaveData();
}

// Empties the board in place, so whoever shares the object sees the rows go too. The verdict goes
// with them, as it only describes a sixth row.
void SavedGameSO::DeleteSavedGame() {
    if (boardStatus) {
        boardStatus->Clear();
    }
    isLost.reset();
    SaveData();
}

// Resets the shared objects in place, so their other holders see the defaults as well. Null
// pointers, which SaveBoardData can store, are replaced, so both are non-null afterwards.
void SavedGameSO::ResetData() {
    levelWord.clear();
    if (!hintStatus) {
        hintStatus = std::make_shared<std::vector<HintStatus>>(HINT_ENTRIES);
    }
    for (HintStatus& hint : *hintStatus) {
        hint.ResetData();
    }
    if (!boardStatus) {
        boardStatus = std::make_shared<BoardStatus>();
    }
    boardStatus->Clear();
    isLost.reset();
}

void SavedGameSO::SaveData() {
    SaveFiles::SaveToFile(*this, false);
}

void SavedGameSO::LoadData() {
    SaveFiles::LoadFromFile(*this);
}

// Clears memory as well as the file, so a later SaveData does not write the old level back.
void SavedGameSO::DeleteData() {
    ResetData();
    SaveFiles::DeleteFile(*this, false);
}

// Null hints or a null board are written as empty arrays. The doubled braces matter: a list of key
// and value pairs makes nlohmann::json build an object, not an array.
json SavedGameSO::WriteJson() const {
    json hints = json::array();
    if (hintStatus) {
        for (const HintStatus& hint : *hintStatus) {
            hints.push_back(json{{"isHint", hint.isHint}});
        }
    }
    json rows = json::array();
    if (boardStatus) {
        for (const RowStatus& row : boardStatus->rowsData) {
            json letters = json::array();
            for (const WordLetterData& letter : row.wordData) {
                letters.push_back(json{{"letterString", letter.letterString},
                                       {"letterCode", static_cast<int>(letter.letterCode)}});
            }
            rows.push_back(json{{"wordData", std::move(letters)}});
        }
    }
    json out = json::object();
    out["levelWord"] = levelWord;
    out["hintStatus"] = std::move(hints);
    const bool sixRows = boardStatus && boardStatus->rowsData.size() == MAX_ROW_COUNT;
    out["boardStatus"] = json{{"rowsData", std::move(rows)}};
    // Only where it tells something: other boards keep the form earlier versions wrote.
    if (sixRows) {
        // On six rows an unset verdict is written as false: typed, but not judged wrong.
        out["isLost"] = isLost.value_or(false);
    }
    return out;
}

void SavedGameSO::ReadJson(const json& p_json) {
    ExpectObject(p_json, "the saved game");
    // Read everything first, so that a bad field leaves the record as it was.
    std::optional<std::string> word;
    if (const json* w = Field(p_json, "levelWord")) {
        if (!w->is_string()) {
            Fail("levelWord is not a string");
        }
        word = w->get<std::string>();
    }
    std::optional<std::vector<HintStatus>> hints;
    if (const json* h = Field(p_json, "hintStatus")) {
        hints = ReadHints(*h);
    }
    std::optional<BoardStatus> board;
    if (const json* b = Field(p_json, "boardStatus")) {
        board = ReadBoard(*b);
    }
    std::optional<bool> lost;
    if (const json* l = Field(p_json, "isLost")) {
        if (!l->is_boolean()) {
            Fail("isLost is not true or false");
        }
        lost = l->get<bool>();
    }
    // Nothing from here on refuses a field, so the record changes only after the whole JSON has
    // been accepted.
    if (word) {
        levelWord = std::move(*word);
    }
    // New objects: whatever shared the old ones keeps them.
    if (hints) {
        hintStatus = std::make_shared<std::vector<HintStatus>>(std::move(*hints));
    }
    if (board) {
        boardStatus = std::make_shared<BoardStatus>(std::move(*board));
    }
    if (lost) {
        isLost = lost;
    }
}

std::string SavedGameSO::WriteJsonText() const {
    return engine::JsonText::Compact(WriteJson());
}

void SavedGameSO::ReadJsonText(std::string_view p_text) {
    ReadJson(engine::JsonText::Parse(p_text));
}

// Exists() is asked first because a reset record has an empty level word, which LimitsProblem
// would report.
std::string SavedGameSO::ContentProblem() const {
    if (!Exists()) {
        return {};
    }
    std::string problem = LimitsProblem();
    return problem.empty() ? problem : "SavedGameSO::ContentProblem(): " + problem;
}

// Stops at the first broken limit. Messages number rows and letters from 0: rows of 5, 4 and 5
// letters give "row 1 holds 4 letters", while 5, 5 and 2 pass.
std::string SavedGameSO::LimitsProblem() const {
    if (!WordListFile::IsPlayableWord(levelWord)) {
        return fmt::format("the level word \"{}\" is not five letters A to Z", levelWord);
    }
    if (!hintStatus || hintStatus->size() != HINT_ENTRIES) {
        return fmt::format("{} hint entries instead of {}", hintStatus ? hintStatus->size() : 0,
                           HINT_ENTRIES);
    }
    // A null board counts as zero rows and is refused below, so the later code can use boardStatus
    // and back() without another test.
    const std::size_t rowCount = boardStatus ? boardStatus->rowsData.size() : 0;
    if (rowCount < 1 || rowCount > MAX_ROW_COUNT) {
        return fmt::format("{} rows instead of 1 to {}", rowCount, MAX_ROW_COUNT);
    }
    for (std::size_t r = 0; r < rowCount; ++r) {
        const auto& letters = boardStatus->rowsData[r].wordData;
        const bool last = r + 1 == rowCount;
        if (letters.size() > ROW_LENGTH || (!last && letters.size() != ROW_LENGTH)) {
            return fmt::format("row {} holds {} letters", r, letters.size());
        }
        for (std::size_t j = 0; j < letters.size(); ++j) {
            const WordLetterData& letter = letters[j];
            // The code is tested first, so KeyCodeName is asked only about letter codes. The name
            // must then match: the text B with the code of A is refused.
            if (!Managers::IsLetterKeyCode(static_cast<int>(letter.letterCode)) ||
                Managers::KeyCodeName(letter.letterCode) != letter.letterString) {
                return fmt::format("row {} letter {} (\"{}\", code {}) is not a letter key", r, j,
                                   letter.letterString, static_cast<int>(letter.letterCode));
            }
        }
    }
    // Only a true verdict is tested; six full rows with false or no verdict pass.
    if (isLost.value_or(false) &&
        (rowCount != MAX_ROW_COUNT || boardStatus->rowsData.back().wordData.size() != ROW_LENGTH)) {
        return "a lost board without six full rows";
    }
    return {};
}

} // namespace Tessory::Data
