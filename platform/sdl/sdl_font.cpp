/*
 * Turns code points into coverage bitmaps with SDL2_ttf, opening the font file once for each pixel
 * size asked. Open picks the file and tests it at one size, so a bad file shows up there and not
 * at the first glyph. The opened sizes stay in sizes_ until the destructor closes them and then
 * gives back the library reference.
 */
#include "platform/sdl/sdl_font.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>

#include "platform/log.hpp"

namespace skyrace::platform::sdl {

std::string FindFontFile(std::string_view setting, std::span<const std::string_view> known) {
    if (!setting.empty()) return std::string(setting);
    for (std::string_view p : known) {
        std::error_code ec;
        // The error_code overload makes a path that cannot be checked count as absent instead of
        // throwing.
        if (std::filesystem::is_regular_file(std::filesystem::path(p), ec)) return std::string(p);
    }
    return {};
}

std::unique_ptr<SdlFont> SdlFont::Open(std::string_view setting) {
    const std::string path = FindFontFile(setting);
    if (path.empty()) {
        std::string tried;
        for (std::string_view p : kKnownFontPaths)
            tried += std::string(tried.empty() ? "" : ", ") + std::string(p);
        LogError("no font found (looked for {}); install fonts-wqy-microhei or set a font file",
                 tried);
        return nullptr;
    }
    // Each font holds one reference to the font library (TTF_Init counts), given back in its
    // destructor, so fonts may close in any order.
    if (TTF_Init() != 0) {
        LogError("cannot start the font library: {}", TTF_GetError());
        return nullptr;
    }
    // From here the object owns the TTF_Init reference, so the failure return below gives it back
    // through the destructor.
    std::unique_ptr<SdlFont> font(new SdlFont());
    font->path_ = path;
    if (font->FontAt(32) == nullptr) {
        LogError("cannot open the font {}: {}", path, TTF_GetError());
        return nullptr;
    }
    return font;
}

SdlFont::~SdlFont() {
    for (auto& [size, f] : sizes_)
        TTF_CloseFont(static_cast<TTF_Font*>(f));
    sizes_.clear();
    TTF_Quit();
}

// The map keeps ownership of the returned font. A failed open is not remembered, so the next call
// for that size tries again.
void* SdlFont::FontAt(int pixelSize) {
    if (auto it = sizes_.find(pixelSize); it != sizes_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path_.c_str(), pixelSize);
    if (f == nullptr) return nullptr;
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    sizes_.emplace(pixelSize, f);
    return f;
}

// False means the font cannot supply the glyph, and out is left untouched. True with zero width
// and height is a blank glyph whose advance still counts.
bool SdlFont::Rasterize(char32_t codePoint, int pixelSize, GlyphBitmap& out) {
    auto* f = static_cast<TTF_Font*>(FontAt(pixelSize));
    if (f == nullptr || TTF_GlyphIsProvided32(f, codePoint) == 0) return false;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(f, codePoint, &minx, &maxx, &miny, &maxy, &advance) != 0) return false;
    out.advance = advance;
    out.width = out.height = 0;
    out.coverage.clear();
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(f, codePoint, white);
    if (rendered == nullptr) return true;  // a blank glyph such as a space
    // RGBA32 fixes the byte order in memory on any platform, so alpha, which holds the coverage of
    // the white glyph, is the fourth byte of each pixel.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (s == nullptr) return true;
    // The rendered surface spans the font's whole line height with the glyph at its pen
    // position: keep it as is, so left = 0 and top = the font's ascent.
    out.width = s->w;
    out.height = s->h;
    out.left = 0;
    out.top = TTF_FontAscent(f);
    out.coverage.resize(static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h));
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        // Rows are stepped by pitch, which may include padding, while coverage is packed: in a
        // surface 10 wide, pixel (3, 2) goes to index 23.
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x)
            out.coverage[static_cast<std::size_t>(y) * s->w + x] = row[x * 4 + 3];
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return true;
}

// When this size cannot be opened, the pixel size itself serves as an estimate, so layout still
// gets a usable number.
int SdlFont::Ascent(int pixelSize) {
    auto* f = static_cast<TTF_Font*>(FontAt(pixelSize));
    return f != nullptr ? TTF_FontAscent(f) : pixelSize;
}

int SdlFont::LineHeight(int pixelSize) {
    auto* f = static_cast<TTF_Font*>(FontAt(pixelSize));
    return f != nullptr ? TTF_FontLineSkip(f) : pixelSize;
}

}  // namespace skyrace::platform::sdl
