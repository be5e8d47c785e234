/*
 * Checks how the game manager derives a lower-case two-letter country code from the locale
 * variables. The environment belongs to the whole process, so the fixture saves the variables
 * before each test and restores them afterwards; in between, the tests set them and ask the same
 * manager for the code.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/GameManager.h"
#include "app/Scenes.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "support/EngineTest.h"

using Tessory::Managers::GameManager;

namespace {

// Sets the three locale variables for one test and puts the old values back.
class DeviceCountryTest : public fivefold_test::EngineTest {
protected:
    // The index ties each name to its old value in _saved.
    static constexpr const char* VARIABLES[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

    void SetUp() override {
        EngineTest::SetUp();
        for (std::size_t i = 0; i < 3; ++i) {
            const char* value = std::getenv(VARIABLES[i]);
            // Copied into a string because a later setenv may invalidate the pointer from getenv.
            // An empty optional means the variable was unset, which differs from set but empty.
            _saved[i] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        _manager = &engine::GameObject::Create("GameManager").AddComponent<GameManager>();
    }
    void TearDown() override {
        // Drops the scene that a test registered, so it does not reach the next one.
        engine::SceneManager::UnregisterAll();
        for (std::size_t i = 0; i < 3; ++i) {
            Set(VARIABLES[i], _saved[i] ? _saved[i]->c_str() : nullptr);
        }
        EngineTest::TearDown();
    }
    // Null removes the variable, while "" leaves it set with no text; the cases need both.
    static void Set(const char* p_variable, const char* p_value) {
        if (p_value == nullptr) {
            unsetenv(p_variable);
        } else {
            setenv(p_variable, p_value, 1);
        }
    }

    GameManager* _manager = nullptr;

private:
    std::optional<std::string> _saved[3];
};

TEST_F(DeviceCountryTest, FirstSetLocaleVariableNamesTheCountry) {
    // LC_ALL comes before LC_MESSAGES and that before LANG. The code is the part after the
    // underscore and before the dot, in lower case: "fr_CA.UTF-8" gives "ca". A "C" in LC_ALL
    // still wins over a German LANG, so the answer there is "us", not "de".
    const struct {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* code;
    } cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", "de"},
        {nullptr, "pt_BR.UTF-8", "de_DE.UTF-8", "br"},
        {"fr_CA.UTF-8", "pt_BR.UTF-8", "de_DE.UTF-8", "ca"},
        {"", "", "it_IT", "it"},                  // empty counts as unset
        {"C", nullptr, "de_DE.UTF-8", "us"},      // the C locale is American English
        {nullptr, nullptr, "en", "us"},           // a language without a region
        {nullptr, nullptr, nullptr, "us"},        // nothing set at all
        {nullptr, nullptr, "es_419.UTF-8", "us"}, // not an ISO 3166 letter code
    };
    for (const auto& c : cases) {
        // All three are set in each round, nulls included, so neither the machine's own locale nor
        // the previous row shows through.
        Set("LC_ALL", c.lcAll);
        Set("LC_MESSAGES", c.lcMessages);
        Set("LANG", c.lang);
        EXPECT_EQ(_manager->DeviceCountryISOCode(), c.code)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

TEST_F(DeviceCountryTest, IsReadAgainOnEveryCallAndIgnoresTheFormattingCulture) {
    Set("LC_ALL", nullptr);
    Set("LC_MESSAGES", nullptr);
    Set("LANG", "nl_NL.UTF-8");
    // Registered with a builder that creates nothing, so the test stays with the manager alone.
    engine::SceneManager::Register(GAME_SCENE, [] {});
    Frames(1); // the game manager's creation step sets the formatting culture to "C"
    EXPECT_EQ(_manager->DeviceCountryISOCode(), "nl");
    // A code remembered from the first call would still be "nl" here.
    Set("LANG", "ja_JP.UTF-8");
    EXPECT_EQ(_manager->DeviceCountryISOCode(), "jp");
}

} // namespace
