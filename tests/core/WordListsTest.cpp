/*
 * These tests pin how the level list and the word dictionary are read from text files, how words
 * are looked up, and which word a level gets. Cases read either the shipped lists from the assets
 * folder or small files written byte by byte into a scratch folder. The fixture swaps the global
 * spdlog logger for an in-memory one, so a test can compare logged errors as plain strings. The
 * last tests cut a read into steps or slices and compare the result with a whole read. In the
 * background case, work slices run first and a drain of the main-thread queue then delivers the
 * result, so the order of those calls is part of what is checked.
 */
#include "core/LevelsDatabaseSO.h"
#include "core/WordListFile.h"
#include "core/WordsDictionarySO.h"
#include "platform/io/MainThread.h"
#include "platform/io/WorkQueue.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

using Tessory::Data::LevelsDatabaseSO;
using Tessory::Data::WordListFile;
using Tessory::Data::WordsDictionarySO;

namespace fs = std::filesystem;

namespace {

const char* SHIPPED_FILE_NAME = "English";

// The environment variable wins over the folder compiled in, so a built test binary can be pointed
// at other data.
fs::path AssetsDir() {
    if (const char* dir = std::getenv("FIVEFOLD_ASSETS_DIR")) {
        return dir;
    }
    return FIVEFOLD_SOURCE_DATA_DIR;
}

// A file that can't be opened gives an empty string rather than an error, so callers have to check
// for empty.
std::string ReadBytes(const fs::path& p_path) {
    std::ifstream file(p_path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A streaming-assets folder of its own and the error lines logged meanwhile.
class WordListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(_assets / "LevelsDatabase");
        fs::create_directories(_assets / "WordsDatabase");

        _previousLogger = spdlog::default_logger();
        // The ring keeps the last 32 messages and overwrites older ones; a test that expects more
        // lines than that needs a larger ring.
        _sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(32);
        auto logger = std::make_shared<spdlog::logger>("words-test", _sink);
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }

    // The default logger is global to the process, so it is put back for whatever test runs next.
    void TearDown() override { spdlog::set_default_logger(_previousLogger); }

    // Binary mode keeps CR and LF exactly as given. The temporary stream closes at the end of the
    // statement, so the bytes are on file before a test reads them. The folder has to exist
    // already; SetUp creates the two in use.
    void WriteSource(const std::string& p_folder, const std::string& p_name, const std::string& p_bytes) {
        std::ofstream(_assets / p_folder / (p_name + ".txt"), std::ios::binary) << p_bytes;
    }

    // Gives each message as its level name, a space and the bare text, without time or logger
    // name. Reading doesn't empty the ring, so a second call returns the earlier lines again.
    std::vector<std::string> Logged() const {
        std::vector<std::string> lines;
        for (const auto& message : _sink->last_raw()) {
            lines.push_back(std::string(spdlog::level::to_string_view(message.level).data()) + " " +
                            std::string(message.payload.data(), message.payload.size()));
        }
        return lines;
    }

    // A folder of its own, so copies of the suite run at once never share one.
    fivefold_test::ScratchFolder _scratch;
    // Initialised from _scratch, so it has to stay declared after it.
    fs::path _assets = _scratch.Path();
    std::shared_ptr<spdlog::logger> _previousLogger;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> _sink;
};

std::vector<std::string> Lines(std::initializer_list<const char*> p_words) {
    return {p_words.begin(), p_words.end()};
}

// --- the shipped lists ---

TEST_F(WordListsTest, ShippedFilesHoldOnlyFiveLettersAToZOnePerLfLine) {
    for (const char* folder : {"LevelsDatabase", "WordsDatabase"}) {
        const fs::path path = AssetsDir() / folder / (std::string(SHIPPED_FILE_NAME) + ".txt");
        const std::string bytes = ReadBytes(path);
        ASSERT_FALSE(bytes.empty()) << path;
        // The loop below relies on this: with a final LF each find succeeds. Without one, find
        // would return npos, end + 1 would wrap to 0 and the scan would start over.
        ASSERT_EQ(bytes.back(), '\n') << path;
        // Line by line on the raw bytes, so that a CR, a space or a BOM is caught too.
        size_t start = 0;
        size_t line = 1;
        while (start < bytes.size()) {
            const size_t end = bytes.find('\n', start);
            const std::string word = bytes.substr(start, end - start);
            // For the bytes "CRANE\n" end is 5, the word is the five letters before it, and start
            // becomes 6, which ends the loop. With CR LF the word would be "CRANE\r", six bytes,
            // and fail here.
            ASSERT_TRUE(WordListFile::IsPlayableWord(word))
                << path << " line " << line << ": \"" << word << "\"";
            start = end + 1;
            ++line;
        }
    }
    EXPECT_TRUE(fs::exists(AssetsDir() / "WORDLISTS-COPYRIGHT.txt"));
}

TEST_F(WordListsTest, ShippedLevelsAreDistinctAndAllInTheDictionary) {
    LevelsDatabaseSO levels;
    levels.fileName = SHIPPED_FILE_NAME;
    levels.AddWordsToDatabase(AssetsDir());
    WordsDictionarySO dictionary;
    dictionary.fileName = SHIPPED_FILE_NAME;
    dictionary.AddWordsToDatabase(AssetsDir());

    ASSERT_GT(levels.levelsList.size(), 1000u);
    ASSERT_GT(dictionary.WordsDatabase().size(), levels.levelsList.size());
    const std::set<std::string> distinct(levels.levelsList.begin(), levels.levelsList.end());
    // A set drops duplicates, so equal sizes mean no word serves two levels.
    EXPECT_EQ(distinct.size(), levels.levelsList.size());
    for (const std::string& word : levels.levelsList) {
        EXPECT_TRUE(dictionary.DoesWordExist(word)) << word;
    }
    // The streamed text is evaluated only when the expectation fails, so front() isn't called on
    // an empty vector.
    EXPECT_TRUE(Logged().empty()) << Logged().front();
}

// --- DoesWordExist ---

TEST_F(WordListsTest, DoesWordExistAnswersExactlyLikeALinearSearchOfTheShippedList) {
    WordsDictionarySO dictionary;
    dictionary.fileName = SHIPPED_FILE_NAME;
    dictionary.AddWordsToDatabase(AssetsDir());
    const std::vector<std::string>& list = dictionary.WordsDatabase();
    ASSERT_FALSE(list.empty());

    // Near misses in length, case and surrounding white space. The last one passes its length of 5
    // because a plain literal would end at the embedded NUL and become "CRA".
    std::vector<std::string> probes = {"",       "A",       "ABCD",    "ABCDEF",
                                       "ZZZZZ",  "QQQQQ",   "crane",   "CRANE ",
                                       " CRANE", "CRANE\r", "CRANE\n", std::string("CRA\0E", 5)};
    // Samples each 37th word. As 37 and 5 share no factor, i % 5 runs through all letter
    // positions: 0, 2, 4, 1, 3.
    for (size_t i = 0; i < list.size(); i += 37) {
        const std::string& word = list[i];
        probes.push_back(word);
        std::string lower = word;
        // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61); this holds for the letters A-Z, which
        // is what the shipped list contains.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char c) { return static_cast<char>(c | 0x20); });
        probes.push_back(lower);
        probes.push_back(word.substr(0, 4));
        probes.push_back(word + "S");
        std::string changed = word;
        // The shift is 1 to 25 places modulo 26, so the letter always changes. With i = 37 the
        // position is 2 and the shift 13, which makes CRANE into CRNNE. The result may happen to
        // be a listed word, which is why the linear search decides what is expected.
        changed[i % 5] = static_cast<char>('A' + (changed[i % 5] - 'A' + 1 + static_cast<int>(i % 25)) % 26);
        probes.push_back(changed);
    }
    // Each sampled word adds five probes, of which the word itself is a sure hit and the changed
    // one a possible hit. The share therefore lies near one fifth, between the two bounds checked
    // at the end.
    size_t hits = 0;
    for (const std::string& probe : probes) {
        const bool linear = std::find(list.begin(), list.end(), probe) != list.end();
        hits += linear;
        EXPECT_EQ(dictionary.DoesWordExist(probe), linear) << '"' << probe << '"';
    }
    // The sample must hold plenty of both answers.
    EXPECT_GT(hits, probes.size() / 10);
    EXPECT_LT(hits, probes.size() / 2);
}

// The mark stands in a literal of its own because a hex escape swallows the hex digits after it,
// and the c of "crane" is one. The last line has no line end and still counts.
TEST_F(WordListsTest, DictionaryKeepsEveryLineAsReadAndFollowsItsList) {
    // Empty, duplicate, untrimmed and lower-case lines, CR LF and a BOM: nothing is filtered.
    WriteSource("WordsDatabase", "Mixed",
                "\xEF\xBB\xBF"
                "crane\r\nABIDE\n\n ab c\nCrane\r\nspeed");
    WordsDictionarySO dictionary;
    dictionary.fileName = "Mixed";
    dictionary.AddWordsToDatabase(_assets);

    EXPECT_EQ(dictionary.WordsDatabase(), Lines({"CRANE", "ABIDE", "", " AB C", "CRANE", "SPEED"}));
    struct Case {
        const char* word;
        bool exists;
    };
    for (const Case& c :
         {Case{"CRANE", true}, Case{"crane", false}, Case{"SPEED", true}, Case{"", true}, Case{" AB C", true},
          Case{"AB C", false}, Case{"CRANE\r", false}, Case{"ABID", false}}) {
        // The query is neither trimmed nor upper-cased: "crane" fails although CRANE is listed,
        // and "" succeeds because the file has an empty line.
        EXPECT_EQ(dictionary.DoesWordExist(c.word), c.exists) << '"' << c.word << '"';
    }

    // Replacing the list must also replace whatever lookups rely on, so the old words stop being
    // found.
    dictionary.SetWordsDatabase({"TWEED"});
    EXPECT_TRUE(dictionary.DoesWordExist("TWEED"));
    EXPECT_FALSE(dictionary.DoesWordExist("CRANE"));
}

// --- AddWordsToDatabase ---

TEST_F(WordListsTest, LineEndsAndCaseOfTheSourceFile) {
    struct Case {
        const char* bytes;
        std::vector<std::string> lines;
    };
    // CR LF counts as one line end and a lone CR as one too. A line end closes a line without
    // opening another, so "\n" gives one empty line and "" gives none. Only ASCII letters change
    // case: the two bytes of the accented letter stay as they are.
    const std::vector<Case> cases = {
        {"", {}},
        {"abide", {"ABIDE"}},
        {"abide\n", {"ABIDE"}},
        {"abide\ncrane\n", {"ABIDE", "CRANE"}},
        {"abide\r\ncrane\r\n", {"ABIDE", "CRANE"}},
        {"abide\rcrane", {"ABIDE", "CRANE"}},
        {"\n", {""}},
        {"abide\n\n\ncrane", {"ABIDE", "", "", "CRANE"}},
        {"\r\n\r\n", {"", ""}},
        {"AbIdE \t\n", {"ABIDE \t"}},
        {"\xC3\xA9tude\n", {"\xC3\xA9TUDE"}},
    };
    for (const Case& c : cases) {
        WriteSource("LevelsDatabase", "Case", c.bytes);
        LevelsDatabaseSO levels;
        levels.fileName = "Case";
        levels.AddWordsToDatabase(_assets);
        EXPECT_EQ(levels.levelsList, c.lines) << '"' << c.bytes << '"';
    }
}

TEST_F(WordListsTest, EmptyFileNameLogsAndKeepsThePreviousList) {
    // fileName keeps its default here, which leads to the empty-name error. Both lists log the
    // same text, tag included.
    LevelsDatabaseSO levels;
    levels.levelsList = Lines({"ABIDE"});
    levels.AddWordsToDatabase(_assets);
    WordsDictionarySO dictionary;
    dictionary.SetWordsDatabase(Lines({"CRANE"}));
    dictionary.AddWordsToDatabase(_assets);

    EXPECT_EQ(levels.levelsList, Lines({"ABIDE"}));
    EXPECT_TRUE(dictionary.DoesWordExist("CRANE"));
    EXPECT_EQ(Logged(),
              Lines({"error [WordsDatabase] FileName is empty", "error [WordsDatabase] FileName is empty"}));
}

TEST_F(WordListsTest, MissingSourceFileThrowsAndKeepsThePreviousList) {
    LevelsDatabaseSO levels;
    levels.fileName = "Missing";
    levels.levelsList = Lines({"ABIDE"});
    EXPECT_THROW(levels.AddWordsToDatabase(_assets), std::runtime_error);
    // The old list survives, so a read must not clear it before the file has been opened.
    EXPECT_EQ(levels.levelsList, Lines({"ABIDE"}));

    WordsDictionarySO dictionary;
    dictionary.fileName = "Missing";
    dictionary.SetWordsDatabase(Lines({"CRANE"}));
    EXPECT_THROW(dictionary.AddWordsToDatabase(_assets), std::runtime_error);
    EXPECT_TRUE(dictionary.DoesWordExist("CRANE"));
}

TEST_F(WordListsTest, UnplayableLevelWordsAreLoggedButKept) {
    WriteSource("LevelsDatabase", "Broken", "abide\nabc\n\ncrane\nsp3ed\n");
    LevelsDatabaseSO levels;
    levels.fileName = "Broken";
    levels.AddWordsToDatabase(_assets);

    // ABC, the empty line and SP3ED are the three reported. All stay in the list, since removing
    // one would shift the words of later levels. ABC is at index 1, hence level 2, and one message
    // covers them all.
    EXPECT_EQ(levels.levelsList, Lines({"ABIDE", "ABC", "", "CRANE", "SP3ED"}));
    EXPECT_EQ(Logged(), Lines({"error [LevelsDatabase] 3 of 5 level words are not five letters A-Z, the "
                               "first is \"ABC\" (level 2)"}));
}

// --- GetLevelWord ---

class LevelWordTest : public WordListsTest {
protected:
    void SetUp() override {
        // Overriding hides the base SetUp, so it is called explicitly for the folders and the log
        // capture.
        WordListsTest::SetUp();
        for (int i = 0; i < 300; ++i) {
            _levels.levelsList.push_back("W" + std::to_string(1000 + i)); // entry k names level k + 1
        }
    }
    LevelsDatabaseSO _levels;
};

TEST_F(LevelWordTest, ListedLevelsGetTheirOwnEntry) {
    EXPECT_EQ(_levels.GetLevelWord(1), "W1000");
    EXPECT_EQ(_levels.GetLevelWord(2), "W1001");
    EXPECT_EQ(_levels.GetLevelWord(300), "W1299");
    // Asked twice because the last listed level must still be fixed, not drawn at random.
    EXPECT_EQ(_levels.GetLevelWord(300), "W1299");
    EXPECT_TRUE(Logged().empty());
}

TEST_F(LevelWordTest, LevelsPastTheListDrawARandomEntryEachTime) {
    // From the first level past the 300 entries up to the largest int, where adding to the level
    // would overflow.
    for (int level : {301, 302, 5000, 2147483647}) {
        std::set<std::string> drawn;
        for (int i = 0; i < 64; ++i) {
            const std::string word = _levels.GetLevelWord(level);
            ASSERT_NE(std::find(_levels.levelsList.begin(), _levels.levelsList.end(), word),
                      _levels.levelsList.end());
            drawn.insert(word);
        }
        // 64 draws from 300 entries all alike: chance (1/300)^63.
        EXPECT_GT(drawn.size(), 1u) << level;
    }

    LevelsDatabaseSO one;
    // With a single entry a random draw has one possible result, so the word can be compared
    // exactly.
    one.levelsList = Lines({"ABIDE"});
    EXPECT_EQ(one.GetLevelWord(2), "ABIDE");
    EXPECT_EQ(one.GetLevelWord(77), "ABIDE");
}

TEST_F(LevelWordTest, BrokenProgressOrDataNeverReadsOutsideTheList) {
    // Levels below 1 fall back to the first entry and log it. An empty list gives an empty word
    // and its own error, whether the level is 1 or far past the end.
    EXPECT_EQ(_levels.GetLevelWord(0), "W1000");
    EXPECT_EQ(_levels.GetLevelWord(-4), "W1000");
    LevelsDatabaseSO empty;
    EXPECT_EQ(empty.GetLevelWord(1), "");
    EXPECT_EQ(empty.GetLevelWord(301), "");
    EXPECT_EQ(Logged(), Lines({"error [LevelsDatabase] Level 0 is below 1, the word of level 1 is used",
                               "error [LevelsDatabase] Level -4 is below 1, the word of level 1 is used",
                               "error [LevelsDatabase] The level list is empty",
                               "error [LevelsDatabase] The level list is empty"}));
}

} // namespace

