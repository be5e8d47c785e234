/*
 * Measures the canvas rectangles of cards, labels and the toast while the game runs in a test
 * world, and fails where text would shrink or boxes collide. The helpers at the top collect labels
 * by name and compare their measured size with their rectangles; CardLayoutTest adds the font they
 * share. ToastPlaceTest builds on that fixture and runs one check over a table of situations,
 * which Reach() plays up to. Rectangles are read after the world has run for a while, so the waits
 * before a measurement belong to the test.
 */
#include "PlaySceneTest.h"

#include <functional>
#include <stdexcept>
#include <vector>

#include "core/GameSettings.h"
#include "platform/io/Paths.h"
#include "platform/render/TextCache.h"
#include "platform/render/UiRenderer.h"
#include "platform/scene/RectTransform.h"
#include "platform/ui/Text.h"
#include "screens/SettingsScreen.h"
#include "screens/SettingsScreenBuilder.h"
#include "screens/Toast.h"

using namespace fivefold_test;
using engine::Rect;
using Tessory::Data::GameSettings;
using Tessory::Data::SettingEntry;

namespace {

// The labels below p_root whose object is named p_name.
void LabelsNamed(engine::GameObject& p_root, std::string_view p_name, std::vector<engine::Text*>& p_labels) {
    // Depth first and in child order. Matches are appended to what p_labels already holds, and the
    // search goes on below a match, so nested objects of the same name are found too.
    for (const auto& child : p_root.Children()) {
        if (child->Name() == p_name) {
            if (auto* text = child->GetComponent<engine::Text>()) {
                p_labels.push_back(text);
            }
        }
        LabelsNamed(*child, p_name, p_labels);
    }
}

// Whether the label is drawn at its own size: the renderer shrinks a text that does not fit
// its rectangle less its side margins (at one pixel a canvas unit, as on the reference canvas).
bool FitsAtItsSize(engine::TextCache& p_font, const engine::Text& p_label) {
    // The margin is taken off the width on both sides, while the height is compared whole. The
    // font size is rounded to a whole pixel size before measuring.
    const Rect rect = p_label.gameObject().Rect().CanvasRect();
    int width = 0;
    int height = 0;
    if (!p_font.Measure(p_label.text, static_cast<int>(std::lround(p_label.fontSize)), width, height)) {
        ADD_FAILURE() << "no font";
        return false;
    }
    return static_cast<float>(width) <= rect.width - 2 * p_label.MarginFor(rect.width) &&
           static_cast<float>(height) <= rect.height;
}

class CardLayoutTest : public PlaySceneTest {
protected:
    engine::TextCache font{nullptr, engine::Paths::StreamingAssetsPath() / engine::UiRenderer::FONT_FILE};

