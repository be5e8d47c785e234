/*
 * Turns one frame's signals, SDL events and posted callbacks into engine calls, in that order,
 * each time Pump runs. Handle sends keys to PressKey, the left mouse button and one finger to
 * PointerAt, and window or app changes to Pause, Quit or the redraw flags. PressKey looks for an
 * on-screen object to press and falls back to Input when none took the key. The outcome is left in
 * flags: activity is cleared at the start of a pump, while redraw and texture loss stay set until
 * taken.
 */
#include "platform/loop/PlatformEvents.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <csignal>

#include "platform/loop/Engine.h"
#include "platform/loop/SignalFlags.h"
#include "platform/loop/Window.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Letterbox.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"

namespace engine {
namespace {
// Sizes are compared first because std::equal would otherwise read past a shorter p_b. The
// unsigned char casts keep std::tolower defined for bytes above 127.
bool SameName(std::string_view p_a, std::string_view p_b) {
    return p_a.size() == p_b.size() && std::equal(p_a.begin(), p_a.end(), p_b.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// Climbs the parents from p_object, so an object counts as inside itself. A null start gives
// false.
bool IsInside(const GameObject* p_object, const GameObject& p_ancestor) {
    for (const GameObject* o = p_object; o != nullptr; o = o->Parent()) {
        if (o == &p_ancestor) {
            return true;
        }
    }
    return false;
}
} // namespace

PlatformEvents::PlatformEvents(KeyboardConvention p_keys)
    : stopProcess([] { std::raise(SIGSTOP); }), _keys(std::move(p_keys)) {}

std::optional<KeyCode> PlatformEvents::KeyFromName(std::string_view p_name) {
    if (p_name.size() == 1 && std::isalpha(static_cast<unsigned char>(p_name[0]))) {
        // 'c' becomes 'C', 2 after 'A', and KeyCode::A + 2 is KeyCode::C. This needs A to Z to
        // stay in order and without gaps in KeyCode.
        const int letter = std::toupper(static_cast<unsigned char>(p_name[0])) - 'A';
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + letter);
    }
    if (SameName(p_name, "Return") || SameName(p_name, "Enter")) {
        return KeyCode::Return;
    }
    if (SameName(p_name, "BackSpace")) {
        return KeyCode::Backspace;
    }
    if (SameName(p_name, "Escape")) {
        return KeyCode::Escape;
    }
    return std::nullopt;
}

std::optional<KeyCode> PlatformEvents::KeyFromSdl(const SDL_KeyboardEvent& p_event) {
    const SDL_Keycode sym = p_event.keysym.sym;
    // Shortcuts of the desktop (Ctrl+Q, Alt+Tab) are not typing.
    if ((p_event.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) {
        return std::nullopt;
    }
    // Tested before the repeat check, so holding Backspace down keeps deleting.
    if (sym == SDLK_BACKSPACE) {
        return KeyCode::Backspace;
    }
    // Holding a letter or Enter down must not type it again and again.
    if (p_event.repeat != 0) {
        return std::nullopt;
    }
    if (sym >= SDLK_a && sym <= SDLK_z) {
        // SDL key codes for letters are lower case whether or not Shift is held: SDLK_d - SDLK_a
        // is 3, which gives KeyCode::D.
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sym - SDLK_a));
    }
    switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::Return;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return KeyCode::Escape;
    default:
        return std::nullopt;
    }
}

bool PlatformEvents::IsReachable(const GameObject& p_object) {
    const Vec2 centre = p_object.Rect().CanvasRect().Center();
    return IsInside(EventSystem::Raycast(centre), p_object);
}

bool PlatformEvents::TapIfReachable(GameObject& p_object) {
    const Vec2 centre = p_object.Rect().CanvasRect().Center();
    if (!IsInside(EventSystem::Raycast(centre), p_object)) {
        return false;
    }
    EventSystem::Tap(p_object);
    return true;
}

