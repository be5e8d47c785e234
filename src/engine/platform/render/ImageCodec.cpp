/*
 * Resolves two SDL_image functions at run time and forwards loading and PNG saving to them. Both
 * public calls go through Image(), whose first use fixes the outcome for the whole process: usable
 * pointers or a stored error text.
 */
#include "platform/render/ImageCodec.h"

#include <SDL2/SDL_error.h>
#include <dlfcn.h>

#include <mutex>

namespace engine {
namespace {
constexpr const char* LIBRARY = "libSDL2_image-2.0.so.0";

// Either both pointers are set and error is empty, or both are null and error says why.
struct Library {
    SDL_Surface* (*load)(const char*) = nullptr;
    int (*savePng)(SDL_Surface*, const char*) = nullptr;
    std::string error;
};

const Library& Image() {
    static Library library;
    static std::once_flag opened;
    // Concurrent first callers wait here until the lambda is done. A failure also returns
    // normally, so it counts as done and is not retried.
    std::call_once(opened, [] {
        // NOTE: never closed; surfaces and the library's own state live until the exit.
        void* handle = dlopen(LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            // dlerror clears its message when read, so it is called once and kept.
            const char* why = dlerror();
            library.error = std::string("cannot open ") + LIBRARY + ": " + (why != nullptr ? why : "unknown");
            return;
        }
        library.load = reinterpret_cast<SDL_Surface* (*)(const char*)>(dlsym(handle, "IMG_Load"));
        library.savePng = reinterpret_cast<int (*)(SDL_Surface*, const char*)>(dlsym(handle, "IMG_SavePNG"));
        if (library.load == nullptr || library.savePng == nullptr) {
            library.load = nullptr;
            library.savePng = nullptr;
            library.error = std::string(LIBRARY) + " lacks IMG_Load or IMG_SavePNG";
        }
    });
    return library;
}
} // namespace

SDL_Surface* ImageCodec::Load(const std::filesystem::path& p_file, std::string& p_error) {
    const Library& image = Image();
    if (image.load == nullptr) {
        p_error = image.error;
        return nullptr;
    }
    SDL_Surface* surface = image.load(p_file.string().c_str());
    // p_error is written only on failure; after a success it keeps its earlier content.
    if (surface == nullptr) {
        p_error = SDL_GetError();
    }
    return surface;
}

bool ImageCodec::SavePng(SDL_Surface* p_surface, const std::filesystem::path& p_file, std::string& p_error) {
    const Library& image = Image();
    if (image.savePng == nullptr) {
        p_error = image.error;
        return false;
    }
    if (image.savePng(p_surface, p_file.string().c_str()) != 0) {
        p_error = SDL_GetError();
        return false;
    }
    return true;
}

} // namespace engine
