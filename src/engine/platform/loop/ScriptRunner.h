#pragma once

#include "platform/loop/PlatformEvents.h"
#include "platform/loop/Script.h"

namespace engine {

class AppLoop;

// Plays a script on the frame loop: headless on the manual clock, or in the real window in
// real time. Input commands are delivered as platform events at the start of the next frame
// and that frame runs; `type` presses one on-screen key a frame.
class ScriptRunner {
public:
    ScriptRunner(AppLoop& p_loop, KeyboardConvention p_keys);

    // Runs the commands until the end, `quit`, or the game quitting; the end of the script
    // quits as `quit` does (a pause first). False with the line that failed and why.
    bool Run(const Script& p_script, ScriptError& p_error);

private:
    bool Execute(const ScriptCommand& p_command, std::string& p_problem);
    bool Tap(const std::string& p_nameOrPath, const char* p_what, std::string& p_problem);

    AppLoop& _loop;
    KeyboardConvention _keys;
};

} // namespace engine
