// Opens a window as the game does (portrait 540x960, resizable, high-DPI aware, software
// renderer without framebuffer acceleration), draws one rectangle and one line of text in
// the game's font, presents that frame and prints when it did, as the game prints its own.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <chrono>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    const std::string font = argc > 1 ? argv[1] : FIVEFOLD_SOURCE_DATA_DIR "/fonts/DejaVuSans-Bold.ttf";
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "startup_baseline: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Fivefold", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540,
                                          960, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    TTF_Font* face = TTF_OpenFont(font.c_str(), 48);
    if (renderer == nullptr || face == nullptr) {
        std::fprintf(stderr, "startup_baseline: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 30, 42, 58, 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawColor(renderer, 83, 141, 78, 255);
    const SDL_Rect box{120, 400, 300, 120};
    SDL_RenderFillRect(renderer, &box);
    SDL_Surface* text = TTF_RenderUTF8_Blended(face, "Fivefold", SDL_Color{255, 255, 255, 255});
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, text);
    const SDL_Rect where{(540 - text->w) / 2, 200, text->w, text->h};
    SDL_RenderCopy(renderer, texture, nullptr, &where);
    SDL_RenderPresent(renderer);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::fprintf(stderr, "first-frame-presented %lld content\n",
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(text);
    TTF_CloseFont(face);
    TTF_Quit();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
