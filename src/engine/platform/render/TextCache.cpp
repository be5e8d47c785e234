/*
 * Turns text into white label textures through SDL_ttf and keeps both the textures and the
 * measured sizes for later draws. The constructor brings the font file into memory, and Font opens
 * a face over those bytes or sets an open one to another size. Get looks a label up with Find and
 * on a miss passes the surface from Rasterise to Adopt, two steps that can also be called
 * separately. Lookups stamp entries with the number of the current draw; EndDraw advances that
 * number and sweeps what has gone unused, so it belongs after a frame's labels.
 */
#include "platform/render/TextCache.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#define FIVEFOLD_MAP_FONT 1
#endif

#include "platform/render/CacheEviction.h"
#include "platform/render/SoftwareBlend.h"

namespace engine {
namespace {
constexpr int MIN_PIXEL_SIZE = 1;
constexpr int MAX_PIXEL_SIZE = 1024;
constexpr std::size_t MAX_ENTRIES = 2048;

// Splits at line breaks and keeps empty pieces: "a\n" gives "a" and "", and an empty text gives
// one empty line, so Measure counts at least one line.
std::vector<std::string> Lines(const std::string& p_text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = p_text.find('\n', start);
        lines.push_back(p_text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            return lines;
        }
        start = end + 1;
    }
}
} // namespace

