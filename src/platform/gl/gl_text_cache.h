#pragma once
// Text rendered by SDL_ttf into single-channel GL textures, cached so a label that stays the
// same costs one lookup a frame. Textures hold coverage only; the colour is applied when
// drawing, so one texture serves every colour of the same string and size.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <epoxy/gl.h>

namespace fl::gl {

struct TextTexture {
    GLuint texture = 0;
    int width = 0;   // pixels
    int height = 0;
};

enum class TextAlign { Left, Center, Right };

class TextCache {
public:
    // Opens nothing yet; checks that the font files exist and logs one error per missing file.
    TextCache(std::string regularPath, std::string boldPath, std::size_t capacity);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // False when neither font could be found: text is skipped.
    bool Available() const { return available_; }

    // The texture for `text` at `pixelSize`; null for empty text or when text is unavailable.
    // `wrapWidth` > 0 breaks lines at that many pixels; '\n' always breaks lines.
    const TextTexture* Get(std::string_view text, int pixelSize, bool bold, int wrapWidth, TextAlign align);

    // Called once a frame: drops the least recently used textures beyond the capacity.
    void EndFrame();
    std::size_t Size() const { return entries_.size(); }
    // Strings rasterised since the last EndFrame.
    int Uploads() const { return uploads_; }

private:
    struct Entry {
        TextTexture tex;
        std::uint64_t lastUsed = 0;
    };
    struct FontSet;
    void* Font(int pixelSize, bool bold);

    std::string paths_[2];  // regular, bold; either may stand in for the other
    bool exists_[2] = {false, false};
    bool available_ = false;
    bool ttfStarted_ = false;
    std::size_t capacity_;
    std::uint64_t frame_ = 1;
    int uploads_ = 0;
    std::unordered_map<std::string, Entry> entries_;
    std::string key_;  // reused lookup key
    std::unique_ptr<FontSet> fonts_;
};

}  // namespace fl::gl
