/*
 * Pins two fixed date patterns, the month-first one in both directions and the year-first one for
 * formatting. Expected times are built from chrono calendar values, so no time zone enters into
 * them. Parsing answers with an optional, empty for text that strays from the pattern or names no
 * real date. The last test changes the locale of the whole process and has to put it back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <locale>

#include "platform/io/DateTimeText.h"

namespace {

using engine::DateTimeText;
using namespace std::chrono;

TEST(DateTimeText, FormatsAndParsesTheInvariantPattern) {
    // Covers both ends of the range, years 1 and 9999, a leap day, and a time before 1970. That
    // one has a negative second count, where rounding toward zero would give the wrong day and
    // hour.
    const std::pair<DateTimeText::Seconds, std::string> cases[] = {
        {sys_days{2024y / March / 7} + 18h + 5min + 9s, "03/07/2024 18:05:09"},
        {sys_days{2024y / February / 29} + 0h, "02/29/2024 00:00:00"},
        {sys_days{1999y / December / 31} + 23h + 59min + 59s, "12/31/1999 23:59:59"},
        {DateTimeText::MinValue(), "01/01/0001 00:00:00"},
        {sys_days{9999y / December / 31} + 23h + 59min + 59s, "12/31/9999 23:59:59"},
        {sys_days{1969y / July / 20} + 20h + 17min, "07/20/1969 20:17:00"}, // before the epoch
    };
    for (const auto& [time, text] : cases) {
        EXPECT_EQ(DateTimeText::FormatInvariant(time), text);
        EXPECT_EQ(DateTimeText::ParseInvariant(text), time) << text;
    }
    // Sub-second parts are dropped, not rounded.
    EXPECT_EQ(DateTimeText::FormatInvariant(system_clock::time_point(sys_days{2024y / March / 7} + 999ms)),
              "03/07/2024 00:00:00");
}

TEST(DateTimeText, ParseRefusesEverythingElse) {
    // Most entries differ from a valid text in one place only. "01/01/-024" even has the right
    // length, but a number reader that accepts a sign would take the year as -24.
    const char* bad[] = {
        "",
        "3/7/2024 18:05:09",     // one-digit fields
        "03/07/2024 6:05:09 PM", // 12-hour clock
        "2024-03-07 18:05:09",   // the other pattern
        "03/07/2024T18:05:09",
        " 03/07/2024 18:05:09",
        "03/07/2024 18:05:09 ",
        "13/01/2024 00:00:00", // month 13
        "00/01/2024 00:00:00",
        "02/30/2024 00:00:00", // 30 February
        "02/29/2023 00:00:00", // not a leap year
        "01/01/0000 00:00:00", // year 0
        "01/01/2024 24:00:00",
        "01/01/2024 00:60:00",
        "01/01/2024 00:00:60",
        "01/0a/2024 00:00:00",
        "01/01/-024 00:00:00",
    };
    for (const char* text : bad) {
        EXPECT_FALSE(DateTimeText::ParseInvariant(text).has_value()) << '"' << text << '"';
    }
}

TEST(DateTimeText, SortablePattern) {
    EXPECT_EQ(DateTimeText::FormatSortable(sys_days{2024y / March / 7} + 18h + 5min + 9s),
              "2024-03-07 18:05:09");
    EXPECT_EQ(DateTimeText::FormatSortable(DateTimeText::MinValue()), "0001-01-01 00:00:00");
}

TEST(DateTimeText, TheDeviceLocaleChangesNothing) {
    // Copied into a string because later setlocale calls may overwrite the text the returned
    // pointer refers to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    bool switched = false;
    for (const char* name : {"de_DE.UTF-8", "ar_SA.UTF-8", "fa_IR.UTF-8", "th_TH.UTF-8"}) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            // The C++ library may refuse a name that setlocale accepted. The C locale is switched
            // by then, so the checks below still mean something.
            try {
                std::locale::global(std::locale(name));
            } catch (const std::runtime_error&) {
            }
            switched = true;
            const auto time = sys_days{2024y / March / 7} + 18h + 5min + 9s;
            EXPECT_EQ(DateTimeText::FormatInvariant(time), "03/07/2024 18:05:09") << name;
            EXPECT_EQ(DateTimeText::ParseInvariant("03/07/2024 18:05:09"), time) << name;
        }
    }
    // Setting a named global C++ locale also sets the C locale, so the saved C locale has to be
    // restored second. Both come before GTEST_SKIP, which leaves the test.
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, previous.c_str());
    if (!switched) {
        GTEST_SKIP() << "no other locale installed";
    }
}

} // namespace
