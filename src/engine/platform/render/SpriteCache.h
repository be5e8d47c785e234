#pragma once

#include <SDL2/SDL_render.h>

#include <filesystem>
#include <string>
#include <unordered_map>

namespace engine {

// Sprite textures loaded from PNG files under the assets' sprites/ folder, by name.
class SpriteCache {
public:
    struct Texture {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };

    SpriteCache(SDL_Renderer* p_renderer, std::filesystem::path p_spritesDir);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // "star" or "star.png"; a missing or unreadable file is logged once and draws nothing.
    Texture Get(const std::string& p_name);
    void Clear();

private:
    SDL_Renderer* _renderer;
    std::filesystem::path _dir;
    std::unordered_map<std::string, Texture> _textures;
};

} // namespace engine
