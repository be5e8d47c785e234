/*
 * Checks how a game in progress is written as JSON, read back, cleared and held to its limits.
 * Each test works in its own scratch folder and reads the save file as raw text, so what was
 * written is judged apart from the code that loads it. The board and hints sit behind shared
 * pointers, and SaveBoardData takes those of the caller, so a change on either side shows on the
 * other. Reading lays a text over the record that is already there, and a refused text leaves that
 * record as it was. LimitsProblem is a separate question about the record in memory and answers
 * with an empty text when nothing is wrong.
 */
#include "core/SavedGameSO.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/io/JsonText.h"
#include "support/ScratchFolder.h"

using Tessory::Data::SavedGameSO;
using namespace Tessory::Managers;

namespace {

// An empty text gives a row that is begun but has no letters yet. Characters that name no key are
// not allowed, since the parse result is dereferenced unchecked.
RowStatus Row(const std::string& p_letters) {
    RowStatus row;
    for (const char c : p_letters) {
        const std::string letter(1, c);
        row.wordData.emplace_back(letter, *ParseKeyCode(letter));
    }
    return row;
}

// Records written through the data manager into a data folder of their own.
class SavedGameSOTest : public ::testing::Test {
protected:
    // The save file's text, or empty when there is none.
    std::string File() const {
        // Binary mode keeps the bytes as they are on disk. When the file is missing the stream
        // does not open, both iterators compare equal at once and the result is an empty string.
        std::ifstream in(data / "Data" / "SavedGameSO.qdat.dev", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Differs from a blank record in its level word, its second hint and its rows, so a test can
    // tell a kept field from one that was reset. The last row is deliberately short, as in a game
    // that is still being typed.
    SavedGameSO Sample() {
        SavedGameSO saved;
        saved.levelWord = "CRANE";
        (*saved.hintStatus)[1].isHint = true;
        saved.boardStatus->rowsData = {Row("STARE"), Row("S")};
        return saved;
    }

    // GoogleTest builds a new fixture object for each test, so no test finds the save file of
    // another.
    fivefold_test::ScratchFolder data{true};
};

TEST_F(SavedGameSOTest, WritesTheFieldsInOrderAsCompactJson) {
    SavedGameSO saved = Sample();
    saved.SaveData();
    // letterCode is the number of the key, so the numbering of E_KeyCode is part of the file
    // format: renumbering the keys would change what existing files mean. A board of two rows has
    // no isLost key.
    EXPECT_EQ(
        File(),
        R"({"levelWord":"CRANE","hintStatus":[{"isHint":false},{"isHint":true},{"isHint":false},)"
        R"({"isHint":false},{"isHint":false}],"boardStatus":{"rowsData":[{"wordData":[)"
        R"({"letterString":"S","letterCode":11},{"letterString":"T","letterCode":4},)"
        R"({"letterString":"A","letterCode":10},{"letterString":"R","letterCode":3},)"
        R"({"letterString":"E","letterCode":2}]},{"wordData":[{"letterString":"S","letterCode":11}]}]}})");

    // Reads into a second, blank record, so the values can only have come from the file. The
    // pointers are dereferenced below to compare contents, as the two records own different
    // objects.
    SavedGameSO back;
    back.LoadData();
    EXPECT_EQ(back.levelWord, "CRANE");
    EXPECT_EQ(*back.hintStatus, *saved.hintStatus);
    EXPECT_EQ(*back.boardStatus, *saved.boardStatus);
    EXPECT_TRUE(back.Exists());
    EXPECT_EQ(back.LimitsProblem(), "");
}

TEST_F(SavedGameSOTest, DeleteSavedGameClearsOnlyTheRowsAndTheSharedBoardWithThem) {
    SavedGameSO saved;
    auto board = std::make_shared<BoardStatus>();
    board->rowsData = {Row("STARE"), Row("")};
    auto hints = std::make_shared<std::vector<HintStatus>>(5);
    (*hints)[0].isHint = true;
    saved.SaveBoardData(board, "CRANE", hints);
    EXPECT_NE(File().find(R"("rowsData":[{"wordData":[{"letterString":"S")"), std::string::npos) << File();
    EXPECT_TRUE(saved.Exists());

    // Shared, not copied: a later move on the board is in the record too.
    board->rowsData.back().wordData.emplace_back("C", E_KeyCode::C);
    // The last row was empty when it was saved; its one letter shows up in the record without
    // another call to SaveBoardData.
    EXPECT_EQ(saved.boardStatus->rowsData.back().wordData.size(), 1u);

    // Clears the rows through the shared pointer, which is why the caller's board is empty too.
    // The file is written again rather than removed, with the level word and hints still in it.
    saved.DeleteSavedGame();
    EXPECT_FALSE(saved.Exists());
    EXPECT_TRUE(board->rowsData.empty());
    EXPECT_EQ(File(),
              R"({"levelWord":"CRANE","hintStatus":[{"isHint":true},{"isHint":false},{"isHint":false},)"
              R"({"isHint":false},{"isHint":false}],"boardStatus":{"rowsData":[]}})");
}

TEST_F(SavedGameSOTest, ResetWritesNothingAndDeleteDataRemovesTheFile) {
    SavedGameSO saved = Sample();
    // Works on memory alone: the sample was never saved, and there is still no file afterwards.
    // The hints come back as five that are not shown, not as an empty list.
    saved.ResetData();
    EXPECT_EQ(File(), "");
    EXPECT_EQ(saved.levelWord, "");
    EXPECT_EQ(saved.hintStatus->size(), 5u);
    EXPECT_FALSE((*saved.hintStatus)[1].isHint);
    EXPECT_FALSE(saved.Exists());

    saved = Sample();
    saved.SaveData();
    ASSERT_FALSE(File().empty());
    // Removes the file and also empties the record, so Exists is false before anything is loaded
    // again.
    saved.DeleteData();
    EXPECT_FALSE(std::filesystem::exists(data / "Data" / "SavedGameSO.qdat.dev"));
    EXPECT_FALSE(saved.Exists());
    saved.LoadData(); // no file: the defaults stay
    EXPECT_EQ(saved.levelWord, "");
}

TEST_F(SavedGameSOTest, ReadingOverTheRecordReplacesOnlyTheFieldsPresent) {
    SavedGameSO saved = Sample();
    // The text names only the level word, so the hint and both rows of the sample have to survive.
    saved.ReadJsonText(R"({"levelWord":"ABIDE"})");
    EXPECT_EQ(saved.levelWord, "ABIDE");
    EXPECT_TRUE((*saved.hintStatus)[1].isHint);
    EXPECT_EQ(saved.boardStatus->rowsData.size(), 2u);

    // An array that is present replaces the old one whole: two rows become one, with nothing
    // merged row by row. The letter has no letterCode and still ends up with the key Q, and the
    // unknown key "extra" is passed over.
    saved.ReadJsonText(R"({"boardStatus":{"rowsData":[{"wordData":[{"letterString":"Q"}]}]},"extra":1})");
    ASSERT_EQ(saved.boardStatus->rowsData.size(), 1u);
    EXPECT_EQ(saved.boardStatus->rowsData[0].wordData[0], (WordLetterData{"Q", E_KeyCode::Q}));
}

TEST_F(SavedGameSOTest, MalformedFilesAreRefusedWithTheFieldNamedAndTheRecordKept) {
    // Each text is paired with a piece of the message it must cause, mostly the path of the field
    // down to its index. 1e400 is too large for a double and fails in the parser, while 1.5, 27
    // and -1 parse as numbers and are refused as key codes. In the cases with ABIDE the level word
    // is good and the fault comes after it, so they fail if fields are taken over before the whole
    // text has been checked.
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"{\"levelWord\":", "JsonText::Parse(): "},
        {"[1,2]", "the saved game"},
        {R"({"levelWord":5})", "levelWord"},
        {R"({"hintStatus":{"isHint":true}})", "hintStatus"},
        {R"({"hintStatus":[{"isHint":"yes"}]})", "hintStatus[0].isHint"},
        {R"({"boardStatus":[]})", "boardStatus"},
        {R"({"boardStatus":{"rowsData":{}}})", "boardStatus.rowsData"},
        {R"({"boardStatus":{"rowsData":[{"wordData":[{"letterCode":"S"}]}]}})",
         "boardStatus.rowsData[0].wordData[0].letterCode"},
        {R"({"boardStatus":{"rowsData":[{"wordData":[{"letterCode":1e400}]}]}})", "JsonText::Parse(): "},
        {R"({"boardStatus":{"rowsData":[{"wordData":[{"letterCode":1.5}]}]}})",
         "letterCode is not an integer"},
        {R"({"boardStatus":{"rowsData":[{"wordData":[{"letterCode":27}]}]}})", "letterCode 27"},
        {R"({"boardStatus":{"rowsData":[{"wordData":[{"letterCode":-1}]}]}})", "letterCode -1"},
        {R"({"levelWord":"ABIDE","boardStatus":{"rowsData":[{"wordData":[5]}]}})", "wordData[0]"},
        {R"({"levelWord":"ABIDE","isLost":1})", "isLost"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SavedGameSO saved = Sample();
        try {
            saved.ReadJsonText(c.text);
            // Reached only when nothing was thrown. An exception of a type other than JsonError is
            // not caught here and fails the test by itself.
            ADD_FAILURE() << "accepted";
        } catch (const engine::JsonError& e) {
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
        }
        EXPECT_EQ(saved.levelWord, "CRANE");
        EXPECT_EQ(saved.boardStatus->rowsData.size(), 2u);
    }
}

TEST_F(SavedGameSOTest, LimitsOfAnExistingRecord) {
    // Each change is made to a fresh sample that has no problem of its own, so a reported problem
    // comes from that change. Only empty or not empty is compared, which leaves the wording of the
    // messages free.
    const auto with = [this](auto p_change) {
        SavedGameSO saved = Sample();
        p_change(saved);
        return saved.LimitsProblem();
    };
    EXPECT_EQ(with([](SavedGameSO&) {}), "");
    EXPECT_EQ(with([](SavedGameSO& s) { s.boardStatus->rowsData = std::vector<RowStatus>(6, Row("STARE")); }),
              "");
    // The last row may hold anything from no letters to five, as it is the one being typed.
    EXPECT_EQ(with([](SavedGameSO& s) { s.boardStatus->rowsData.back() = Row(""); }), "");

    // An existing record has one to six rows; none and seven are the nearest counts outside that
    // range.
    EXPECT_NE(with([](SavedGameSO& s) { s.boardStatus->rowsData.clear(); }), "");
    EXPECT_NE(with([](SavedGameSO& s) { s.boardStatus->rowsData = std::vector<RowStatus>(7, Row("STARE")); }),
              "");
    EXPECT_NE(with([](SavedGameSO& s) { s.boardStatus->rowsData.back() = Row("STARES"); }), "");
    // A row before the last has been submitted, so it must be full: four letters are too few
    // there, although the last row may have just one.
    EXPECT_NE(with([](SavedGameSO& s) { s.boardStatus->rowsData.front() = Row("STAR"); }), "");
    EXPECT_NE(with([](SavedGameSO& s) { s.hintStatus->pop_back(); }), "");
    EXPECT_NE(with([](SavedGameSO& s) { s.levelWord = "crane"; }), "");
    EXPECT_NE(with([](SavedGameSO& s) { s.levelWord = "CRANES"; }), "");
    // The box still has the key code of S, so its text and its code no longer agree.
    EXPECT_NE(with([](SavedGameSO& s) { s.boardStatus->rowsData.back().wordData[0].letterString = "T"; }),
              "");
    // Backspace is a key with a number of its own, but it is not a letter and cannot fill a box.
    EXPECT_NE(with([](SavedGameSO& s) {
                  s.boardStatus->rowsData.back().wordData[0].letterCode = E_KeyCode::Backspace;
              }),
              "");
    EXPECT_NE(with([](SavedGameSO& s) { s.isLost = true; }), "") << "lost on two rows";
    EXPECT_NE(with([](SavedGameSO& s) {
                  s.boardStatus->rowsData = std::vector<RowStatus>(6, Row("STARE"));
                  s.boardStatus->rowsData.back() = Row("STA");
                  s.isLost = true;
              }),
              "")
        << "lost on a sixth row that is not full";
    // The accepted form of a lost board: six rows, the last one full.
    EXPECT_EQ(with([](SavedGameSO& s) {
                  s.boardStatus->rowsData = std::vector<RowStatus>(6, Row("STARE"));
                  s.isLost = true;
              }),
              "");
}

// Only a board of six rows says whether it was lost: every other board is written as
// earlier versions wrote it, and their files, which never say, read as not knowing.
TEST_F(SavedGameSOTest, SixRowBoardsSayWhetherTheyWereLost) {
    const struct {
        const char* why;
        int rows;
        bool lost;
        const char* written; // the key at the end of the file, or "" for none
    } cases[] = {
        {"two rows", 2, false, ""},
        {"six rows, the last only typed", 6, false, R"(]},"isLost":false})"},
        {"six rows, the last judged", 6, true, R"(]},"isLost":true})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        auto board = std::make_shared<BoardStatus>();
        board->rowsData = std::vector<RowStatus>(static_cast<std::size_t>(c.rows), Row("STARE"));
        SavedGameSO saved;
        saved.SaveBoardData(board, "CRANE", std::make_shared<std::vector<HintStatus>>(5), c.lost);
        const std::string file = File();
        // Both sides are true or false: the key must be missing exactly when the case expects
        // none. Comparing them this way catches a key too many as well as one too few.
        EXPECT_EQ(file.find("isLost") == std::string::npos, *c.written == '\0') << file;
        if (*c.written != '\0') {
            // Compares as many bytes from the end of the file as the expected text has, which also
            // proves that the key comes last.
            EXPECT_EQ(file.substr(file.size() - std::string(c.written).size()), c.written);
        }
        SavedGameSO back;
        back.LoadData();
        // The two-row case passes false for lost, yet reads back as not known, because the answer
        // is not written for such a board.
        EXPECT_EQ(back.isLost, c.rows == 6 ? std::optional<bool>(c.lost) : std::nullopt);

        // The same board as an earlier version wrote it.
        std::string old = file;
        // Cutting at the comma also takes off the closing brace of the whole object, so one is put
        // back: ]},"isLost":true} becomes ]}}. The text of two rows has no such key and stays as
        // it is.
        if (const auto at = old.find(R"(,"isLost")"); at != std::string::npos) {
            old = old.substr(0, at) + "}";
        }
        SavedGameSO earlier;
        earlier.ReadJsonText(old);
        EXPECT_EQ(earlier.isLost, std::nullopt);
        EXPECT_EQ(*earlier.boardStatus, *board);
    }
    SavedGameSO saved;
    auto board = std::make_shared<BoardStatus>();
    board->rowsData = std::vector<RowStatus>(6, Row("STARE"));
    // Saved as lost first, so that the deletion has a value to clear.
    saved.SaveBoardData(board, "CRANE", std::make_shared<std::vector<HintStatus>>(5), true);
    saved.DeleteSavedGame();
    EXPECT_EQ(saved.isLost, std::nullopt) << "a cleared record is no lost board";
    EXPECT_EQ(File().find("isLost"), std::string::npos);
}

} // namespace
