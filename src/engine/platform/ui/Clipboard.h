#pragma once

#include <string>

namespace engine {

// The system clipboard. The text is always kept in the process too, so a headless run (and
// the interface dump) sees what was copied; with a window it also goes to SDL.
class Clipboard {
public:
    // False when the window's clipboard refused it; the process copy is set either way.
    static bool SetText(const std::string& p_text);
    // What this process last copied.
    static std::string Text();
    static void Clear();
};

} // namespace engine
