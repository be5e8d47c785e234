#pragma once

#include <SDL2/SDL_render.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Rasterised labels, one texture per text and pixel size, drawn white and tinted at draw
// time, so colour and alpha changes cost nothing. Entries unused for a while are evicted, and
// the least recently used first whenever their pixels pass a memory budget (a rolling
// counter or a growing label makes a new texture every frame).
class TextCache {
public:
    struct Texture {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };
    enum class LineAlign { Left, Center, Right };

    // Draws stop being kept after this many draws without use.
    static constexpr std::uint64_t EVICT_AFTER_DRAWS = 120;
    static constexpr std::size_t BYTE_BUDGET = 512 * 1024;
    // Open faces, one size each. A face holds about 400 KiB of rasteriser state and its own
    // copy of the shaping tables, and faces are only asked for on a texture cache miss, so
    // one face is set to each new size instead of opening another.
    static constexpr std::size_t MAX_FACES = 1;

    TextCache(SDL_Renderer* p_renderer, const std::filesystem::path& p_fontFile);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    bool HasFont() const { return _fontSize != 0; }
    // Width and height in pixels of the text at that size; false without a font.
    bool Measure(const std::string& p_text, int p_pixelSize, int& p_width, int& p_height);
    // The texture of the text; nullptr texture without a font or on a rasteriser error.
    Texture Get(const std::string& p_text, int p_pixelSize, LineAlign p_align);
    // Get's miss in two halves, so that another thread can rasterise. Rasterise uses only the
    // faces (Measure's state, never the textures) and may run on any one thread while no other
    // uses Measure or Get; false without a face at that size (nothing to adopt), else the
    // surface, nullptr if the label cannot be drawn. Adopt, on the renderer's thread, makes
    // the surface the label's texture and frees it (nullptr: a failed label, not retried).
    bool Rasterise(const std::string& p_text, int p_pixelSize, LineAlign p_align, SDL_Surface*& p_surface);
    Texture Adopt(const std::string& p_text, int p_pixelSize, LineAlign p_align, SDL_Surface* p_surface);
    // The texture of a label already rasterised; false if it never was.
    bool Find(const std::string& p_text, int p_pixelSize, LineAlign p_align, Texture& p_texture);
    // Labels with equal keys share a texture (a single line has one whatever its alignment).
    static std::string LabelKey(const std::string& p_text, int p_pixelSize, LineAlign p_align);

    // Called once per drawn frame: forgets what was not used lately.
    void EndDraw();
    // The renderer lost its textures (device reset): drop every entry.
    void Clear();
    std::size_t Count() const { return _entries.size(); }
    std::size_t FaceCount() const { return _fonts.size(); }
    std::size_t Bytes() const { return _bytes; }

private:
    struct Entry {
        Texture texture;
        std::uint64_t lastUsed = 0;
    };
    struct Size {
        int width = 0;
        int height = 0;
        std::uint64_t lastUsed = 0;
    };
    struct Face {
        TTF_Font* font = nullptr;
        int size = 0;
        std::uint64_t lastUsed = 0;
    };
    TTF_Font* Font(int p_pixelSize);
    static std::string Key(const std::string& p_text, int p_pixelSize, LineAlign p_align);

    SDL_Renderer* _renderer;
    // The font file, mapped read-only where the system can (the rasteriser reads a few of its
    // tables; the rest is never paged in), else read into _fontCopy.
    const char* _fontBytes = nullptr;
    std::size_t _fontSize = 0;
    void* _fontMapping = nullptr;
    std::size_t _mappedSize = 0;
    std::vector<char> _fontCopy;
    std::vector<Face> _fonts;
    std::uint64_t _fontUse = 0;
    std::unordered_map<std::string, Entry> _entries;
    std::unordered_map<std::string, Size> _sizes;
    std::uint64_t _draw = 1;
    std::size_t _bytes = 0;
    bool _ttfStarted = false;
};

} // namespace engine
