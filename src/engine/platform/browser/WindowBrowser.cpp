#include <SDL2/SDL_hints.h>
#include <emscripten.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <string>

#include "platform/loop/Window.h"
#include "platform/render/OffscreenTarget.h"

namespace engine {
namespace {

// clang-format off
// The page's safe-area insets in CSS pixels (env(safe-area-inset-*), with viewport-fit=cover),
// read from a probe element of the page; 0 on a page without one.
EM_JS(double, fivefold_safe_area_inset, (int p_edge), {
    var probe = document.getElementById('safe-area');
    if (!probe) {
        return 0;
    }
    var style = getComputedStyle(probe);
    var value = [style.paddingTop, style.paddingRight, style.paddingBottom, style.paddingLeft][p_edge];
    return parseFloat(value) || 0;
});
// clang-format on

} // namespace

// SDL's WebGL renderer draws the game: the GPU blends and scales, which keeps a phone's
// frames short, and its pixels differ from the desktop's only by rounding (a level or two)
// and at a few edges. A page that names SDL_RENDER_DRIVER ("software") has SDL draw with
// that renderer instead. FIVEFOLD_EXACT_PIXELS has the game draw with SDL's software
// renderer, as on the desktop, into a frame at the canvas's device pixels that WebGL shows
// one texel a pixel: the desktop's own pixels, at about twice the CPU a frame. SDL's own
// software window would put a frame of CSS pixels on the canvas (stretched by the density).
std::unique_ptr<Window> Window::Open(int p_width, int p_height, std::string& p_error) {
    std::unique_ptr<Window> window(new Window);
    window->_window = SDL_CreateWindow(TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, p_width,
                                       p_height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window->_window == nullptr) {
        p_error = std::string("cannot open the window: ") + SDL_GetError();
        return nullptr;
    }
    const char* exact = std::getenv("FIVEFOLD_EXACT_PIXELS");
    if (exact == nullptr || *exact == '\0') {
        const char* wanted = std::getenv("SDL_RENDER_DRIVER");
        const std::string driver = wanted != nullptr && *wanted != '\0' ? wanted : "opengles2";
        const bool software = driver == "software";
        if (software) {
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver.c_str());
        window->_renderer = SDL_CreateRenderer(window->_window, -1, software ? SDL_RENDERER_SOFTWARE : 0);
        if (window->_renderer != nullptr) {
            return window;
        }
        spdlog::warn("Window::Open(): renderer {} unavailable ({}); drawing the frame", driver,
                     SDL_GetError());
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    window->_screen = SDL_CreateRenderer(window->_window, -1, 0);
    if (window->_screen != nullptr) {
        int width = 0;
        int height = 0;
        window->PixelSize(width, height);
        if (window->FitFrame(width, height)) {
            return window;
        }
        SDL_DestroyRenderer(window->_screen);
        window->_screen = nullptr;
    }
    // No WebGL: SDL's software frame at CSS pixels, blurred by the density but playable.
    spdlog::warn("Window::Open(): no WebGL renderer ({}); drawing at CSS pixels", SDL_GetError());
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window->_renderer = SDL_CreateRenderer(window->_window, -1, SDL_RENDERER_SOFTWARE);
    if (window->_renderer == nullptr) {
        p_error = std::string("cannot create a renderer: ") + SDL_GetError();
        return nullptr;
    }
    return window;
}

bool Window::FitFrame(int p_width, int p_height) {
    if (_screen == nullptr || p_width <= 0 || p_height <= 0 ||
        (_frame && _frame->Width() == p_width && _frame->Height() == p_height)) {
        return false;
    }
    auto frame = std::make_unique<OffscreenTarget>(p_width, p_height);
    SDL_Texture* shown = frame->Ok() ? SDL_CreateTexture(_screen, SDL_PIXELFORMAT_RGB888,
                                                         SDL_TEXTUREACCESS_STREAMING, p_width, p_height)
                                     : nullptr;
    if (shown == nullptr) {
        // The old frame, if any, goes on being shown stretched.
        spdlog::error("Window::FitFrame(): no {}x{} frame: {}", p_width, p_height, SDL_GetError());
        return false;
    }
    if (_shown != nullptr) {
        SDL_DestroyTexture(_shown);
    }
    _shown = shown;
    _frame = std::move(frame);
    _renderer = _frame->Renderer();
    return true;
}

Window::Insets Window::SafeAreaInsets() const {
    int pixelWidth = 0;
    int pixelHeight = 0;
    PixelSize(pixelWidth, pixelHeight);
    const Vec2 points = PointSize();
    const float perPoint = points.x > 0 ? static_cast<float>(pixelWidth) / points.x : 1.0f;
    return {static_cast<float>(fivefold_safe_area_inset(0)) * perPoint,
            static_cast<float>(fivefold_safe_area_inset(1)) * perPoint,
            static_cast<float>(fivefold_safe_area_inset(2)) * perPoint,
            static_cast<float>(fivefold_safe_area_inset(3)) * perPoint};
}

void Window::Present() {
    if (_frame == nullptr) {
        SDL_RenderPresent(_renderer);
        return;
    }
    const SDL_Surface* surface = _frame->Surface();
    if (SDL_UpdateTexture(_shown, nullptr, surface->pixels, surface->pitch) != 0 ||
        SDL_RenderCopy(_screen, _shown, nullptr, nullptr) != 0) {
        spdlog::error("Window::Present(): {}", SDL_GetError());
    }
    SDL_RenderPresent(_screen);
}

} // namespace engine
