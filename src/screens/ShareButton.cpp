#include "screens/ShareButton.h"

#include <spdlog/spdlog.h>

#include "assets/DataManager.h"
#include "core/GameSettings.h"
#include "core/ShareText.h"
#include "core/StatisticsData.h"
#include "platform/io/Clipboard.h"
#include "screens/Toast.h"

namespace Tessory::Managers {

std::string ShareButton::ShareLastGame() {
    const Data::FinishedGame& game = Data::DataManager::StatisticsData().LastGame();
    if (game.IsEmpty()) {
        return {};
    }
    const bool contrast = Data::GameSettings::HighContrast();
    std::string text = ShareText::Build(game, contrast ? ShareText::E_Palette::HighContrast
                                                       : ShareText::E_Palette::Standard);
    engine::Clipboard::SetText(text);
    return text;
}

void ShareButton::ShowCopied() {
    Toast::Show(COPIED_TEXT);
}

void ShareButton::Share() {
    if (!ShareLastGame().empty()) {
        ShowCopied();
    }
}

} // namespace Tessory::Managers
