#pragma once

#include <SDL2/SDL_events.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/loop/Input.h"

namespace engine {

class GameObject;
class Window;

// How physical keys reach the game's on-screen keyboard and buttons: the objects' names.
// Enter presses the first of its buttons that is active, can be pressed and is on top where
// a finger would tap it; Escape asks the game.
struct KeyboardConvention {
    std::string letterKeyPrefix = "Key"; // + "A".."Z"
    std::string backspaceKeyName = "KeyBackspace";
    std::vector<std::string> submitButtonNames = {"SubmitButton"};
    // When set, Return calls it instead of tapping, whenever one of the submit buttons is
    // active and on top, pressable or not: the game says why a row cannot be submitted.
    std::function<void()> submitKey;
    // The phone's back button (Escape): the game closes a pop-up or leaves a screen. True when
    // the game took the key, also when it ignored it on purpose (a screen mid-transition).
    std::function<bool()> back;
};

// The first step of every frame: window, input and application events (and scripted ones)
// become engine calls. Pause and resume are delivered only when the state changes.
class PlatformEvents {
public:
    explicit PlatformEvents(KeyboardConvention p_keys = {});

    // Without a window (headless) only posted events and signals are read.
    void SetWindow(Window* p_window) { _window = p_window; }
    void Pump();

    // Runs at the start of the next frame, as a platform event would (scripted input).
    void Post(std::function<void()> p_event) { _posted.push_back(std::move(p_event)); }
    bool HasPosted() const { return !_posted.empty(); }

    // A physical key: letters, Backspace, Enter and Escape press the game's on-screen keys
    // and buttons when a finger could reach them there. Only a press that reached none of
    // them is reported to Input (debug keys must never fire while the player types).
    void PressKey(KeyCode p_key);
    void Pause(bool p_paused);
    bool Paused() const { return _paused; }
    // A pause first, so that listeners save, then the loop ends.
    void Quit();

    // Something on screen may be stale (exposed, restored, resized, targets reset).
    bool TakeRedraw() { return std::exchange(_redraw, false); }
    // The renderer lost its textures.
    bool TakeTexturesLost() { return std::exchange(_texturesLost, false); }
    // Whether the last pump delivered anything to the game.
    bool HadActivity() const { return _activity; }

    // Stops the process after a pause (Ctrl+Z); returns once it is continued. Tests swap it.
    std::function<void()> stopProcess;

    // "A".."Z", "Return", "BackSpace", "Escape" (any case; "Enter", "Backspace" too).
    static std::optional<KeyCode> KeyFromName(std::string_view p_name);
    static std::optional<KeyCode> KeyFromSdl(const SDL_KeyboardEvent& p_event);
    // Taps the object at its centre only if the pointer would land on it (or a child), so a
    // key never presses whatever a pop-up shows at that place.
    static bool TapIfReachable(GameObject& p_object);
    // Whether a tap at the object's centre would land on it (or a child).
    static bool IsReachable(const GameObject& p_object);

private:
    void Handle(const SDL_Event& p_event);
    void HandleWindow(const SDL_WindowEvent& p_event);
    void PointerAt(float p_windowX, float p_windowY, bool p_down);
    void HandleSignals();
    // Taps the first pressable, reachable button of those names.
    static bool TapFirst(const std::vector<std::string>& p_names);
    // Whether an object of those names is active and on top.
    static bool AnyReachable(const std::vector<std::string>& p_names);

    KeyboardConvention _keys;
    Window* _window = nullptr;
    std::vector<std::function<void()>> _posted;
    bool _paused = false;
    bool _redraw = false;
    bool _texturesLost = false;
    bool _activity = false;
    std::optional<SDL_FingerID> _finger;
};

} // namespace engine
