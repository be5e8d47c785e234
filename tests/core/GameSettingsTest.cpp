/*
 * Checks how switches are read from and written to the preferences, and when the contrast event is
 * raised. Values are planted through PlayerPrefs to test reading, and read back from it to test
 * Set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameSettings.h"
#include "platform/io/PlayerPrefs.h"
#include "support/ScratchFolder.h"

using Tessory::Data::GameSettings;

namespace {

class GameSettingsTest : public ::testing::Test {
protected:
    fivefold_test::ScratchFolder data{true};
    // Runs after the scratch folder is built, and TearDown runs before it is destroyed, so both
    // reloads happen while the folder exists.
    void SetUp() override { engine::PlayerPrefs::Reload(); }
    void TearDown() override { engine::PlayerPrefs::Reload(); }
};

TEST_F(GameSettingsTest, OnlyOneAndZeroAreSwitchesAnythingElseReadsAsTheDefault) {
    EXPECT_TRUE(GameSettings::Music()) << "sound and haptics start on";
    EXPECT_TRUE(GameSettings::Haptics());
    EXPECT_FALSE(GameSettings::HardMode()) << "hard mode and high contrast start off";
    EXPECT_FALSE(GameSettings::HighContrast());

    engine::PlayerPrefs::SetFloat(GameSettings::HARD_MODE_KEY, 1);
    engine::PlayerPrefs::SetFloat(GameSettings::MUSIC_KEY, 0);
    EXPECT_TRUE(GameSettings::HardMode());
    EXPECT_FALSE(GameSettings::Music());

    // A hand-edited preferences file.
    engine::PlayerPrefs::SetFloat(GameSettings::HARD_MODE_KEY, 0.5f);
    engine::PlayerPrefs::SetString(GameSettings::MUSIC_KEY, "off");
    // Both switches held the opposite of their default a moment ago, so a remembered old value
    // would fail here.
    EXPECT_FALSE(GameSettings::HardMode());
    EXPECT_TRUE(GameSettings::Music());
}

TEST_F(GameSettingsTest, StoredAsFloatsAndTheContrastEventOnlyOnAChange) {
    std::vector<bool> raised;
    auto joined = GameSettings::OnHighContrastChanged.Join([&](bool p_on) { raised.push_back(p_on); });
    GameSettings::Set(GameSettings::HIGH_CONTRAST_KEY, true);
    GameSettings::Set(GameSettings::HIGH_CONTRAST_KEY, true);
    GameSettings::Set(GameSettings::HARD_MODE_KEY, true);
    GameSettings::Set(GameSettings::HIGH_CONTRAST_KEY, false);
    EXPECT_EQ(raised, (std::vector<bool>{true, false}));
    // The fallback of -1 tells a missing entry from a stored 0.
    EXPECT_EQ(engine::PlayerPrefs::GetFloat(GameSettings::HARD_MODE_KEY, -1), 1.0f);
    EXPECT_EQ(engine::PlayerPrefs::GetFloat(GameSettings::HIGH_CONTRAST_KEY, -1), 0.0f);
}

} // namespace
