/*
 * Runs a table of hard-mode cases through FirstBrokenRule and compares its message for the first
 * rule a guess breaks, or an empty text when it keeps them all. Earlier guesses are given as plain
 * words and their colours follow from the level word, so no case spells colours out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/HardModeRules.h"

using Tessory::Managers::HardModeRules;

namespace {

struct HardModeCase {
    const char* why;
    const char* levelWord;
    // Listed in the order played, which matters because yellow letters are asked for in the order
    // they were first shown.
    std::vector<std::string> judged;
    const char* hints; // one character a position, '.' for none
    const char* guess;
    const char* broken; // empty: the guess keeps every rule
};

// Needed copies are the most that a single row showed, not a sum: EARTH and MELON each show one E
// of SPEED, so EXTRA passes with one. Places are checked before counts. After BABES against ABBEY,
// ROBES has B and E in their green places but lacks both a second B and an A, and B is named
// because it was shown first.
const HardModeCase CASES[] = {
    {"nothing shown yet", "CRANE", {}, ".....", "FLUSH", ""},
    {"gray letters are free to use again", "CRANE", {"FLUSH"}, ".....", "FLUSH", ""},
    {"a green letter stays in its place", "CRANE", {"CHILD"}, ".....", "SLATE", "1st letter must be C"},
    {"greens come before yellows, leftmost first",
     "CRANE",
     {"TRACE"},
     ".....",
     "BLOKE",
     "2nd letter must be R"},
    {"a yellow letter must appear somewhere", "CRANE", {"ACORN"}, ".....", "BRICK", "Guess must contain A"},
    {"a yellow may stay at the same place", "CRANE", {"ACORN"}, ".....", "ACORN", ""},
    {"yellows in the order first shown", "CRANE", {"ACORN"}, ".....", "PAINT", "Guess must contain C"},
    {"rules of every earlier row add up", "CRANE", {"ACORN", "CHILD"}, ".....", "CRANE", ""},
    {"an earlier row's yellow is not forgotten",
     "CRANE",
     {"ACORN", "CHILD"},
     ".....",
     "CUBIC",
     "Guess must contain A"},
    // Repeated letters.
    {"two copies shown in one row need two", "SPEED", {"EERIE"}, ".....", "EVERY", ""},
    {"two copies shown in one row need two, not one",
     "SPEED",
     {"EERIE"},
     ".....",
     "BLEND",
     "Guess must contain E twice"},
    {"a green and a yellow copy: the green place first",
     "LEVEL",
     {"EERIE"},
     ".....",
     "BLAST",
     "2nd letter must be E"},
    {"a green and a yellow copy need two copies",
     "LEVEL",
     {"EERIE"},
     ".....",
     "BEAST",
     "Guess must contain E twice"},
    {"a green and a yellow copy kept", "LEVEL", {"EERIE"}, ".....", "REBEL", ""},
    {"a surplus gray copy asks for nothing more", "ABIDE", {"SPEED"}, ".....", "DEALT", ""},
    {"the green copy counts toward the count", "ABBEY", {"BABES"}, ".....", "OBBEY", "Guess must contain A"},
    {"the count comes in the order first shown",
     "ABBEY",
     {"BABES"},
     ".....",
     "ROBES",
     "Guess must contain B twice"},
    {"copies from two rows do not add up", "SPEED", {"EARTH", "MELON"}, ".....", "EXTRA", ""},
    // Hints.
    {"a hinted letter counts as found at its place", "CRANE", {}, "..A..", "BLOKE", "3rd letter must be A"},
    {"a hinted letter kept", "CRANE", {}, "..A..", "BEAST", ""},
    {"a short guess breaks the place rule", "CRANE", {"CHILD"}, ".....", "", "1st letter must be C"},
};

TEST(HardModeRulesTest, FirstBrokenRuleOnATableOfCases) {
    for (const HardModeCase& c : CASES) {
        // Comparing the whole message checks which rule comes first, not just that one was broken.
        // A failed case does not stop the rest.
        EXPECT_EQ(HardModeRules::FirstBrokenRule(c.levelWord, c.judged, c.hints, c.guess), c.broken) << c.why;
    }
}

} // namespace
