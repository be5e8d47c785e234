/* The yardstick of the start-up and footprint benchmarks: a bare SDL window as the game opens
 * its own (portrait 540x960, resizable, high-DPI aware, software renderer without framebuffer
 * acceleration), cleared and presented once; it prints when that frame was presented, in the
 * game's own form, and exits. With --hold S it keeps the window S seconds before it exits, so
 * that a footprint sampler can look at it. Plain C, so that it maps no C++ runtime. */
#include <SDL2/SDL.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Shared libraries in this process's address space, each file counted once. */
static int MappedLibraries(void) {
    static char seen[512][256];
    int count = 0;
    char line[4096];
    FILE* maps = fopen("/proc/self/maps", "r");
    if (maps == NULL) {
        return -1;
    }
    while (fgets(line, sizeof line, maps) != NULL) {
        char* path = strchr(line, '/');
        if (path == NULL || strstr(path, ".so") == NULL) {
            continue;
        }
        path[strcspn(path, "\n")] = '\0';
        int known = 0;
        for (int i = 0; i < count && !known; ++i) {
            known = strncmp(seen[i], path, sizeof seen[i] - 1) == 0;
        }
        if (!known && count < 512) {
            strncpy(seen[count], path, sizeof seen[count] - 1);
            ++count;
        }
    }
    fclose(maps);
    return count;
}

int main(int argc, char** argv) {
    double hold = 0;
    if (argc == 3 && strcmp(argv[1], "--hold") == 0) {
        hold = atof(argv[2]);
    } else if (argc != 1) {
        fprintf(stderr, "usage: startup_baseline [--hold SECONDS]\n");
        return 2;
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "startup_baseline: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Fivefold", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540,
                                          960, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : NULL;
    if (renderer == NULL) {
        fprintf(stderr, "startup_baseline: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 30, 42, 58, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    fprintf(stderr, "frame-presented %lld bare libs=%d\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec,
            MappedLibraries());
    if (hold > 0) {
        const Uint32 end = SDL_GetTicks() + (Uint32)(hold * 1000);
        while (!SDL_TICKS_PASSED(SDL_GetTicks(), end)) {
            SDL_WaitEventTimeout(NULL, 10);
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
