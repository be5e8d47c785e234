/*
 * Shows the last game's word as tiles with its definitions below. BuildMeaningScreen creates the
 * pop-up with placeholder content and stores the tile and label pointers; Open and CloseButton go
 * through ScreensManager, and ShowScreen fills in the real content. The statistics must therefore
 * hold the finished game before the screen is opened.
 */
#include "screens/MeaningScreen.h"

#include "assets/DataManager.h"
#include "core/StatisticsData.h"
#include "core/WordDefinitions.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"
#include "screens/AnalysisScreen.h"
#include "screens/MultiTargetButton.h"
#include "screens/ScreenTheme.h"
#include "screens/ScreensManager.h"

namespace Tessory::Managers {

using engine::GameObject;
using engine::Vec2;
using Theme = ScreenTheme;

void MeaningScreen::Awake() {
    ScreenBase::Awake();
    ClaimInstance(this);
}

void MeaningScreen::OnDestroy() {
    ReleaseInstance();
}

void MeaningScreen::Open() {
    if (ScreensManager* screens = ScreensManager::Instance()) {
        screens->ShowScreen(E_ScreenName::Meaning);
    }
}

void MeaningScreen::ShowScreen(bool p_Open) {
    ScreenBase::ShowScreen(p_Open);
    if (!p_Open) {
        return;
    }
    // The word is read anew at each opening, so a screen built once follows the latest game;
    // closing leaves the old content in place.
    const std::string& word = Data::DataManager::StatisticsData().LastGame().levelWord;
    PaintTiles(wordTiles, word, "CCCCC");
    if (definitionLabel != nullptr) {
        definitionLabel->text = Data::DataManager::Definitions().DescribeAll(word, DEFINITION_WIDTH);
    }
}

void MeaningScreen::CloseButton() {
    if (ScreensManager* screens = ScreensManager::Instance()) {
        screens->CloseCurrentScreen();
    }
}

MeaningScreen& BuildMeaningScreen(GameObject& p_parent) {
    constexpr Vec2 TOP{0.5f, 1};
    constexpr Vec2 TOP_RIGHT{1, 1};
    MeaningScreen& screen = Theme::Popup<MeaningScreen>(E_ScreenName::Meaning, p_parent);
    // Room for three meanings of up to three lines each (the definitions tool keeps each to
    // about two).
    GameObject& card = Theme::Card(*screen.screenObject, "Card", {920, 910}, 80);
    Theme::PlacedLabel(card, "Title", "MEANING", Theme::HEADING_SIZE, TOP, {0, -100}, {600, 100});
    const Theme::ThemedButton close = Theme::Button(card, "CloseButton", "\u2715", TOP_RIGHT, {-90, -90},
                                                    {100, 100}, Theme::BUTTON_NEUTRAL);
    // The listener keeps a reference to the screen, so the screen must live as long as the button
    // can be clicked.
    close.button->AddListener([&screen] { screen.CloseButton(); });
    screen.wordTiles = &Theme::Tiles(card, "Word", "?????", "CCCCC", TOP, {0, -250}, 110, 12);
    // DEFINITION_WIDTH has to suit this label: 860 units over 34 characters leaves about 25 units
    // for each. Change the box width or the text size and that constant needs another look.
    screen.definitionLabel = &Theme::PlacedLabel(card, "DefinitionLabel", "", Theme::BODY_SIZE * 0.8f, TOP,
                                                 {0, -590}, {860, 500}, Theme::TEXT);
    return screen;
}

} // namespace Tessory::Managers