TextCache::TextCache(SDL_Renderer* p_renderer, const std::filesystem::path& p_fontFile)
    : _renderer(p_renderer) {
    // A failure here leaves _fontSize at 0, so Font answers nullptr, and _ttfStarted false, so the
    // destructor leaves out TTF_Quit.
    if (TTF_Init() != 0) {
        spdlog::error("TextCache::TextCache(): cannot start the font rasteriser: {}", TTF_GetError());
        return;
    }
    _ttfStarted = true;
#ifdef FIVEFOLD_MAP_FONT
    if (const int fd = open(p_fontFile.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        struct stat info {};
        if (fstat(fd, &info) == 0 && info.st_size > 0) {
            void* mapping =
                mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (mapping != MAP_FAILED) {
                _fontMapping = mapping;
                _mappedSize = static_cast<std::size_t>(info.st_size);
                _fontBytes = static_cast<const char*>(mapping);
                _fontSize = static_cast<std::size_t>(info.st_size);
            }
        }
        // The mapping stays valid after its descriptor is closed; the destructor unmaps it.
        close(fd);
    }
#endif
    // Still 0 where files are not mapped, or when open, fstat or mmap failed. The stream is opened
    // at its end so that tellg gives the size.
    if (_fontSize == 0) {
        std::ifstream in(p_fontFile, std::ios::binary | std::ios::ate);
        const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
        if (size > 0) {
            _fontCopy.resize(static_cast<std::size_t>(size));
            in.seekg(0);
            if (in.read(_fontCopy.data(), size)) {
                _fontBytes = _fontCopy.data();
                _fontSize = _fontCopy.size();
            } else {
                _fontCopy.clear();
            }
        }
    }
    if (_fontSize == 0) {
        spdlog::error("TextCache::TextCache(): cannot read the font {}; labels are not drawn",
                      p_fontFile.string());
    }
}

// The order matters: the textures need the renderer still alive, faces are closed before TTF_Quit,
// and the mapping goes last because an open face reads from it.
TextCache::~TextCache() {
    Clear();
    for (const Face& face : _fonts) {
        TTF_CloseFont(face.font);
    }
    if (_ttfStarted) {
        TTF_Quit();
    }
#ifdef FIVEFOLD_MAP_FONT
    if (_fontMapping != nullptr) {
        munmap(_fontMapping, _mappedSize);
    }
#endif
}

// Returns a face set to the clamped size, or nullptr. With MAX_FACES at 1, a call for another size
// changes the same face, so a pointer from an earlier call then draws at the new size: use it
// before asking for the next.
TTF_Font* TextCache::Font(int p_pixelSize) {
    if (_fontSize == 0) {
        return nullptr;
    }
    const int size = std::clamp(p_pixelSize, MIN_PIXEL_SIZE, MAX_PIXEL_SIZE);
    ++_fontUse;
    for (Face& face : _fonts) {
        if (face.size == size) {
            face.lastUsed = _fontUse;
            return face.font;
        }
    }
    // A face set to another size draws exactly what a face opened at that size draws; it
    // only loses the glyphs it had rasterised, and a texture cache miss draws new text anyway.
    if (_fonts.size() >= MAX_FACES) {
        Face& oldest = *std::min_element(_fonts.begin(), _fonts.end(), [](const Face& a, const Face& b) {
            return a.lastUsed < b.lastUsed;
        });
        if (TTF_SetFontSize(oldest.font, size) == 0) {
            oldest.size = size;
            oldest.lastUsed = _fontUse;
            return oldest.font;
        }
        spdlog::error("TextCache::Font(): cannot set the font to size {}: {}", size, TTF_GetError());
        return nullptr;
    }
    // The stream reads _fontBytes in place, so the bytes must outlive the face. The argument 1
    // hands the stream to SDL_ttf, which closes it.
    SDL_RWops* rw = SDL_RWFromConstMem(_fontBytes, static_cast<int>(_fontSize));
    TTF_Font* font = rw != nullptr ? TTF_OpenFontRW(rw, 1, size) : nullptr;
    if (font == nullptr) {
        spdlog::error("TextCache::Font(): cannot open the font at size {}: {}", size, TTF_GetError());
        // Ends further attempts: HasFont turns false and later calls return at the top, so this
        // error is logged once.
        _fontSize = 0;
        return nullptr;
    }
    _fonts.push_back({font, size, _fontUse});
    return font;
}

std::string TextCache::Key(const std::string& p_text, int p_pixelSize, LineAlign p_align) {
    std::string key = std::to_string(p_pixelSize);
    key += static_cast<char>('0' + static_cast<int>(p_align));
    key += p_text;
    return key;
}

// Measures line by line and remembers the result; on failure the outputs are left untouched and
// nothing is stored.
bool TextCache::Measure(const std::string& p_text, int p_pixelSize, int& p_width, int& p_height) {
    // Alignment does not change the extent, so one entry serves them all.
    const std::string key = Key(p_text, p_pixelSize, LineAlign::Left);
    if (auto it = _sizes.find(key); it != _sizes.end()) {
        it->second.lastUsed = _draw;
        p_width = it->second.width;
        p_height = it->second.height;
        return true;
    }
    TTF_Font* font = Font(p_pixelSize);
    if (font == nullptr) {
        return false;
    }
    int width = 0;
    int lines = 0;
    for (const std::string& line : Lines(p_text)) {
        int w = 0;
        int h = 0;
        if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) {
            return false;
        }
        width = std::max(width, w);
        ++lines;
    }
    p_width = width;
    // Three lines with a line skip of 20 and a font height of 22 give 20 * 2 + 22 = 62. Empty
    // lines count here too, though they add no width.
    p_height =
        lines == 1 ? TTF_FontHeight(font) : TTF_FontLineSkip(font) * (lines - 1) + TTF_FontHeight(font);
    _sizes[key] = {p_width, p_height, _draw};
    return true;
}

std::string TextCache::LabelKey(const std::string& p_text, int p_pixelSize, LineAlign p_align) {
    const bool multiLine = p_text.find('\n') != std::string::npos;
    return Key(p_text, p_pixelSize, multiLine ? p_align : LineAlign::Left);
}

// Also true, with a nullptr texture, for a label that failed earlier, which keeps Get from
// rasterising it again. A hit counts as use in the current draw.
bool TextCache::Find(const std::string& p_text, int p_pixelSize, LineAlign p_align, Texture& p_texture) {
    const auto it = _entries.find(LabelKey(p_text, p_pixelSize, p_align));
    if (it == _entries.end()) {
        return false;
    }
    it->second.lastUsed = _draw;
    p_texture = it->second.texture;
    return true;
}

