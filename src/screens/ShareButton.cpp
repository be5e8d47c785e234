/*
 * Builds the share text of the last finished game on request, copies it, and confirms with a toast
 * only when there was something to copy.
 */
#include "screens/ShareButton.h"

#include <spdlog/spdlog.h>

#include "assets/DataManager.h"
#include "core/ShareText.h"
#include "core/StatisticsData.h"
#include "platform/io/Clipboard.h"
#include "screens/BoardPalette.h"
#include "screens/Toast.h"

namespace Tessory::Managers {

std::string ShareButton::ShareLastGame() {
    const Data::FinishedGame& game = Data::DataManager::StatisticsData().LastGame();
    if (game.IsEmpty()) {
        return {};
    }
    std::string text = ShareText::Build(game, BoardPalette::Current().ShareSquares());
    engine::Clipboard::SetText(text);
    return text;
}

void ShareButton::ShowCopied() {
    Toast::Show(COPIED_TEXT);
}

void ShareButton::Share() {
    // Empty means there is no finished game; the clipboard was left alone, so no message appears.
    if (!ShareLastGame().empty()) {
        ShowCopied();
    }
}

} // namespace Tessory::Managers
