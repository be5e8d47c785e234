/*
 * Checks that letters stand out from their fills in both palettes, and that switching the palette
 * recolours an open board and survives a restart. Colours are read from the live scene objects,
 * gathered as fill and letter pairs, and compared as 24-bit values. ScenePairs needs the play
 * scene to be open, and TilePairs needs its row to be on an active screen. The ratio itself comes
 * from the game's own BoardTheme.
 */
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/E_KeyCode.h"
#include "core/GameSettings.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/BoardPalette.h"
#include "screens/BoardTheme.h"
#include "screens/Key.h"
#include "screens/LetterBox.h"
#include "screens/PlaySceneTest.h"

using Tessory::Data::GameSettings;
using Tessory::Managers::BoardPalette;
using Tessory::Managers::BoardTheme;
using Tessory::Managers::E_KeyCode;
using Tessory::Managers::E_LetterState;
using Tessory::Managers::Key;
using Tessory::Managers::LetterBox;

namespace fivefold_test {
namespace {

// Packs a colour as 0xRRGGBB and drops alpha. Each channel is clamped and rounded, so 1, 0.5, 0
// becomes 255, 128, 0, or 0xFF8000. Rounding lets float colours be compared exactly with the
// palette's integers.
std::uint32_t Rgb(engine::Color p_color) {
    const auto channel = [](float p_value) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(p_value, 0.0f, 1.0f) * 255.0f));
    };
    return channel(p_color.r) << 16 | channel(p_color.g) << 8 | channel(p_color.b);
}

double Contrast(engine::Color p_fill, engine::Color p_letter) {
    return BoardTheme::ContrastRatio(Rgb(p_fill), Rgb(p_letter));
}

// The limit is inclusive: a pair at exactly 4.5 passes.
constexpr double MIN_CONTRAST = 4.5;
constexpr E_LetterState STATES[] = {E_LetterState::Base, E_LetterState::NotInWord,
                                    E_LetterState::IncorrectSpot, E_LetterState::CorrectSpot};

class PaletteContrastTest : public PlaySceneTest {
protected:
    // Every key, every box layer and every tile of the tutorial's example and the dashboard's
    // logo as the scene draws them, each a fill and the letter on it.
    struct Pair {
        std::string what;
        engine::Color fill;
        engine::Color letter;
    };
    // Reads the layers of a box whether or not they are showing, so no guesses have to be played:
    // 30 boxes with five layers give 150 pairs. Keys have a single image, so they must be put
    // through the states one at a time.
    std::vector<Pair> ScenePairs() {
        std::vector<Pair> pairs;
        for (int r = 0; r < 6; ++r) {
            for (int c = 0; c < 5; ++c) {
                LetterBox& box = *Board().Box(r, c);
                const std::string at = "box " + std::to_string(r) + "," + std::to_string(c);
                const auto image = [](engine::GameObject* p_object) {
                    return p_object->GetComponent<engine::Image>()->color;
                };
                pairs.push_back({at + " gray", image(box.grayGroup), box.grayLetterLabel->color});
                pairs.push_back({at + " yellow", image(box.yellowGroup), box.yellowLetterLabel->color});
                pairs.push_back({at + " green", image(box.greenGroup), box.greenLetterLabel->color});
                pairs.push_back({at + " hint",
                                 box.hintCanvasGroup->gameObject().GetComponent<engine::Image>()->color,
                                 box.hintLetterLabel->color});
                // The background of a typed letter is the group's Fill child, not an image on the
                // group itself.
                pairs.push_back(
                    {at + " typed", image(box.blackGroup->Child("Fill")), box.blackLetterLabel->color});
            }
        }
        // Each key through the four states it can show, as the board reports them.
        std::vector<Key*> keys;
        // Walks the key codes from 0 up to and including Backspace, so each code in that range
        // must have a key in the scene, named like KeyA.
        for (int code = 0; code <= static_cast<int>(E_KeyCode::Backspace); ++code) {
            const std::string name = "Key" + Tessory::Managers::KeyCodeName(static_cast<E_KeyCode>(code));
            keys.push_back(world.Find(name)->GetComponent<Key>());
        }
        for (const E_LetterState state : STATES) {
            for (Key* key : keys) {
                // The reset comes first so that the colour shown stems from this report alone, not
                // from the state of the pass before.
                key->BoardResetHandle();
                key->WordSubmitHandle(key->keyCode, state);
            }
            // The colours are read only after half a second, when the keys have had time to
            // change.
            world.Seconds(0.5);
            for (const Key* key : keys) {
                pairs.push_back(
                    {key->gameObject().Name() + " state " + std::to_string(static_cast<int>(state)),
                     key->keyImage->color, key->keyLabel->color});
            }
        }
        for (Key* key : keys) {
            // Leaves the keys without a state for the steps that follow.
            key->BoardResetHandle();
        }
        return pairs;
    }
    static std::vector<Pair> TilePairs(const std::string& p_row) {
        std::vector<Pair> pairs;
        engine::GameObject* row = engine::GameObject::FindActive(p_row);
        // Tiles are found by name, Tile0, Tile1 and so on, up to the first one missing. A row that
        // is absent or inactive gives an empty list.
        for (int i = 0; row != nullptr && row->Child("Tile" + std::to_string(i)) != nullptr; ++i) {
            engine::GameObject& tile = *row->Child("Tile" + std::to_string(i));
            // A tile with a Fill child shows that child's colour; a plain tile carries the colour
            // itself.
            engine::GameObject* fill = tile.Child("Fill") != nullptr ? tile.Child("Fill") : &tile;
            pairs.push_back({p_row + " tile " + std::to_string(i), fill->GetComponent<engine::Image>()->color,
                             tile.Child("Letter")->GetComponent<engine::Text>()->color});
        }
        return pairs;
    }
    static void ExpectReadable(const std::vector<Pair>& p_pairs, const char* p_palette) {
        for (const Pair& pair : p_pairs) {
            // EXPECT rather than ASSERT, so one run reports each pair that falls short, with both
            // colours in hex.
            EXPECT_GE(Contrast(pair.fill, pair.letter), MIN_CONTRAST)
                << p_palette << ": " << pair.what << " " << pair.fill.Hex() << " / " << pair.letter.Hex();
        }
    }
};

