/*
 * Checks that objects survive the trip to JSON text and back, and that bad text is refused without
 * harm. Each sample type names its fields once in a static visitor function, which both writing
 * and reading go through, so that list alone decides what is saved and in which order. The later
 * tests go below this to the plain text parser: its errors, its depth limit and its compact
 * output.
 */
#include <gtest/gtest.h>

#include "platform/io/JsonFields.h"
#include "platform/io/JsonText.h"

namespace {

using engine::JsonError;
using engine::JsonFields;
using engine::JsonText;
using nlohmann::ordered_json;

// Saved as its number, so the values are part of the file format; the gap before 3 shows that the
// value is written, not the position.
enum class E_State { Base = 0, NotInWord = 1, CorrectSpot = 3 };

struct Letter {
    std::string _letter = "A";
    E_State _state = E_State::Base;

    // Self is a template parameter so that one list can serve both a const object being written
    // and a mutable one being filled.
    template <typename Self, typename Visitor>
    static void Fields(Self& p_self, Visitor& p_visit) {
        p_visit("_letter", p_self._letter);
        p_visit("_state", p_self._state);
    }
};

struct Row {
    std::vector<Letter> _letters;
    bool _submitted = false;
    // The elements of a vector<bool> are packed bits, not bool objects, so code that binds a bool&
    // to each element can't handle this list.
    std::vector<bool> _hints;

    template <typename Self, typename Visitor>
    static void Fields(Self& p_self, Visitor& p_visit) {
        p_visit("_letters", p_self._letters);
        p_visit("_submitted", p_self._submitted);
        p_visit("_hints", p_self._hints);
    }
};

// Declared in an order that is not alphabetical, to see that order is kept.
class Progress {
public:
    template <typename Self, typename Visitor>
    static void Fields(Self& p_self, Visitor& p_visit) {
        p_visit("_wasTutorialShown", p_self._wasTutorialShown);
        p_visit("_currentLevel", p_self._currentLevel);
        p_visit("_coins", p_self._coins);
        p_visit("_ratio", p_self._ratio);
        p_visit("_name", p_self._name);
        p_visit("_row", p_self._row);
        p_visit("_history", p_self._history);
        p_visit("_payload", p_self._payload);
        p_visit("_small", p_self._small);
    }

    bool _wasTutorialShown = false;
    int _currentLevel = 1;
    int _coins = 500;
    float _ratio = 0.5f;
    std::string _name;
    Row _row;
    std::vector<int> _history;
    // Keeps its keys in insertion order, where the plain json type would sort them; the first test
    // expects "z" before "a".
    ordered_json _payload;
    // The narrow type gives the range checks a small limit: 255 fits, 256 and -1 don't.
    std::uint8_t _small = 0;
    // Left out of Fields on purpose, so it must neither be written nor changed by reading.
    int _notSaved = 9;
};

TEST(JsonFields, WritesDeclaredFieldsInOrderCompactly) {
    Progress p;
    p._wasTutorialShown = true;
    p._currentLevel = 12;
    p._coins = 675;
    // The two bytes are one UTF-8 letter, expected to come out unescaped, while the quotes need a
    // backslash.
    p._name = "caf\xC3\xA9 \"q\"";
    p._row._letters = {{"H", E_State::CorrectSpot}, {"I", E_State::NotInWord}};
    p._history = {1, 2};
    p._payload = ordered_json::parse(R"({"z":1,"a":[true]})");
    EXPECT_EQ(
        JsonFields::WriteText(p),
        R"({"_wasTutorialShown":true,"_currentLevel":12,"_coins":675,"_ratio":0.5,"_name":"café \"q\"",)"
        R"("_row":{"_letters":[{"_letter":"H","_state":3},{"_letter":"I","_state":1}],"_submitted":false,"_hints":[]},)"
        R"("_history":[1,2],"_payload":{"z":1,"a":[true]},"_small":0})");
}

TEST(JsonFields, ReadingReplacesOnlyThePresentFields) {
    Progress p;
    p._history = {7};
    // The nested object follows the same rule as the outer one: only _submitted is named, so only
    // it changes. An unknown key is skipped without an error.
    JsonFields::ReadText(p, R"({"_coins":42,"_row":{"_submitted":true},"_history":[],"_unknown":"ignored"})");
    EXPECT_EQ(p._coins, 42);
    EXPECT_EQ(p._currentLevel, 1); // absent: kept
    EXPECT_TRUE(p._row._submitted);
    EXPECT_TRUE(p._row._letters.empty());
    EXPECT_TRUE(p._history.empty()); // a present list replaces the old one
    EXPECT_EQ(p._notSaved, 9);
}

