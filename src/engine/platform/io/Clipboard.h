#pragma once

#include <string>

namespace engine {

// The system clipboard. With a window open the text goes to the desktop's clipboard; a
// headless run (no video) keeps it in the process, where Text() reads it back.
class Clipboard {
public:
    // False when the desktop refused the text (it is still kept here).
    static bool SetText(const std::string& p_text);
    static std::string Text();
    static void Reset();
};

} // namespace engine
