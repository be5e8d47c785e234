/*
 * Runs engine::ParseDecimal over a table of accepted and refused spellings while the process is
 * switched to a German locale, where a reader that obeys the C locale would expect a comma.
 * Without that locale the table is still checked under the current one, and the test is then
 * marked as skipped.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/io/NumberText.h"

namespace {

TEST(NumberText, ReadsDecimalsTheSameInEveryLocaleAndRejectsAnythingElse) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"0.25", true, 0.25}, {"-3", true, -3},    {"12", true, 12},    {"1e-3", true, 0.001},
        {"2.", true, 2},      {".5", true, 0.5},   {"1E+2", true, 100}, {"", false, 0},
        {"+1", false, 0},     {" 1", false, 0},    {"1 ", false, 0},    {"2s", false, 0},
        {"1,5", false, 0},    {"0x10", false, 0},  {"nan", false, 0},   {"inf", false, 0},
        {"1e400", false, 0},  {"1e", false, 0},    {".", false, 0},     {"-", false, 0},
        {"--1", false, 0},    {"1.2.3", false, 0}, {"1e+", false, 0},
    };
    // A German locale writes the decimal point as a comma; C's own readers follow it.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // The current name was copied into a string above because this call may overwrite the buffer
    // setlocale returned.
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double value = -99;
        EXPECT_EQ(engine::ParseDecimal(c.text, value), c.ok);
        EXPECT_DOUBLE_EQ(value, c.ok ? c.value : -99); // untouched when refused
    }
    // The locale belongs to the whole process, and GTEST_SKIP returns from the test, so it is put
    // back first.
    std::setlocale(LC_ALL, previous.c_str());
    if (!german) {
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/setup-deps makes it)";
    }
}

} // namespace
