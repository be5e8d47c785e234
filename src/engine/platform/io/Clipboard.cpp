/*
 * Stores text in a process-wide copy and, while SDL video is running, on the desktop clipboard
 * too; reading prefers the desktop and falls back to the copy.
 */
#include "platform/io/Clipboard.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

namespace engine {

namespace {
std::string g_text;
} // namespace

bool Clipboard::SetText(const std::string& p_text) {
    g_text = p_text;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return true;
    }
    if (SDL_SetClipboardText(p_text.c_str()) != 0) {
        spdlog::warn("Clipboard::SetText(): {}", SDL_GetError());
        return false;
    }
    return true;
}

std::string Clipboard::Text() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_HasClipboardText() == SDL_TRUE) {
        if (char* text = SDL_GetClipboardText()) {
            // SDL_GetClipboardText hands over a buffer the caller must free, hence the copy.
            std::string copy = text;
            SDL_free(text);
            return copy;
        }
    }
    return g_text;
}

void Clipboard::Reset() {
    g_text.clear();
}

} // namespace engine