TextCache::Texture TextCache::Get(const std::string& p_text, int p_pixelSize, LineAlign p_align) {
    Texture texture;
    if (Find(p_text, p_pixelSize, p_align, texture)) {
        return texture;
    }
    SDL_Surface* surface = nullptr;
    // Without a face nothing is stored, so the label is tried afresh on the next call.
    if (!Rasterise(p_text, p_pixelSize, p_align, surface)) {
        return {};
    }
    return Adopt(p_text, p_pixelSize, p_align, surface);
}

bool TextCache::Rasterise(const std::string& p_text, int p_pixelSize, LineAlign p_align,
                          SDL_Surface*& p_surface) {
    p_surface = nullptr;
    TTF_Font* font = Font(p_pixelSize);
    if (font == nullptr) {
        return false;
    }
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface*& surface = p_surface;
    if (p_text.find('\n') != std::string::npos) {
        // The alignment is a setting of the face and stays on it, so it is set before each wrapped
        // rendering.
        TTF_SetFontWrappedAlign(font, p_align == LineAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                      : p_align == LineAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                    : TTF_WRAPPED_ALIGN_LEFT);
        // A wrap length of 0 breaks lines only at the text's own line breaks.
        surface = TTF_RenderUTF8_Blended_Wrapped(font, p_text.c_str(), white, 0);
    } else {
        surface = TTF_RenderUTF8_Blended(font, p_text.c_str(), white);
    }
    if (surface == nullptr) {
        spdlog::error("TextCache::Get(): cannot draw the label \"{}\": {}", p_text, TTF_GetError());
    }
    // True even with a nullptr surface, so that Adopt records the failure.
    return true;
}

// Expects a key that has no entry yet: Get comes here after a miss, and the label prepass adopts
// one surface per key into an empty cache.
TextCache::Texture TextCache::Adopt(const std::string& p_text, int p_pixelSize, LineAlign p_align,
                                    SDL_Surface* p_surface) {
    const std::string key = LabelKey(p_text, p_pixelSize, p_align);
    if (p_surface == nullptr) {
        _entries[key] = {{}, _draw}; // do not retry every frame
        return {};
    }
    Texture texture;
    texture.texture = SoftwareBlend::TextureFrom(_renderer, p_surface);
    texture.width = p_surface->w;
    texture.height = p_surface->h;
    SDL_FreeSurface(p_surface);
    _entries[key] = {texture, _draw};
    // Four bytes a pixel: a 100 by 20 label adds 8000. EndDraw subtracts the same product, so an
    // entry's width and height must not change in between.
    _bytes += static_cast<std::size_t>(texture.width) * static_cast<std::size_t>(texture.height) * 4;
    return texture;
}

void TextCache::EndDraw() {
    ++_draw;
    const auto forget = [this](auto p_it) {
        const Texture& texture = p_it->second.texture;
        if (texture.texture != nullptr) {
            SDL_DestroyTexture(texture.texture);
        }
        _bytes -= static_cast<std::size_t>(texture.width) * static_cast<std::size_t>(texture.height) * 4;
        return _entries.erase(p_it);
    };
    const std::optional<std::uint64_t> keepAfter =
        SweepCache(_entries, _bytes, _draw, BYTE_BUDGET, MAX_ENTRIES, EVICT_AFTER_DRAWS, forget);
    if (!keepAfter) {
        return;
    }
    // Sizes own no texture and are not part of _bytes; they follow the cut the sweep reports and
    // are kept when it reports none.
    std::erase_if(_sizes, [cut = *keepAfter](const auto& p_entry) { return p_entry.second.lastUsed < cut; });
}

// The faces and _draw stay as they are. Count is 0 afterwards, one of the conditions for the
// renderer's label prepass.
void TextCache::Clear() {
    for (auto& [key, entry] : _entries) {
        if (entry.texture.texture != nullptr) {
            SDL_DestroyTexture(entry.texture.texture);
        }
    }
    _entries.clear();
    _sizes.clear();
    _bytes = 0;
}

} // namespace engine