bool PlatformEvents::TapFirst(const std::vector<std::string>& p_names) {
    for (const std::string& name : p_names) {
        GameObject* object = GameObject::FindActive(name);
        auto* button = object != nullptr ? object->GetComponent<Button>() : nullptr;
        // A name whose object is inactive, has no Button, is not interactable or is covered is
        // skipped and the next one is tried. The first tap ends the search, so one press taps at
        // most one button.
        if (button != nullptr && button->IsInteractable() && TapIfReachable(*object)) {
            return true;
        }
    }
    return false;
}

// Unlike TapFirst this asks for neither a Button nor interactability, so PressKey can call
// submitKey while the submit button is disabled.
bool PlatformEvents::AnyReachable(const std::vector<std::string>& p_names) {
    return std::any_of(p_names.begin(), p_names.end(), [](const std::string& p_name) {
        const GameObject* object = GameObject::FindActive(p_name);
        return object != nullptr && IsReachable(*object);
    });
}

void PlatformEvents::PressKey(KeyCode p_key) {
    _activity = true;
    bool routed = false;
    if (p_key >= KeyCode::A && p_key <= KeyCode::Z) {
        // With the prefix "Key", KeyCode::C gives 'A' + 2 and the target "KeyC".
        const std::string target =
            _keys.letterKeyPrefix +
            static_cast<char>('A' + (static_cast<int>(p_key) - static_cast<int>(KeyCode::A)));
        GameObject* key = GameObject::FindActive(target);
        routed = key != nullptr && TapIfReachable(*key);
    } else if (p_key == KeyCode::Backspace) {
        GameObject* key = GameObject::FindActive(_keys.backspaceKeyName);
        routed = key != nullptr && TapIfReachable(*key);
    } else if (p_key == KeyCode::Return) {
        // With submitKey set, the buttons are not tapped from here. If none of them is reachable,
        // routed stays false and Return goes to Input.
        if (!_keys.submitKey) {
            routed = TapFirst(_keys.submitButtonNames);
        } else if (AnyReachable(_keys.submitButtonNames)) {
            _keys.submitKey();
            routed = true;
        }
    } else if (p_key == KeyCode::Escape) {
        // An ignored Escape counts as handled: it is the back button, never a debug key.
        routed = _keys.back && _keys.back();
    }
    if (!routed) {
        Input::ReportKeyDown(p_key);
    }
}

void PlatformEvents::Pause(bool p_paused) {
    // Window and app events often come in pairs, such as minimized and hidden; the second one ends
    // here, so listeners hear of one change once.
    if (_paused == p_paused) {
        return;
    }
    // Stored before the listeners run, so one that asks Paused() or calls Pause with the same
    // value already sees the new state.
    _paused = p_paused;
    _activity = true;
    if (!p_paused) {
        _redraw = true;
    }
    Engine::SendApplicationPause(p_paused);
}

void PlatformEvents::Quit() {
    // Does nothing when already paused, so listeners are not told twice on the way out.
    Pause(true);
    Engine::RequestQuit();
}

void PlatformEvents::Pump() {
    // Cleared before anything is handled, so HadActivity speaks of this pump and not of calls made
    // since the last one.
    _activity = false;
    HandleSignals();
    if (_window != nullptr) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            Handle(event);
        }
    }
    // Posted events may post more; those wait for the next frame.
    std::vector<std::function<void()>> posted;
    // The swap empties _posted before any callback runs. A Post from inside a callback then grows
    // the member and not the vector being walked, whose iterators it could invalidate.
    posted.swap(_posted);
    for (auto& event : posted) {
        _activity = true;
        event();
    }
}

