/*
 * Keeps the copied text in a mutex-guarded string and passes it on to SDL only when the video
 * subsystem is up.
 */
#include "platform/ui/Clipboard.h"

#include <SDL2/SDL.h>
#include <spdlog/spdlog.h>

#include <mutex>

namespace engine {

namespace {
std::mutex s_mutex;
std::string s_text;
} // namespace

bool Clipboard::SetText(const std::string& p_text) {
    {
        // The lock ends with this block, so the SDL call below runs without holding it.
        const std::lock_guard lock(s_mutex);
        s_text = p_text;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return true;
    }
    if (SDL_SetClipboardText(p_text.c_str()) != 0) {
        spdlog::warn("Clipboard::SetText(): the window's clipboard refused the text: {}", SDL_GetError());
        return false;
    }
    return true;
}

std::string Clipboard::Text() {
    const std::lock_guard lock(s_mutex);
    return s_text;
}

void Clipboard::Clear() {
    const std::lock_guard lock(s_mutex);
    s_text.clear();
}

} // namespace engine
