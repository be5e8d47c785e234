#pragma once

#include <string>

namespace Tessory::Managers {

// What the share buttons do: the last finished game as coloured squares on the clipboard,
// in the palette the player chose, and a short "Copied" message.
class ShareButton {
public:
    static constexpr const char* OBJECT_NAME = "ShareButton";
    static constexpr const char* COPIED_TEXT = "Copied";

    // The text put on the clipboard; empty (and nothing copied) before the first game.
    static std::string ShareLastGame();
    // The "Copied" message.
    static void ShowCopied();
    // Copies and tells the player so; what a share button's tap does.
    static void Share();
};

} // namespace Tessory::Managers