void PlatformEvents::HandleSignals() {
    // Quit goes first: when a stop is pending too, the app is already paused by then, wasPaused is
    // true below, and no resume follows the quit.
    if (SignalFlags::TakeQuit()) {
        spdlog::info("PlatformEvents: quit signal received");
        Quit();
    }
    if (SignalFlags::TakeStop()) {
        // An app that was paused before the stop, for example minimized, must stay paused after
        // it.
        const bool wasPaused = _paused;
        Pause(true);
        // Catching SIGTSTP replaces its default action, so the process has to stop itself. The
        // default stopProcess raises SIGSTOP, which cannot be caught, and execution goes on from
        // here after SIGCONT.
        stopProcess();
        // The SIGCONT that woke the process has set its own flag. It is dropped here so that the
        // block below does not take it for a continue from outside.
        SignalFlags::TakeContinue();
        if (!wasPaused) {
            Pause(false);
        }
        _redraw = true;
    }
    if (SignalFlags::TakeContinue()) {
        // Stopped and continued from outside: the window may need painting again.
        _redraw = true;
        _activity = true;
    }
}

void PlatformEvents::PointerAt(float p_windowX, float p_windowY, bool p_down) {
    if (_window == nullptr) {
        return;
    }
    int w = 0;
    int h = 0;
    _window->PixelSize(w, h);
    // The letterbox is fitted in pixels, but SDL reports positions in window points, and the two
    // differ on high-density screens. WindowToCanvas therefore gets both sizes.
    const Letterbox box = Letterbox::Fit(w, h, RectTransform::s_rootRect.Size());
    const Vec2 point = box.WindowToCanvas({p_windowX, p_windowY}, _window->PointSize(),
                                          {static_cast<float>(w), static_cast<float>(h)});
    _activity = true;
    if (p_down) {
        EventSystem::PointerDown(point);
    } else {
        EventSystem::PointerUp(point);
    }
}

void PlatformEvents::Handle(const SDL_Event& p_event) {
    switch (p_event.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
        Quit();
        break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
        Pause(true);
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        Pause(false);
        // Set here as well because Pause(false) returns early when the app was not paused.
        _redraw = true;
        break;
    case SDL_WINDOWEVENT:
        HandleWindow(p_event.window);
        break;
    case SDL_RENDER_DEVICE_RESET:
        // A device reset loses the textures too, while a targets reset below only asks for a new
        // frame.
        _texturesLost = true;
        _redraw = true;
        break;
    case SDL_RENDER_TARGETS_RESET:
        _redraw = true;
        break;
    case SDL_KEYDOWN:
        if (auto key = KeyFromSdl(p_event.key)) {
            PressKey(*key);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Touches arrive as finger events; SDL's mouse copies of them are dropped.
        if (p_event.button.button == SDL_BUTTON_LEFT && p_event.button.which != SDL_TOUCH_MOUSEID) {
            PointerAt(static_cast<float>(p_event.button.x), static_cast<float>(p_event.button.y),
                      p_event.type == SDL_MOUSEBUTTONDOWN);
        }
        break;
    case SDL_FINGERDOWN:
        // One pointer at a time, as the buttons expect; other fingers are ignored.
        if (!_finger && _window != nullptr) {
            // Remembered until this same finger lifts, so the release is paired with its press
            // even when other fingers come and go.
            _finger = p_event.tfinger.fingerId;
            const Vec2 size = _window->PointSize();
            // SDL gives finger positions as fractions of the window: x = 0.5 in a window 400
            // points wide is 200.
            PointerAt(p_event.tfinger.x * size.x, p_event.tfinger.y * size.y, true);
        }
        break;
    case SDL_FINGERUP:
        if (_finger && *_finger == p_event.tfinger.fingerId && _window != nullptr) {
            _finger.reset();
            const Vec2 size = _window->PointSize();
            PointerAt(p_event.tfinger.x * size.x, p_event.tfinger.y * size.y, false);
        }
        break;
    default:
        break;
    }
}

void PlatformEvents::HandleWindow(const SDL_WindowEvent& p_event) {
    switch (p_event.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        Pause(true);
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
        // A second resume is ignored by Pause, but the redraw is still requested.
        Pause(false);
        _redraw = true;
        break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        _redraw = true;
        break;
    case SDL_WINDOWEVENT_CLOSE:
        Quit();
        break;
    default:
        break;
    }
}

} // namespace engine
