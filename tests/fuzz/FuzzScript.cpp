// The input-script parser. Properties: a script that parses has at most one command a line,
// each naming a line of the text in order; one that does not names a line of the text.
#include <algorithm>
#include <cstdint>

#include "FuzzSupport.h"
#include "platform/loop/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p_data, std::size_t p_size) {
    const std::string_view text = fuzz::Text(p_data, p_size);
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    engine::Script script;
    engine::ScriptError error;
    if (!engine::Script::Parse(text, script, error)) {
        fuzz::Check(error.line >= 0 && error.line <= lines && !error.message.empty(),
                    "an error names a line and says what is wrong");
        return 0;
    }
    int previous = 0;
    for (const engine::ScriptCommand& command : script.commands) {
        fuzz::Check(command.line > previous && command.line <= lines, "commands follow the lines");
        fuzz::Check(command.seconds >= 0 && command.seconds <= engine::Script::MAX_SECONDS &&
                        command.frames >= 0 && command.frames <= engine::Script::MAX_FRAMES,
                    "amounts stay within the limits");
        previous = command.line;
    }
    return 0;
}
