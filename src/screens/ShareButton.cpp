#include "screens/ShareButton.h"

#include <spdlog/spdlog.h>

#include "assets/DataManager.h"
#include "core/ShareText.h"
#include "core/StatisticsData.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/ui/Clipboard.h"

namespace Tessory::Managers {

namespace {
// The high-contrast switch of the settings, 1 when on.
constexpr const char* HIGH_CONTRAST_KEY = "Settings.HighContrast";
} // namespace

std::string ShareButton::ShareLastGame() {
    const Data::FinishedGame& game = Data::DataManager::StatisticsData().LastGame();
    if (game.IsEmpty()) {
        return {};
    }
    const bool contrast = engine::PlayerPrefs::GetFloat(HIGH_CONTRAST_KEY, 0) == 1.0f;
    const std::string text = ShareText::Build(game, contrast ? ShareText::E_Palette::HighContrast
                                                             : ShareText::E_Palette::Standard);
    engine::Clipboard::SetText(text);
    return text;
}

void ShareButton::ShowCopied() {
    spdlog::debug("[Share] {}", COPIED_TEXT);
}

void ShareButton::Share() {
    if (!ShareLastGame().empty()) {
        ShowCopied();
    }
}

} // namespace Tessory::Managers