// --- the read in steps ---

TEST_F(WordListsTest, ReadInStepsGivesTheWholeReadsListsAndEachStepDoesItsBudget) {
    WriteSource("WordsDatabase", "Mixed", "\xEF\xBB\xBFspeed\r\ncrane\n\nab c\rABIDE\nzebra\r\nAB\nCRANE");
    WriteSource("WordsDatabase", "Empty", "");
    // 65536 is 6 × 10922 + 4, so the block holds 10922 lines of AAAAA and ends in AAAA without a
    // line end. That last line can only be completed once the reader learns that nothing follows.
    std::string block(1 << 16, 'A'); // exactly one read block, then nothing
    for (std::size_t i = 5; i < block.size(); i += 6) {
        block[i] = '\n';
    }
    WriteSource("WordsDatabase", "Block", block);
    const fs::path shipped = AssetsDir() / WordsDictionarySO::FOLDER_NAME / "English.txt";
    for (const fs::path& file :
         {shipped, _assets / "WordsDatabase" / "Mixed.txt", _assets / "WordsDatabase" / "Empty.txt",
          _assets / "WordsDatabase" / "Block.txt"}) {
        // The reference result: an unlimited budget per step, checked against the plain line
        // reader before the small budgets are compared with it.
        WordsDictionarySO::Loader whole(file);
        while (whole.Step(std::numeric_limits<std::size_t>::max())) {
        }
        const auto expected = whole.TakeLists();
        EXPECT_EQ(expected.words.Split(), WordListFile::ReadUpperCaseLines(file));
        EXPECT_TRUE(std::is_sorted(expected.playable.begin(), expected.playable.end()));
        EXPECT_TRUE(std::is_sorted(expected.others.begin(), expected.others.end()));
        // Each line lands in exactly one of the two sorted lists, duplicates included, so the
        // sizes add up.
        EXPECT_EQ(expected.playable.size() + expected.others.size(), expected.words.size());
        for (const std::size_t budget : {std::size_t{1}, std::size_t{5}, std::size_t{4096}}) {
            SCOPED_TRACE(file.filename().string() + " in steps of " + std::to_string(budget));
            WordsDictionarySO::Loader loader(file);
            std::vector<std::size_t> steps;
            bool more = true;
            while (more) {
                const std::size_t before = loader.Units();
                more = loader.Step(budget);
                steps.push_back(loader.Units() - before);
                // Stops the test if a loader keeps reporting more work without finishing.
                ASSERT_LT(steps.size(), 10'000'000u);
            }
            // Only the last step may stop short of its budget, and none goes past it.
            for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
                ASSERT_EQ(steps[i], budget) << "step " << i;
            }
            EXPECT_LE(steps.back(), budget);
            EXPECT_EQ(loader.TakeLists(), expected);
        }
    }
    // Construction and first step are in one statement, so the error may come from either.
    EXPECT_THROW(WordsDictionarySO::Loader(_assets / "WordsDatabase" / "Missing.txt").Step(1),
                 std::runtime_error);
}