TEST(JsonFields, RoundTripKeepsEveryField) {
    Progress p;
    p._wasTutorialShown = true;
    p._currentLevel = -3;
    // 0.1f has no exact binary form, so the text must carry enough digits to read back as the very
    // same float.
    p._ratio = 0.1f;
    p._row._letters = {{"Z", E_State::CorrectSpot}};
    p._row._hints = {true, false, true};
    p._payload = "text";
    p._small = 255;
    Progress q;
    JsonFields::ReadText(q, JsonFields::WriteText(p));
    // Comparing the two texts covers all listed fields without an equality operator for each type.
    EXPECT_EQ(JsonFields::WriteText(q), JsonFields::WriteText(p));
    EXPECT_EQ(q._ratio, 0.1f);
    EXPECT_EQ(q._row._hints, (std::vector<bool>{true, false, true}));
}

// A failed read must leave the object as it was, even when other fields in the text were good: in
// the first case _coins has to stay 500, not become 1. Paths name nested fields and list
// positions, as in _row._letters[0]._state, and a wrong outermost value is called "the text".
TEST(JsonFields, WrongTypesThrowNamingTheFieldAndChangeNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"_coins":1,"_wasTutorialShown":1})", "_wasTutorialShown must be true or false, found number"},
        {R"({"_coins":"675"})", "_coins must be a whole number, found string"},
        {R"({"_coins":1.5})", "_coins must be a whole number, found number"},
        {R"({"_coins":3000000000})", "_coins is out of range"},
        {R"({"_coins":-3000000000})", "_coins is out of range"},
        {R"({"_small":256})", "_small is out of range"},
        {R"({"_small":-1})", "_small is out of range"},
        {R"({"_ratio":"x"})", "_ratio must be a number, found string"},
        {R"({"_name":null})", "_name must be a string, found null"},
        {R"({"_history":{}})", "_history must be an array, found object"},
        {R"({"_history":[1,"2"]})", "_history[1] must be a whole number, found string"},
        {R"({"_row":[]})", "_row must be an object, found array"},
        {R"({"_row":{"_letters":[{"_state":"x"}]}})", "_row._letters[0]._state must be a whole number"},
        {R"([1,2])", "the text must be an object, found array"},
        {R"("text")", "the text must be an object, found string"},
    };
    for (const auto& [text, message] : cases) {
        // A fresh object per case, so that a failure in one can't disturb the next.
        Progress p;
        const std::string before = JsonFields::WriteText(p);
        try {
            JsonFields::ReadText(p, text);
            ADD_FAILURE() << "no error for " << text;
        } catch (const JsonError& e) {
            // Only a part has to match, so an expected message may leave off its ending.
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << text << " -> " << e.what();
        }
        EXPECT_EQ(JsonFields::WriteText(p), before) << text;
    }
}

TEST(JsonText, BadTextsAreRefusedWithoutLibraryExceptions) {
    // The texts are std::string because one holds a nul byte: its length of 7 is passed
    // explicitly, since a plain literal would be cut at the nul. 1e400 is valid JSON but beyond
    // the largest double, about 1.8e308.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"truncated", R"({"_coins":5)"},
        {"trailing garbage", "{} x"},
        {"number out of range", "[1e400]"},
        {"not UTF-8 in a string", "[\"\xff\"]"},
        {"not UTF-8 outside", "\xfe{}"},
        {"nul byte", std::string("{\"a\":\0}", 7)},
    };
    for (const auto& [name, text] : cases) {
        std::string error;
        EXPECT_FALSE(JsonText::TryParse(text, 64, &error).has_value()) << name;
        EXPECT_FALSE(error.empty()) << name;
        // The same text must fail both ways: TryParse gives no value and a message, Parse throws
        // JsonError rather than the library's own type.
        EXPECT_THROW(JsonText::Parse(text), JsonError) << name;
    }
}

TEST(JsonText, NestingDeeperThanTheLimitIsRefused) {
    const auto nested = [](int p_depth) { return std::string(p_depth, '[') + std::string(p_depth, ']'); };
    // The limit itself is still allowed: "[[[]]]" passes at 3 and one more level fails. Objects
    // count as levels just as arrays do.
    EXPECT_TRUE(JsonText::TryParse(nested(3), 3).has_value());
    std::string error;
    EXPECT_FALSE(JsonText::TryParse(nested(4), 3, &error).has_value());
    EXPECT_EQ(error, "nesting deeper than 3 levels");
    EXPECT_FALSE(JsonText::TryParse(R"({"a":{"b":{"c":{}}}})", 3).has_value());
    // Far deeper than any stack would take, with the default limit.
    EXPECT_FALSE(JsonText::TryParse(nested(200000)).has_value());
    EXPECT_TRUE(JsonText::TryParse(nested(200), 0).has_value()); // 0: no limit
}

TEST(JsonText, CompactNeverThrowsOnBadUtf8) {
    // The literal is split because a hex escape takes every hex digit that follows, and "b" is
    // one.
    ordered_json value = {{"k", std::string("a\xff"
                                            "b")}};
    // The invalid byte becomes U+FFFD, which is EF BF BD in UTF-8. The JSON library's default dump
    // would throw here instead.
    EXPECT_EQ(JsonText::Compact(value), "{\"k\":\"a\xEF\xBF\xBD"
                                        "b\"}");
}

} // namespace
