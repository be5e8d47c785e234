#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/loop/Input.h"

namespace engine {

// One line of an input script.
struct ScriptCommand {
    enum class Kind {
        Wait,
        Sync,
        Await,
        Settle,
        Frames,
        Type,
        Key,
        Click,
        Pause,
        Resume,
        Clock,
        Screenshot,
        Dump,
        Quit
    };

    Kind kind = Kind::Quit;
    int line = 0;
    double seconds = 0;   // wait, sync, clock; await, settle: the bound
    int frames = 0;       // frames
    std::string argument; // type: upper-case letters; click, await: name or path; screenshot, dump: file
    std::string text;     // await: the label's text, when given
    KeyCode key = KeyCode::None;
};

struct ScriptError {
    int line = 0; // 0: the file itself
    std::string message;
};

// A text file of commands, one a line; '#' starts a comment:
//   wait S | sync S | await S NAME [TEXT] | settle S | frames N | type LETTERS | key NAME | click NAME |
//   pause | resume | clock +S | screenshot FILE.png | dump FILE.json | quit
class Script {
public:
    static constexpr double MAX_SECONDS = 24 * 3600;
    static constexpr int MAX_FRAMES = 10'000'000;

    // False with the first bad line's number and what is wrong with it.
    static bool Parse(std::string_view p_text, Script& p_script, ScriptError& p_error);
    static bool Load(const std::filesystem::path& p_file, Script& p_script, ScriptError& p_error);

    std::vector<ScriptCommand> commands;
};

} // namespace engine
