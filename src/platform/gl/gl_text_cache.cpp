/*
 * Turns strings into coverage textures through SDL_ttf and hands out pointers to the cached
 * results. Get builds a key from the text and its style, returns the entry if there is one, and
 * otherwise takes a font from Font, rasterises, uploads and stores. EndFrame evicts idle entries
 * and moves the frame counter on, which is what marks an entry as used this frame. Get, EndFrame
 * and the destructor make GL calls, so they need the GL context to be current. A returned pointer
 * lasts at least through the EndFrame of the frame it was fetched in.
 */
#include "platform/gl/gl_text_cache.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/log.h"

namespace fl::gl {

struct TextCache::FontSet {
    std::map<std::pair<int, int>, TTF_Font*> open;  // (pixel size, bold) -> font
};

namespace {
bool FileExists(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}
// Fonts per size are cheap to keep but not free; window resizes would otherwise pile them up.
constexpr std::size_t kMaxOpenFonts = 24;
}  // namespace

TextCache::TextCache(std::string regularPath, std::string boldPath, std::size_t capacity)
    : paths_{std::move(regularPath), std::move(boldPath)}, capacity_(std::max<std::size_t>(capacity, 1)),
      fonts_(std::make_unique<FontSet>()) {
    for (int i = 0; i < 2; ++i) {
        exists_[i] = FileExists(paths_[i]);
        if (!exists_[i]) Log::Errorf("font file not found: {} (text in that style is drawn with the other font, or not at all)", paths_[i]);
    }
    // With neither file there, SDL_ttf is not started and available_ stays false, so Get returns
    // null for everything.
    if (!exists_[0] && !exists_[1]) return;
    if (TTF_Init() != 0) {
        Log::Errorf("SDL_ttf does not start: {} (text is not drawn)", TTF_GetError());
        return;
    }
    ttfStarted_ = true;
    available_ = true;
}

TextCache::~TextCache() {
    for (auto& [key, e] : entries_) glDeleteTextures(1, &e.tex.texture);
    // Fonts have to be closed before TTF_Quit. The quit depends on ttfStarted_ and not on
    // available_, because Font can clear available_ while the library is still running.
    for (auto& [key, font] : fonts_->open) TTF_CloseFont(font);
    if (ttfStarted_) TTF_Quit();
}

void* TextCache::Font(int pixelSize, bool bold) {
    int style = bold ? 1 : 0;
    // The swap happens before the key is made: with no bold file, a bold request at 24 pixels
    // looks up (24, 0) and shares the regular font.
    if (!exists_[style]) style = 1 - style;
    auto key = std::make_pair(pixelSize, style);
    auto it = fonts_->open.find(key);
    if (it != fonts_->open.end()) return it->second;
    if (fonts_->open.size() >= kMaxOpenFonts) {
        // Sizes change together when the window does, so dropping all of them is fine.
        for (auto& [k, f] : fonts_->open) TTF_CloseFont(f);
        fonts_->open.clear();
    }
    // A failed open clears available_, and Get tests that first, so from then on even strings
    // already cached come back as null.
    TTF_Font* font = TTF_OpenFont(paths_[style].c_str(), pixelSize);
    if (!font) {
        Log::Errorf("font file cannot be opened: {} ({}); text is not drawn", paths_[style], TTF_GetError());
        available_ = false;
        return nullptr;
    }
    fonts_->open[key] = font;
    return font;
}

const TextTexture* TextCache::Get(std::string_view text, int pixelSize, bool bold, int wrapWidth, TextAlign align) {
    if (!available_ || text.empty()) return nullptr;
    // Clamped before the key is built, so sizes 2 and 4 share one entry.
    pixelSize = std::clamp(pixelSize, 4, 512);
    bool multiline = wrapWidth > 0 || text.find('\n') != std::string_view::npos;
    key_.assign(text);
    // Single-line text ignores wrapping and alignment, so both are fixed in the key: "Hi" at 24
    // bold gives "Hi", the separator, then "24|1|-1|0" for any alignment. With a line break and no
    // wrap width the third number is 0.
    key_ += fmt::format("\x1f{}|{}|{}|{}", pixelSize, bold ? 1 : 0, multiline ? std::max(wrapWidth, 0) : -1,
                         multiline ? static_cast<int>(align) : 0);
    auto it = entries_.find(key_);
    if (it != entries_.end()) {
        it->second.lastUsed = frame_;
        return &it->second.tex;
    }

    auto* font = static_cast<TTF_Font*>(Font(pixelSize, bold));
    if (!font) return nullptr;
    // A string_view need not end in a zero byte, and SDL_ttf reads a C string.
    std::string owned(text);
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = nullptr;
    if (multiline) {
        // Alignment is state on the shared font, so it is set again before each wrapped render.
        TTF_SetFontWrappedAlign(font, align == TextAlign::Left     ? TTF_WRAPPED_ALIGN_LEFT
                                      : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                  : TTF_WRAPPED_ALIGN_CENTER);
        surface = TTF_RenderUTF8_Blended_Wrapped(font, owned.c_str(), white, static_cast<Uint32>(std::max(wrapWidth, 0)));
    } else {
        surface = TTF_RenderUTF8_Blended(font, owned.c_str(), white);
    }
    if (!surface) {
        Log::Errorf("text cannot be rendered: \"{}\" ({})", owned, TTF_GetError());
        return nullptr;
    }
    // RGBA32 means the byte order R, G, B, A on any machine, which puts alpha at offset 3 in the
    // loop below.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba) return nullptr;

    // Keep coverage only: the glyphs are white, so alpha is all there is.
    std::vector<unsigned char> alpha(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h));
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // Step by pitch, not by width * 4, since surface rows may be padded.
        const auto* row = static_cast<const unsigned char*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) alpha[static_cast<std::size_t>(y * rgba->w + x)] = row[x * 4 + 3];
    }
    SDL_UnlockSurface(rgba);

    TextTexture tex;
    tex.width = rgba->w;
    tex.height = rgba->h;
    SDL_FreeSurface(rgba);
    glGenTextures(1, &tex.texture);
    glBindTexture(GL_TEXTURE_2D, tex.texture);
    // Rows are packed at one byte a pixel. With the default alignment of 4, a texture 5 pixels
    // wide would be read as if each row took 8 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, tex.width, tex.height, 0, GL_RED, GL_UNSIGNED_BYTE, alpha.data());
    // There is only level 0, and the default minifying filter expects mipmaps, so without this
    // line the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    ++uploads_;
    // An unordered_map keeps its elements in place when it grows, so pointers given out earlier
    // stay good after this insertion.
    auto& entry = entries_[key_];
    entry.tex = tex;
    entry.lastUsed = frame_;
    return &entry.tex;
}

void TextCache::EndFrame() {
    if (entries_.size() > capacity_) {
        std::vector<std::pair<std::uint64_t, const std::string*>> byAge;
        byAge.reserve(entries_.size());
        for (auto& [key, e] : entries_)
            if (e.lastUsed < frame_) byAge.emplace_back(e.lastUsed, &key);  // this frame's stay
        std::sort(byAge.begin(), byAge.end());
        // With capacity 100, 103 entries and 5 of them idle, the 3 oldest go. If only 2 were idle,
        // both would go and the cache would stay one over.
        std::size_t excess = entries_.size() - capacity_;
        // byAge points at keys inside the map, so they are copied before erasing destroys them.
        std::vector<std::string> doomed;
        for (std::size_t i = 0; i < byAge.size() && i < excess; ++i) doomed.push_back(*byAge[i].second);
        for (const auto& key : doomed) {
            auto it = entries_.find(key);
            glDeleteTextures(1, &it->second.tex.texture);
            entries_.erase(it);
        }
    }
    ++frame_;
    uploads_ = 0;
}

}  // namespace fl::gl
