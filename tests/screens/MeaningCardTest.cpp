/*
 * Opens the meaning card by winning a level and checks its text in two ways: that well-known words
 * show the sense a player expects, and that the shipped definitions fit the label. OpenMeaningOf
 * does the playing and Meanings hands back the label, so the card must be open before Meanings is
 * called. The fit test takes its limits from one open card and then measures the other texts off
 * screen.
 */
#include "PlaySceneTest.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/LevelsDatabaseSO.h"
#include "core/WordDefinitions.h"
#include "platform/io/Paths.h"
#include "platform/render/OffscreenTarget.h"
#include "platform/render/TextCache.h"
#include "platform/ui/Text.h"
#include "screens/MeaningScreen.h"

using namespace fivefold_test;
using Tessory::Data::DataManager;
using Tessory::Managers::MeaningScreen;

namespace {

class MeaningCardTest : public PlaySceneTest {
protected:
    // Wins the level whose word is p_word in the first row and opens its meaning.
    void OpenMeaningOf(const std::string& p_word) {
        Tessory::Data::LevelsDatabaseSO shipped;
        // The level number is needed before the game starts, so the shipped word list is loaded
        // into a database of its own.
        shipped.fileName = "English";
        shipped.AddWordsToDatabase(engine::Paths::StreamingAssetsPath());
        const auto& levels = shipped.levelsList;
        const auto at = std::find(levels.begin(), levels.end(), p_word);
        ASSERT_NE(at, levels.end()) << p_word << " is a level word";
        // Levels count from 1 and the list from 0, so a word at index 41 is played as level 42.
        StartAt(static_cast<int>(at - levels.begin()) + 1);
        PlayFromDashboard();
        ASSERT_EQ(LevelWord(), p_word);
        world.Guess(p_word);
        world.Seconds(6);
        ASSERT_TRUE(world.Tap(MeaningScreen::BUTTON_NAME));
        world.Seconds(1);
    }
    engine::Text& Meanings() const {
        engine::GameObject* object = world.FindIn("MeaningScreen", "DefinitionLabel");
        EXPECT_NE(object, nullptr);
        return *object->GetComponent<engine::Text>();
    }
};

struct EverydaySense {
    const char* word;
    const char* everyday;
};

class MeaningCardSenseTest : public MeaningCardTest, public ::testing::WithParamInterface<EverydaySense> {};

TEST_P(MeaningCardSenseTest, WellKnownWordsShowTheirEverydaySense) {
    OpenMeaningOf(GetParam().word);
    const std::string text = Meanings().text;
    EXPECT_NE(text.find(GetParam().everyday), std::string::npos) << text;
    // Each sense puts one colon in the text, so counting colons counts the senses shown.
    const auto senses = static_cast<std::size_t>(std::count(text.begin(), text.end(), ':'));
    EXPECT_EQ(senses, DataManager::Definitions().Senses(GetParam().word).size()) << text;
    EXPECT_GE(senses, 2u) << text;
    EXPECT_LE(senses, Tessory::Data::WordDefinitions::MAX_SENSES);
}

// WordNet lists these first by another sense ("a fierce or audacious person", the flesh of
// the trout, the poet Crane): the card must reach the one a player means.
INSTANTIATE_TEST_SUITE_P(Words, MeaningCardSenseTest,
                         ::testing::Values(EverydaySense{"TIGER", "feline"}, EverydaySense{"TROUT", "fishes"},
                                           EverydaySense{"CRANE", "bird"}),
                         [](const ::testing::TestParamInfo<EverydaySense>& p_info) {
                             // The word becomes part of the test's name, so it must be unique and
                             // hold only characters a test name allows.
                             return p_info.param.word;
                         });

TEST_F(MeaningCardTest, EveryShippedMeaningFitsTheCardWithoutShrinking) {
    OpenMeaningOf("TIGER");
    const engine::Text& label = Meanings();
    const engine::Rect rect = label.gameObject().Rect().CanvasRect();
    // The margin is taken off both sides: a label 600 wide with a margin of 20 leaves 560 for
    // text.
    const float roomWidth = rect.width - 2 * label.MarginFor(rect.width);

    // One pixel a canvas unit, as the 1080-unit canvas draws on a phone of that width.
    engine::OffscreenTarget target(1080, 1920);
    engine::TextCache texts(target.Renderer(),
                            engine::Paths::StreamingAssetsPath() / "fonts" / "DejaVuSans-Bold.ttf");
    ASSERT_TRUE(texts.HasFont());
    const int pixels = static_cast<int>(std::lround(label.fontSize));
    std::size_t measured = 0;
    const auto& levels = DataManager::LevelsDatabase().levelsList;
    // The set measures a word once even if several levels use it; repeats would push the count
    // past the number of definitions.
    for (const std::string& word : std::set<std::string>(levels.begin(), levels.end())) {
        const std::string text =
            DataManager::Definitions().DescribeAll(word, MeaningScreen::DEFINITION_WIDTH);
        int width = 0;
        int height = 0;
        // Words without a meaning are skipped, and so is a text that cannot be measured.
        if (text.empty() || !texts.Measure(text, pixels, width, height)) {
            continue;
        }
        ++measured;
        EXPECT_LE(static_cast<float>(width), roomWidth) << word << ":\n" << text;
        EXPECT_LE(static_cast<float>(height), rect.height) << word << ":\n" << text;
    }
    // Catches definitions the loop skipped or never met, which would otherwise pass unmeasured.
    EXPECT_EQ(measured, DataManager::Definitions().Size());
}

} // namespace
