/*
 * Turns a sprite name into a path under the sprites folder, decodes the file to a surface, makes a
 * texture of it and keeps that for later calls. Failures are stored like successes, with a null
 * texture, so a bad name costs one attempt until Clear empties the map. The cache owns its
 * textures, so a Texture that Get handed out must not be used after Clear or the destructor.
 */
#include "platform/render/SpriteCache.h"

#include "platform/render/ImageCodec.h"
#include "platform/render/SoftwareBlend.h"
#include <spdlog/spdlog.h>

namespace engine {

SpriteCache::SpriteCache(SDL_Renderer* p_renderer, std::filesystem::path p_spritesDir)
    : _renderer(p_renderer), _dir(std::move(p_spritesDir)) {}

SpriteCache::~SpriteCache() {
    Clear();
}

SpriteCache::Texture SpriteCache::Get(const std::string& p_name) {
    if (auto it = _textures.find(p_name); it != _textures.end()) {
        return it->second;
    }
    Texture texture;
    std::filesystem::path relative(p_name);
    if (!relative.has_extension()) {
        relative += ".png";
    }
    // Sprite names come from scene builders; still, never read outside the sprites folder.
    bool inside = !p_name.empty() && relative.is_relative();
    // Goes part by part, so "a/../b" is refused while a file called "a..b" passes.
    for (const auto& part : relative) {
        inside = inside && part != "..";
    }
    if (!inside) {
        spdlog::error("SpriteCache::Get(): the sprite name \"{}\" is not a file name under {}", p_name,
                      _dir.string());
    } else if (std::string why; SDL_Surface* surface = ImageCodec::Load(_dir / relative, why)) {
        texture.texture = SoftwareBlend::TextureFrom(_renderer, surface);
        texture.width = surface->w;
        texture.height = surface->h;
        SDL_FreeSurface(surface);
        if (texture.texture != nullptr) {
            SDL_SetTextureScaleMode(texture.texture, SDL_ScaleModeLinear);
        }
    } else {
        spdlog::error("SpriteCache::Get(): cannot load the sprite {}: {}", (_dir / relative).string(), why);
    }
    // Stored under the name as given, so "star" and "star.png" hold separate textures.
    _textures[p_name] = texture;
    return texture;
}

void SpriteCache::Clear() {
    for (auto& [name, texture] : _textures) {
        if (texture.texture != nullptr) {
            SDL_DestroyTexture(texture.texture);
        }
    }
    _textures.clear();
}

} // namespace engine
