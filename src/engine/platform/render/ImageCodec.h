#pragma once

#include <SDL2/SDL_surface.h>

#include <filesystem>
#include <string>

namespace engine {

// PNG reading and writing through SDL_image, which is opened the first time it is needed:
// its decoders bring about a dozen libraries (JPEG, TIFF, WebP and theirs) that a start
// drawing no sprite never touches.
class ImageCodec {
public:
    // A new surface the caller frees, or null with a reason in p_error.
    static SDL_Surface* Load(const std::filesystem::path& p_file, std::string& p_error);
    static bool SavePng(SDL_Surface* p_surface, const std::filesystem::path& p_file, std::string& p_error);
};

} // namespace engine