TEST_F(WordListsTest, ABackgroundReadInSlicesIsTakenInByTheMainThreadWithoutAGuess) {
    engine::MainThread::Clear();
    WordsDictionarySO dictionary;
    dictionary.fileName = SHIPPED_FILE_NAME;
    // An empty error text means success, so the start value has to differ from it to show that the
    // callback hasn't run.
    std::string loaded = "not yet";
    dictionary.AddWordsToDatabaseInBackground(
        AssetsDir(), [&loaded](const std::string& p_error) { loaded = p_error; },
        engine::WorkQueue::Sliced());
    // Each reading of the clock a millisecond later: a slice has room for one step.
    double now = 0;
    const auto clock = [&now] { return now += 0.001; };
    int slices = 0;
    // RunSlice returns true while work is left. Draining after each slice shows that nothing is
    // delivered early; once it returns false, the result waits for the next drain.
    while (engine::WorkQueue::RunSlice(engine::WorkQueue::SLICE_SECONDS, clock)) {
        ++slices;
        engine::MainThread::Drain();
        ASSERT_EQ(loaded, "not yet") << "after slice " << slices;
    }
    EXPECT_GT(slices, 5) << "the read is cut into many slices";
    engine::MainThread::Drain();
    EXPECT_EQ(loaded, "");
    EXPECT_TRUE(dictionary.DoesWordExist("CRANE"));
    EXPECT_FALSE(dictionary.DoesWordExist("CRANX"));

    // A list dropped in the middle of its read, or before the read is taken in, leaves nothing
    // for the main thread to touch.
    for (const bool readToTheEnd : {false, true}) {
        {
            // The inner scope destroys the list while its read is pending. With false a single
            // slice has run; with true the read has finished but not been drained, so the delivery
            // is already waiting. The callback fails the test if it runs in either case.
            WordsDictionarySO dropped;
            dropped.fileName = SHIPPED_FILE_NAME;
            dropped.AddWordsToDatabaseInBackground(
                AssetsDir(), [](const std::string&) { FAIL() << "taken in after it was dropped"; },
                engine::WorkQueue::Sliced());
            engine::WorkQueue::RunSlice(engine::WorkQueue::SLICE_SECONDS, clock);
            while (readToTheEnd && engine::WorkQueue::RunSlice(engine::WorkQueue::SLICE_SECONDS, clock)) {
            }
        }
        // Destroying the list must also withdraw its unfinished slices from the work queue.
        EXPECT_FALSE(engine::WorkQueue::SlicedPending());
        engine::MainThread::Drain();
    }

    // A new read asked in the middle of one first takes in the one under way, as before.
    WriteSource("WordsDatabase", "Other", "tweed\n");
    std::vector<std::string> taken;
    dictionary.AddWordsToDatabaseInBackground(
        AssetsDir(), [&](const std::string& p_error) { taken.push_back("English" + p_error); },
        engine::WorkQueue::Sliced());
    engine::WorkQueue::RunSlice(engine::WorkQueue::SLICE_SECONDS, clock);
    // Changing the name mid-read must not disturb the read under way, which still reports under
    // its own callback.
    dictionary.fileName = "Other";
    dictionary.AddWordsToDatabaseInBackground(
        _assets, [&](const std::string& p_error) { taken.push_back("Other" + p_error); },
        engine::WorkQueue::Sliced());
    // The first callback has run inside the second request, before any drain. An empty error adds
    // nothing to the name, so a failure would show up in this comparison.
    EXPECT_EQ(taken, (std::vector<std::string>{"English"}));
    engine::MainThread::Drain(); // the first read's take-in does not wait for the second
    EXPECT_EQ(taken, (std::vector<std::string>{"English"}));
    while (engine::WorkQueue::RunSlice(engine::WorkQueue::SLICE_SECONDS, clock)) {
    }
    engine::MainThread::Drain();
    EXPECT_EQ(taken, (std::vector<std::string>{"English", "Other"}));
    EXPECT_TRUE(dictionary.DoesWordExist("TWEED"));
    EXPECT_FALSE(dictionary.DoesWordExist("CRANE"));
    // One more drain with nothing left to deliver must not call either callback again.
    engine::MainThread::Drain();
    EXPECT_EQ(taken.size(), 2u) << "taken in once";
}
