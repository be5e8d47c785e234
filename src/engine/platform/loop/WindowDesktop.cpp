#include <SDL2/SDL_hints.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <cstring>

#include "platform/loop/Window.h"
#include "platform/render/OffscreenTarget.h"

namespace engine {

std::unique_ptr<Window> Window::Open(int p_width, int p_height, std::string& p_error) {
    std::unique_ptr<Window> window(new Window);
    const char* wanted = std::getenv("SDL_RENDER_DRIVER");
    const bool software = wanted == nullptr || *wanted == '\0' || std::strcmp(wanted, "software") == 0;
    if (software) {
        // Otherwise SDL backs the window surface with an OpenGL context: several times
        // slower to start and many times the memory, for nothing.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
    // A window among others: the desktop keeps compositing while the game runs.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    window->_window = SDL_CreateWindow(TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, p_width,
                                       p_height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window->_window == nullptr) {
        p_error = std::string("cannot open the window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window->_window, MIN_WIDTH, MIN_HEIGHT);
    window->_renderer = SDL_CreateRenderer(window->_window, -1, software ? SDL_RENDERER_SOFTWARE : 0);
    if (window->_renderer == nullptr && !software) {
        spdlog::warn("Window::Open(): renderer {} unavailable ({}); using the software renderer", wanted,
                     SDL_GetError());
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        window->_renderer = SDL_CreateRenderer(window->_window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (window->_renderer == nullptr) {
        p_error = std::string("cannot create a renderer: ") + SDL_GetError();
        return nullptr;
    }
    return window;
}

// The desktop draws on the window's own renderer.
bool Window::FitFrame(int /*p_width*/, int /*p_height*/) {
    return false;
}

void Window::Present() {
    SDL_RenderPresent(_renderer);
}

// A desktop window has no notch (a setting can simulate one, see NotchSafeArea).
Window::Insets Window::SafeAreaInsets() const {
    return {};
}

} // namespace engine
