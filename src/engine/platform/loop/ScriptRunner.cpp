/*
 * Plays the parsed commands in order on the frame loop, finishing one before starting the next.
 * Run passes each command to Execute, which runs frames, moves the wall clock, writes a file, or
 * posts an event and runs one frame to deliver it. A failure comes back as text, and Run adds the
 * script line to it. A quit by the game or the user is no failure: it ends the run with success.
 */
#include "platform/loop/ScriptRunner.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "platform/loop/AppLoop.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiDump.h"

namespace engine {

ScriptRunner::ScriptRunner(AppLoop& p_loop, KeyboardConvention p_keys)
    : _loop(p_loop), _keys(std::move(p_keys)) {}

bool ScriptRunner::Run(const Script& p_script, ScriptError& p_error) {
    for (const ScriptCommand& command : p_script.commands) {
        if (_loop.QuitRequested()) {
            return true; // the game or the user ended the run first
        }
        std::string problem;
        if (!Execute(command, problem)) {
            p_error = {command.line, problem};
            return false;
        }
        if (command.kind == ScriptCommand::Kind::Quit) {
            return true;
        }
    }
    // Reached when the script has no quit command, and also when it is empty.
    _loop.Events().Quit();
    return true;
}

bool ScriptRunner::Tap(const std::string& p_nameOrPath, const char* p_what, std::string& p_problem) {
    // Looked up now, so a missing object fails this command at once instead of being noticed a
    // frame later.
    GameObject* object = GameObject::FindActive(p_nameOrPath);
    if (object == nullptr) {
        p_problem = std::string(p_what) + ": no active object named '" + p_nameOrPath + "'";
        return false;
    }
    // Delivered in the next frame's event step, as a finger would: the tap lands on whatever
    // is on top at the object's centre.
    _loop.Events().Post([life = object->LifeToken(), object] {
        // The object can be destroyed between the lookup and the event step, so the raw pointer is
        // used only while its life token still says it is alive. Otherwise the tap is dropped and
        // the command still succeeds.
        auto alive = life.lock();
        if (alive && *alive) {
            EventSystem::Tap(*object);
        }
    });
    // Runs the frame that delivers the tap, so the next command sees its effect.
    _loop.RunFrames(1);
    return true;
}

bool ScriptRunner::Execute(const ScriptCommand& p_command, std::string& p_problem) {
    using Kind = ScriptCommand::Kind;
    switch (p_command.kind) {
    case Kind::Wait:
        _loop.RunFor(p_command.seconds);
        return true;
    case Kind::Sync:
        _loop.RunRealTime(p_command.seconds);
        return true;
    case Kind::Await: {
        const bool there = _loop.RunUntil(
            [&] {
                // Looked up again at each check, because the object may appear, vanish or be
                // replaced while waiting.
                GameObject* object = GameObject::FindActive(p_command.argument);
                // A button must be where a tap would land on it (not covered, not fading in).
                if (object == nullptr ||
                    (object->GetComponent<Button>() != nullptr && !PlatformEvents::IsReachable(*object))) {
                    return false;
                }
                if (p_command.text.empty()) {
                    return true;
                }
                const auto* label = object->GetComponentInChildren<Text>();
                // The whole text must match, including case and spaces.
                return label != nullptr && label->text == p_command.text;
            },
            p_command.seconds);
        // RunUntil can also end early because the game quits, which must not be reported as a
        // failed await. The same holds for settle.
        if (!there && !_loop.QuitRequested()) {
            p_problem = "await: '" + p_command.argument + "'" +
                        (p_command.text.empty() ? "" : " reading '" + p_command.text + "'") +
                        " is not on screen after " + fmt::format("{:g}", p_command.seconds) + " s";
            return false;
        }
        return true;
    }
    case Kind::Settle:
        if (!_loop.RunUntil([] { return AppLoop::Settled(); }, p_command.seconds) && !_loop.QuitRequested()) {
            p_problem =
                "settle: the screen still moves after " + fmt::format("{:g}", p_command.seconds) + " s";
            return false;
        }
        return true;
    case Kind::Frames:
        _loop.RunFrames(p_command.frames);
        return true;
    case Kind::Type:
        for (char letter : p_command.argument) {
            // "AB" with the prefix "Key" taps KeyA and then KeyB, one frame each. A key that is
            // not active fails the script here, while the key command would pass it on to Input.
            if (!Tap(_keys.letterKeyPrefix + letter, "type", p_problem)) {
                return false;
            }
        }
        return true;
    case Kind::Key:
        // Goes through PressKey, so it is routed like a physical key, and a press that no button
        // takes is not an error.
        _loop.Events().Post([this, key = p_command.key] { _loop.Events().PressKey(key); });
        _loop.RunFrames(1);
        return true;
    case Kind::Click:
        return Tap(p_command.argument, "click", p_problem);
    case Kind::Pause:
    case Kind::Resume:
        // Posted and not called directly, so that the change arrives in the event step of the
        // frame, as one from the window would.
        _loop.Events().Post([this, pause = p_command.kind == Kind::Pause] { _loop.Events().Pause(pause); });
        _loop.RunFrames(1);
        return true;
    case Kind::Clock:
        _loop.AdvanceWallClock(p_command.seconds);
        return true;
    case Kind::Screenshot:
        if (!_loop.Screenshot(p_command.argument, p_problem)) {
            // The prefix is added to the reason that Screenshot left in p_problem.
            p_problem = "screenshot: " + p_problem;
            return false;
        }
        spdlog::info("Script: screenshot {}", p_command.argument);
        return true;
    case Kind::Dump:
        if (!UiDump::Write(p_command.argument, _loop.OutputBox(), p_problem)) {
            p_problem = "dump: " + p_problem;
            return false;
        }
        return true;
    case Kind::Quit:
        // Pauses and requests the end; Run returns right after this command, so later lines are
        // not played.
        _loop.Events().Quit();
        return true;
    }
    return true;
}

} // namespace engine