TEST_F(PaletteContrastTest, EveryTileAndKeyReachesFourAndAHalfToOneInBothPalettes) {
    // With the tutorial marked as shown, playing opens the bare board; the help button brings the
    // tutorial up later.
    WriteProgress({{"_wasTutorialShown", true}, {"_currentLevel", 3}, {"_coins", 500}});
    for (const bool highContrast : {false, true}) {
        const char* name = highContrast ? "high contrast" : "default";
        // Set before the game starts or restarts, so the dashboard logo is already drawn in the
        // palette under test.
        GameSettings::Set(GameSettings::HIGH_CONTRAST_KEY, highContrast);
        if (highContrast) {
            world.Restart();
        } else {
            world.Start();
        }
        world.Seconds(0.5);
        ExpectReadable(TilePairs("DashboardScreen/ScreenObject/Logo"), name);
        PlayFromDashboard();
        ExpectReadable(ScenePairs(), name);
        ASSERT_TRUE(world.Tap("HelpButton"));
        world.Seconds(0.5);
        const std::vector<Pair> example = TilePairs("TutorialScreen/ScreenObject/Card/ExampleRow");
        // An empty list would pass ExpectReadable, so the count is checked first; it also makes
        // example[0] valid.
        ASSERT_EQ(example.size(), 5u);
        ExpectReadable(example, name);
        // Ties the drawn tile to the chosen palette, which shows that the setting took effect and
        // the same colours were not measured twice.
        EXPECT_EQ(Rgb(example[0].fill), BoardPalette::For(highContrast).correct) << name;
    }
}

TEST_F(PaletteContrastTest, TheSwitchRecoloursTheBoardAndKeysAtOnceAndIsRemembered) {
    StartAt(3);
    PlayFromDashboard();
    const std::string word = LevelWord();
    for (const std::string& guess : Tessory::Data::DataManager::WordsDictionary().WordsDatabase()) {
        // Sharing the first letter turns box 0,0 and that letter's key to CorrectSpot, while not
        // being the level word keeps the level open.
        if (guess != word && guess[0] == word[0]) {
            world.Guess(guess);
            break;
        }
    }
    Key& first = *world.Find("Key" + word.substr(0, 1))->GetComponent<Key>();
    ASSERT_EQ(first.CachedState(), E_LetterState::CorrectSpot);
    ASSERT_EQ(Rgb(first.keyImage->color), BoardTheme::CORRECT_SPOT);

    ASSERT_TRUE(world.TapIn("GameScreen", "SettingsButton"));
    world.Seconds(0.5);
    ASSERT_TRUE(world.Tap("HighContrastToggle"));
    // One frame is all the switch gets, so a recolouring that waited for a later event would fail.
    world.Frames(1);
    const BoardPalette& orange = BoardPalette::HighContrast();
    EXPECT_EQ(Rgb(first.keyImage->color), orange.correct) << "the key shows its state in the new palette";
    EXPECT_EQ(Rgb(first.keyLabel->color), orange.correctLetter);
    LetterBox& box = *Board().Box(0, 0);
    EXPECT_EQ(Rgb(box.greenGroup->GetComponent<engine::Image>()->color), orange.correct);
    EXPECT_EQ(Rgb(box.greenLetterLabel->color), orange.correctLetter);

    ASSERT_TRUE(world.Tap("CloseSettingsButton"));
    world.Seconds(0.5);
    // Leaving by the back button before the restart lets the board be saved, so the judged first
    // row can be checked again.
    ASSERT_TRUE(world.Tap("BackButton"));
    world.Seconds(0.6);
    world.WatchAd();
    world.Restart();
    PlayFromDashboard();
    EXPECT_EQ(Rgb(Board().Box(0, 0)->greenGroup->GetComponent<engine::Image>()->color), orange.correct)
        << "the restored board comes back in the remembered palette";
    // Looked up again because the earlier reference belongs to the scene from before the restart.
    Key& restored = *world.Find("Key" + word.substr(0, 1))->GetComponent<Key>();
    EXPECT_EQ(Rgb(restored.keyImage->color), orange.correct);
}

} // namespace
} // namespace fivefold_test