    // The labels show in one size, each fully at that size.
    void ExpectOneSize(const std::vector<engine::Text*>& p_labels, const char* p_what) {
        // Without this an empty list would make front() undefined. An ASSERT in a helper leaves
        // the helper alone, so the calling test runs on.
        ASSERT_FALSE(p_labels.empty()) << p_what;
        for (const engine::Text* label : p_labels) {
            EXPECT_FLOAT_EQ(label->fontSize, p_labels.front()->fontSize) << p_what << ": " << label->text;
            EXPECT_TRUE(FitsAtItsSize(font, *label))
                << p_what << ": '" << label->text << "' is drawn smaller";
        }
    }
};

TEST_F(CardLayoutTest, TheResultToolsAndTheSettingsSubtitlesEachReadInOneTypeSize) {
    StartAt(2);
    world.Seconds(1);
    ASSERT_TRUE(world.Tap("SettingsButton"));
    world.Seconds(1);
    std::vector<engine::Text*> subtitles;
    LabelsNamed(*world.Find("SettingsScreen"), "Detail", subtitles);
    // ExpectOneSize() judges just the labels it is given, so a row that lost its subtitle shows up
    // here and not there.
    EXPECT_EQ(subtitles.size(), GameSettings::All().size());
    ExpectOneSize(subtitles, "settings subtitles");
    ASSERT_TRUE(world.Tap("CloseSettingsButton"));
    world.Seconds(1);

    PlayFromDashboard();
    world.Guess(LevelWord());
    world.Seconds(7);
    std::vector<engine::Text*> tools;
    LabelsNamed(*world.Find("ResultTools"), "Label", tools);
    EXPECT_EQ(tools.size(), 4u);
    ExpectOneSize(tools, "result tools");
}

// A settings card for any number of switches: rows, then the version and licence lines, then
// DONE, none over another and all inside the card.
TEST_F(CardLayoutTest, TheSettingsCardGrowsWithItsSwitches) {
    StartAt(2);
    world.Seconds(0.5);
    const std::span<const SettingEntry> real = GameSettings::All();
    // The counts run from one row to two more than the game has. Entries repeat to fill the longer
    // lists: with three real settings, a count of five takes entries 0, 1, 2, 0, 1. The remainder
    // needs at least one real setting.
    for (const std::size_t count : {std::size_t{1}, real.size(), real.size() + 1, real.size() + 2}) {
        std::vector<SettingEntry> settings;
        for (std::size_t i = 0; i < count; ++i) {
            settings.push_back(real[i % real.size()]);
        }
        engine::GameObject& parent = engine::GameObject::Create("Probe" + std::to_string(count));
        parent.Rect().Stretch();
        Tessory::Managers::SettingsScreen& screen = Tessory::Managers::BuildSettingsScreen(parent, settings);
        engine::GameObject& card = *screen.screenObject->Child("Card");
        const auto rectOf = [&](std::string_view p_name) { return card.Child(p_name)->Rect().CanvasRect(); };
        const Rect cardRect = card.Rect().CanvasRect();
        // Checks the vertical direction alone; the sides of the card are not compared.
        const auto inside = [&](const Rect& p_rect) {
            return p_rect.y >= cardRect.y && p_rect.y + p_rect.height <= cardRect.y + cardRect.height;
        };
        // Rectangles have y at their lower edge and grow upwards, so "above" holds the lower edge
        // of the last thing passed. With the title at y 500, a row 80 high may start at 420 at
        // most, and 420 is then the limit for the next one.
        float above = rectOf("Title").y;
        int rows = 0;
        for (const auto& child : card.Children()) {
            // Relies on the rows being children of the card in their order from top to bottom;
            // another order would fail the comparison even if no two rows touched.
            if (child->Name().ends_with("ToggleRow")) {
                const Rect row = child->Rect().CanvasRect();
                EXPECT_LE(row.y + row.height, above) << count << " switches: row " << rows;
                above = row.y;
                ++rows;
            }
        }
        EXPECT_EQ(rows, static_cast<int>(count));
        // Carries on from the last row's lower edge, so the order of these names is the order
        // expected on the card.
        for (const char* line : {"Version", "Licences", "FontLicence"}) {
            const Rect rect = rectOf(line);
            EXPECT_LE(rect.y + rect.height, above) << count << " switches: " << line;
            EXPECT_TRUE(inside(rect)) << count << " switches: " << line;
            above = rect.y;
        }
        const Rect done = rectOf("CloseSettingsButton");
        EXPECT_LE(done.y + done.height, above) << count << " switches: DONE covers the lines above it";
        EXPECT_TRUE(inside(done)) << count << " switches";
        EXPECT_LE(cardRect.height, engine::RectTransform::s_rootRect.height) << count << " switches";
        engine::GameObject::Destroy(parent);
        world.Frames(1);
    }
}

// Loses a level and compares the four buttons of the pop-up with its card, here on both axes.
TEST_F(CardLayoutTest, TheGameOverCardHoldsAllItsButtons) {
    PlayingAt(2);
    LoseTheLevel();
    // Ends the test if the pop-up is not open, since the lines below use what Find() returns
    // without a check.
    ASSERT_EQ(Queue(), "GameScreen,GameOverScreen");
    const Rect card = world.Find("GameOverScreen/ScreenObject/Card")->Rect().CanvasRect();
    for (const char* button :
         {"RevealAndNextButton", "TryAgainButton", "StatisticsButton", "AnalysisButton"}) {
        const Rect rect = world.FindIn("GameOverScreen", button)->Rect().CanvasRect();
        EXPECT_TRUE(rect.x >= card.x && rect.x + rect.width <= card.x + card.width && rect.y >= card.y &&
                    rect.y + rect.height <= card.y + card.height)
            << button << " is not inside the card";
    }
}

// The shared area of two rectangles. For {0, 0, 10, 10} and {6, 8, 10, 10} the width is 10 - 6 =
// 4, the height 10 - 8 = 2 and the result 8. Edges that just touch give 0. Both sides are tested
// on their own because two negative ones would multiply to a positive area.
float Overlap(const Rect& p_a, const Rect& p_b) {
    const float w = std::min(p_a.x + p_a.width, p_b.x + p_b.width) - std::max(p_a.x, p_b.x);
    const float h = std::min(p_a.y + p_a.height, p_b.y + p_b.height) - std::max(p_a.y, p_b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// A message shows where it hides nothing the player reads at that moment.
struct ToastCase {
    // Serves as the key Reach() branches on and as the test's name, so it must be unique and made
    // of letters, digits or underscores.
    const char* situation;
    std::vector<std::string> readable; // "Screen/Name", or "rows" for the board's rows in use
};
const ToastCase TOAST_CASES[] = {
    {"TypingTheSecondRowUnderTheBanner",
     {"GameScreen/LevelGroup", "GameScreen/CoinsGroup", "GameScreen/SettingsButton", "rows",
      "GameScreen/Keyboard", "GameScreen/BottomGroup"}},
    {"TypingTheLastRow",
     {"GameScreen/LevelGroup", "GameScreen/CoinsGroup", "rows", "GameScreen/Keyboard",
      "GameScreen/BottomGroup"}},
    {"ALevelJustWon",
     {"ResultScreen/ResultTools", "ResultScreen/CoinsGroup", "ResultScreen/LevelCompletedGroup",
      "ResultScreen/IntelligenceLabel", "ResultScreen/IntelligenceCaption", "ResultScreen/LevelButton",
      "ResultScreen/ClaimAdGroup"}},
    {"TheStatisticsOverTheDashboard", {"StatisticsScreen/Card"}},
};

// Runs the toast check once for each entry of TOAST_CASES.
class ToastPlaceTest : public CardLayoutTest, public ::testing::WithParamInterface<ToastCase> {
protected:
    // Brings the game to the named situation. A name without a branch of its own ends in the last
    // one, the statistics, so a new case needs a new branch.
    void Reach(std::string_view p_situation) {
        if (p_situation == "TypingTheSecondRowUnderTheBanner") {
            PlayingAt(2);
            // Gives the banner time to appear before the row is typed.
            world.Seconds(3);
            world.Guess(WrongWord());
            world.Type("CR");
            world.Seconds(0.5);
        } else if (p_situation == "TypingTheLastRow") {
            PlayingAt(1);
            // Five wrong guesses use up rows 0 to 4, which leaves row 5, the last of six, for the
            // two letters typed next.
            for (int row = 0; row < 5; ++row) {
                world.Guess(WrongWord(row));
            }
            world.Type("CR");
            world.Seconds(0.5);
        } else if (p_situation == "ALevelJustWon") {
            PlayingAt(2);
            world.Guess(LevelWord());
            world.Seconds(7);
        } else {
            StartAt(2);
            world.Seconds(1);
            ASSERT_TRUE(world.Tap("StatisticsButton"));
            world.Seconds(1);
        }
    }
};

TEST_P(ToastPlaceTest, AToastHidesNothingAPlayerReads) {
    const ToastCase& c = GetParam();
    Reach(c.situation);
    Tessory::Managers::Toast::Show("Not in word list");
    world.Frames(10);
    const Rect toast = world.Find("Toast/Panel")->Rect().CanvasRect();
    for (const std::string& name : c.readable) {
        std::vector<Rect> rects;
        if (name == "rows") {
            // The current row is included: on the second row CurrentRow() is 1 and ten boxes are
            // checked. Rows still unused may be covered.
            for (int row = 0; row <= Board().CurrentRow(); ++row) {
                for (int column = 0; column < 5; ++column) {
                    rects.push_back(Board().Box(row, column)->gameObject().Rect().CanvasRect());
                }
            }
        } else {
            const std::size_t slash = name.find('/');
            engine::GameObject* object = world.FindIn(name.substr(0, slash), name.substr(slash + 1));
            // Ends the test on a name that no longer exists, before the pointer is used.
            ASSERT_NE(object, nullptr) << name;
            rects.push_back(object->Rect().CanvasRect());
        }
        for (const Rect& rect : rects) {
            EXPECT_EQ(Overlap(toast, rect), 0) << "the toast hides " << name << " at " << rect.y << "+"
                                               << rect.height << "; toast " << toast.y << "+" << toast.height;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Situations, ToastPlaceTest, ::testing::ValuesIn(TOAST_CASES),
                         [](const ::testing::TestParamInfo<ToastCase>& p_info) {
                             // The situation becomes the last part of the test's name, as in
                             // Situations/ToastPlaceTest.AToastHidesNothingAPlayerReads/ALevelJustWon.
                             return p_info.param.situation;
                         });

// A key no switch has is a mistake of the caller, not a switch that reads as another one.
TEST_F(CardLayoutTest, AnUnknownSwitchIsAnError) {
    StartAt(2);
    world.Seconds(0.5);
    EXPECT_THROW(GameSettings::IsOn("Settings.Sound"), std::invalid_argument);
    EXPECT_THROW(GameSettings::Set("Settings.Colours", true), std::invalid_argument);
    auto* settings = dynamic_cast<Tessory::Managers::SettingsScreen*>(Screens().settingsScreen);
    ASSERT_NE(settings, nullptr);
    // The key lacks one letter of a real one, so a lookup that fell back on another entry would
    // return a button here instead of throwing.
    EXPECT_THROW(settings->ToggleButton("Settings.HighContrst"), std::invalid_argument);
    EXPECT_FALSE(GameSettings::HighContrast()) << "no other switch flips in its place";
}

} // namespace
