/*
 * Checks the shipped list of word meanings against the level words, then parsing, lookup and line
 * wrapping on small texts. A line holds a word, a part of speech and a meaning, parted by tabs;
 * Parse keeps the good ones and returns how many it skipped, and Load does the same for a file
 * under the assets folder but throws when that file is missing or too large. Kept meanings are
 * found by word: Describe gives the first, DescribeAll gives them all, wrapped. Widths are counted
 * in bytes, so wrapping has to take care not to split a UTF-8 character.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "core/LevelsDatabaseSO.h"
#include "core/WordDefinitions.h"
#include "platform/io/FileIO.h"
#include "platform/io/Utf8.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;
using Tessory::Data::LevelsDatabaseSO;
using Tessory::Data::WordDefinitions;

namespace {
// The environment variable wins over the folder fixed at build time, so the tests can be pointed
// at other assets without a rebuild.
fs::path AssetsDir() {
    const char* dir = std::getenv("FIVEFOLD_ASSETS_DIR");
    return dir != nullptr ? fs::path(dir) : fs::path(FIVEFOLD_SOURCE_DATA_DIR);
}
} // namespace

TEST(WordDefinitionsTest, ShippedFileGivesEveryLevelWordOneCleanMeaning) {
    WordDefinitions definitions;
    EXPECT_EQ(definitions.Load(AssetsDir(), "English"), 0u) << "no line of the shipped file is skipped";
    LevelsDatabaseSO levels;
    levels.fileName = "English";
    levels.AddWordsToDatabase(AssetsDir());
    // A set, so that a word used for several levels counts once, as it does in the size of the
    // definitions.
    const std::set<std::string> levelWords(levels.levelsList.begin(), levels.levelsList.end());
    std::size_t withMeaning = 0;
    for (const std::string& word : levelWords) {
        withMeaning += definitions.Find(word) != nullptr ? 1 : 0;
    }
    // Only level words were looked up, so an entry for a word outside the levels would make the
    // size larger than the number found.
    EXPECT_EQ(definitions.Size(), withMeaning) << "every entry is a level word";
    // More than nine tenths, written without fractions: of 1000 level words, at least 901 need a
    // meaning.
    EXPECT_GT(withMeaning * 10, levelWords.size() * 9) << "nearly every level word has a meaning";
    EXPECT_TRUE(fs::exists(AssetsDir() / "Definitions" / "WORDNET-LICENSE.txt"));
    const std::string text = engine::FileIO::ReadAll(AssetsDir() / "Definitions" / "English.txt");
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

TEST(WordDefinitionsTest, DamagedLinesAreSkippedAndTheRestKept) {
    const std::string tooLong(WordDefinitions::MAX_DEFINITION_BYTES + 1, 'a');
    // Apart from the fault named, each line follows the form of a good one, so it is that fault
    // which gets it skipped.
    const std::pair<const char*, std::string> badLines[] = {
        {"no tabs", "CRANE noun a bird"},           {"one tab", "CRANE\tnoun a bird"},
        {"short word", "CRAN\tnoun\ta bird"},       {"lower case", "crane\tnoun\ta bird"},
        {"unknown part", "CRANE\tpronoun\ta bird"}, {"empty meaning", "CRANE\tnoun\t"},
        {"too long", "CRANE\tnoun\t" + tooLong},    {"control byte", "CRANE\tnoun\ta \x1b[31mbird"},
        {"a tab inside", "CRANE\tnoun\ta\tbird"},
    };
    for (const auto& [what, line] : badLines) {
        SCOPED_TRACE(what);
        WordDefinitions definitions;
        // The bad line sits between good ones, among a header, line ends of both kinds, a blank
        // line and a last line with no end. A result of 1 shows that the header and the blank line
        // are not counted as skipped, and the size of 2 that reading goes on after the fault.
        EXPECT_EQ(definitions.Parse("# header\r\nABBEY\tnoun\ta church\r\n" + line + "\n\nABBOT\tverb\tlead"),
                  1u);
        EXPECT_EQ(definitions.Size(), 2u);
        EXPECT_EQ(definitions.Describe("ABBEY"), "noun: a church");
        EXPECT_EQ(definitions.Describe("CRANE"), "");
    }
}

TEST(WordDefinitionsTest, AWordKeepsUpToThreeMeaningsInTheFilesOrder) {
    WordDefinitions definitions;
    EXPECT_EQ(definitions.Parse("TIGER\tnoun\ta fierce or audacious person\n"
                                "CRANE\tverb\tstretch the neck\n"
                                "TIGER\tnoun\tlarge feline of forests in most of Asia\n"
                                "TIGER\tadjective\tstriped\n"
                                "TIGER\tverb\tone too many\n"),
              1u)
        << "the fourth meaning of a word is skipped";
    // The size counts words, not meanings: four meanings are kept for TIGER and CRANE together.
    // The CRANE line between those of TIGER does not disturb their order.
    EXPECT_EQ(definitions.Size(), 2u);
    const auto& senses = definitions.Senses("TIGER");
    ASSERT_EQ(senses.size(), 3u);
    EXPECT_EQ(senses[1].definition, "large feline of forests in most of Asia");
    EXPECT_EQ(senses[2].partOfSpeech, "adjective");
    EXPECT_EQ(definitions.Describe("TIGER"), "noun: a fierce or audacious person") << "the most used";
    // "noun: a fierce or" takes 17 of the 20 bytes, and "audacious" would bring it to 27, so it
    // starts a new line. A blank line parts one meaning from the next, with none after the last.
    EXPECT_EQ(definitions.DescribeAll("TIGER", 20), "noun: a fierce or\naudacious person\n\n"
                                                    "noun: large feline\nof forests in most\nof Asia\n\n"
                                                    "adjective: striped");
    EXPECT_EQ(definitions.DescribeAll("CRANE", 40), "verb: stretch the neck");
    EXPECT_EQ(definitions.DescribeAll("ZEBRA", 40), "");
    EXPECT_TRUE(definitions.Senses("ZEBRA").empty());
}

TEST(WordDefinitionsTest, UnreadableFilesThrowAndKeepNothing) {
    fivefold_test::ScratchFolder assets{false};
    WordDefinitions definitions;
    // Gives the object something to lose, so the last check can show that neither failed load
    // cleared it.
    definitions.Parse("ABBEY\tnoun\ta church\n");
    EXPECT_THROW(definitions.Load(assets.Path(), "English"), std::exception) << "missing";
    fs::create_directories(assets / "Definitions");
    // One byte over the largest size allowed, so it is the size that is refused.
    engine::FileIO::WriteAtomic(assets / "Definitions" / "English.txt",
                                std::string(WordDefinitions::MAX_FILE_BYTES + 1, 'A'));
    EXPECT_THROW(definitions.Load(assets.Path(), "English"), std::exception) << "huge";
    EXPECT_EQ(definitions.Describe("ABBEY"), "noun: a church") << "a failed load changes nothing";
}

TEST(WordDefinitionsTest, WrapBreaksAtSpaces) {
    // Runs of spaces shrink to one and vanish at the ends. A word longer than the width starts on
    // a line of its own and is cut after 12 bytes, and what follows may share the line of its
    // remainder: "ongword x". In the last case 11 letters leave one byte free, too little for the
    // two-byte letter, which moves down whole.
    const std::pair<std::string, std::string> cases[] = {
        {"a large long-necked wading bird", "a large\nlong-necked\nwading bird"},
        {"short", "short"},
        {"", ""},
        {"  spaced   out  ", "spaced out"},
        {"unbreakablelongword x", "unbreakablel\nongword x"},
        {"a unbreakablelongword", "a\nunbreakablel\nongword"},
        {"exactly12chr", "exactly12chr"},
        // Two bytes a letter: a line of twelve bytes holds six, never half of one.
        {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
         "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\n\u00e9\u00e9\u00e9"},
        {"abcdefghijk\u00e9z", "abcdefghijk\n\u00e9z"},
    };
    for (const auto& [text, wrapped] : cases) {
        EXPECT_EQ(WordDefinitions::Wrap(text, 12), wrapped) << text;
    }
}

// The longest meaning the file may hold, one unbroken word: lines of the meaning screen's
// width, each whole UTF-8, nothing lost.
TEST(WordDefinitionsTest, AnUnbrokenMeaningIsWrappedLikeAnyOther) {
    for (const std::string& word : {std::string(WordDefinitions::MAX_DEFINITION_BYTES, 'x'), [] {
                                        std::string mixed;
                                        while (mixed.size() + 3 <= WordDefinitions::MAX_DEFINITION_BYTES) {
                                            // Characters of one and three bytes in turn make a
                                            // plain cut at 34 bytes fall inside a character sooner
                                            // or later.
                                            mixed += "a\u20ac"; // one byte, then three
                                        }
                                        return mixed;
                                    }()}) {
        const std::string wrapped = WordDefinitions::Wrap("noun: " + word, 34);
        std::string joined;
        std::size_t lines = 0;
        // Start may equal the size, so an empty line after a final line break would be counted
        // too. After the last line, end + 1 lies past the size and ends the loop.
        for (std::size_t start = 0; start <= wrapped.size();) {
            std::size_t end = wrapped.find('\n', start);
            end = end == std::string::npos ? wrapped.size() : end;
            const std::string line = wrapped.substr(start, end - start);
            EXPECT_LE(line.size(), 34u) << line;
            // A character split between two lines would leave both of them invalid, so checking
            // line by line finds it.
            EXPECT_TRUE(engine::Utf8::IsValid(line)) << line;
            joined += line;
            ++lines;
            start = end + 1;
        }
        // The space after "noun:" is missing because the line breaks there: the long word does not
        // fit beside it.
        EXPECT_EQ(joined, "noun:" + word);
        // A line may stay up to two bytes short of 34 when a three-byte character does not fit, so
        // 30 bytes a line is a cautious estimate. The 2 allows for the line with "noun:" and for a
        // last line that is not full.
        EXPECT_LE(lines, word.size() / 30 + 2);
    }
}
