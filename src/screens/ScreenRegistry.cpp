/*
 * Holds the one table that ties each screen's name to its object name, type, sort order, back
 * behaviour, manager field and build function. Find searches it, Get turns a failed search into an
 * exception, and BuildAll walks it from top to bottom to create the screens and hand them to the
 * manager. The table is constant and lives as long as the program, so entries may be kept by
 * pointer or reference. Build order and sort order are independent: Statistics is built after
 * Settings, yet its 42 places it below the 60 of Settings.
 */
#include "screens/ScreenRegistry.h"

#include <stdexcept>
#include <string>

#include "screens/AnalysisScreen.h"
#include "screens/DailyResultScreen.h"
#include "screens/DailyResultScreenBuilder.h"
#include "screens/DashboardScreen.h"
#include "screens/DashboardScreenBuilder.h"
#include "screens/GameOverScreen.h"
#include "screens/GameOverScreenBuilder.h"
#include "screens/GameScreen.h"
#include "screens/GameScreenBuilder.h"
#include "screens/MeaningScreen.h"
#include "screens/NoCoinsScreen.h"
#include "screens/NoCoinsScreenBuilder.h"
#include "screens/ResultScreen.h"
#include "screens/ResultScreenBuilder.h"
#include "screens/ScreenBase.h"
#include "screens/ScreensManager.h"
#include "screens/SettingsScreen.h"
#include "screens/SettingsScreenBuilder.h"
#include "screens/StatisticsScreen.h"
#include "screens/TutorialScreen.h"
#include "screens/TutorialScreenBuilder.h"

namespace Tessory::Managers {

namespace {

// The game over offers only its two ways on: back and its backdrop leave it where it is.
const ScreenEntry ENTRIES[] = {
    {E_ScreenName::Dashboard, "DashboardScreen", E_ScreenType::Full, 0, nullptr, false,
     &ScreensManager::dashboardScreen,
     [](engine::GameObject& p) -> ScreenBase& { return BuildDashboardScreen(p); }},
    {E_ScreenName::Game, "GameScreen", E_ScreenType::Full, 10, "BackButton", false,
     &ScreensManager::gameScreen, [](engine::GameObject& p) -> ScreenBase& { return BuildGameScreen(p); }},
    {E_ScreenName::Result, "ResultScreen", E_ScreenType::Full, 20, nullptr, false,
     &ScreensManager::resultScreen,
     [](engine::GameObject& p) -> ScreenBase& { return BuildResultScreen(p); }},
    {E_ScreenName::GameOver, "GameOverScreen", E_ScreenType::Overlay, 30, nullptr, false,
     &ScreensManager::gameOverScreen,
     [](engine::GameObject& p) -> ScreenBase& { return BuildGameOverScreen(p); }},
    {E_ScreenName::NoCoins, "NoCoinsScreen", E_ScreenType::Overlay, 40, "NoButton", true,
     &ScreensManager::noCoinsScreen,
     [](engine::GameObject& p) -> ScreenBase& { return BuildNoCoinsScreen(p); }},
    {E_ScreenName::Tutorial, "TutorialScreen", E_ScreenType::Overlay, 50, "CloseTutorialScreenButton", true,
     &ScreensManager::tutorialScreen,
     [](engine::GameObject& p) -> ScreenBase& { return BuildTutorialScreen(p); }},
    {E_ScreenName::DailyResult, "DailyResultScreen", E_ScreenType::Overlay, 55, "CloseDailyResultButton",
     true, &ScreensManager::dailyResultScreen,
     [](engine::GameObject& p) -> ScreenBase& { return BuildDailyResultScreen(p); }},
    {E_ScreenName::Settings, "SettingsScreen", E_ScreenType::Overlay, 60, "CloseSettingsButton", true,
     &ScreensManager::settingsScreen,
     [](engine::GameObject& p) -> ScreenBase& { return BuildSettingsScreen(p); }},
    {E_ScreenName::Statistics, "StatisticsScreen", E_ScreenType::Overlay, 42, "CloseButton", true, nullptr,
     [](engine::GameObject& p) -> ScreenBase& { return BuildStatisticsScreen(p); }},
    {E_ScreenName::Meaning, "MeaningScreen", E_ScreenType::Overlay, 43, "CloseButton", true, nullptr,
     [](engine::GameObject& p) -> ScreenBase& { return BuildMeaningScreen(p); }},
    {E_ScreenName::Analysis, "AnalysisScreen", E_ScreenType::Overlay, 44, "CloseButton", true, nullptr,
     [](engine::GameObject& p) -> ScreenBase& { return BuildAnalysisScreen(p); }},
};

} // namespace

// The span views the table itself rather than a copy, so it stays valid after the call and lists
// the entries in build order.
std::span<const ScreenEntry> ScreenRegistry::All() {
    return ENTRIES;
}

// Searches linearly and stops at the first match, so if two entries shared a name, the later one
// could not be reached from here.
const ScreenEntry* ScreenRegistry::Find(E_ScreenName p_name) {
    for (const ScreenEntry& entry : ENTRIES) {
        if (entry.name == p_name) {
            return &entry;
        }
    }
    return nullptr;
}

const ScreenEntry& ScreenRegistry::Get(E_ScreenName p_name) {
    if (const ScreenEntry* entry = Find(p_name)) {
        return *entry;
    }
    // The enum's number stands in the message because a name without an entry has no className to
    // print.
    throw std::invalid_argument("ScreenRegistry::Get(): no screen is registered as " +
                                std::to_string(static_cast<int>(p_name)));
}

void ScreenRegistry::BuildAll(ScreensManager& p_screens, engine::GameObject& p_parent) {
    for (const ScreenEntry& entry : ENTRIES) {
        // Each screen is registered right after it is built, before the next one is started; an
        // exception from a build function leaves the earlier screens registered and the later ones
        // unbuilt. Every entry needs a build function, as the pointer is called without a check,
        // whereas the member pointer may be null, as it is for Statistics, Meaning and Analysis.
        p_screens.Register(entry.build(p_parent));
    }
}

} // namespace Tessory::Managers
