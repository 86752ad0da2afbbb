/*
 * Computes the pixel size of UI text by asking SDL_ttf, without drawing to a screen. The
 * constructor checks which font files exist and starts SDL_ttf; Measure then takes a font from the
 * cache behind Font and runs either a one-line size query or a full wrapped layout. A failed step
 * leaves its reason in why_ and gives no size, and Measure does nothing until started_ is set.
 */
#include "platform/sdl/sdl_text_measurer.h"

#include <algorithm>
#include <fstream>

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/gl/gl_renderer.h"

namespace fl {

SdlTextMeasurer::SdlTextMeasurer() : SdlTextMeasurer(GlRendererOptions{}.fontPath, GlRendererOptions{}.boldFontPath) {}

SdlTextMeasurer::SdlTextMeasurer(std::string regularPath, std::string boldPath) : paths_{std::move(regularPath), std::move(boldPath)} {
    for (int i = 0; i < 2; ++i) exists_[i] = std::ifstream(paths_[i], std::ios::binary).good();
    if (!exists_[0] && !exists_[1]) {
        why_ = "font files not found: " + paths_[0] + ", " + paths_[1];
        return;
    }
    // SDL_ttf counts its starts, so this lives beside a renderer's text cache.
    if (TTF_Init() != 0) {
        why_ = std::string("SDL_ttf does not start: ") + TTF_GetError();
        return;
    }
    started_ = true;
}

SdlTextMeasurer::~SdlTextMeasurer() {
    // Fonts have to be closed while SDL_ttf is still running, so this loop comes before TTF_Quit.
    for (auto& [key, font] : fonts_) TTF_CloseFont(static_cast<TTF_Font*>(font));
    if (started_) TTF_Quit();
}

void* SdlTextMeasurer::Font(int pixelSize, bool bold) {
    int style = bold ? 1 : 0;
    // A missing style falls back to the other file. The key is built after the swap, so without a
    // bold file, bold and regular text at size 20 share one cached font.
    if (!exists_[style]) style = 1 - style;
    const auto key = std::make_pair(pixelSize, style);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(paths_[style].c_str(), pixelSize);
    if (!font) {
        why_ = "font file cannot be opened: " + paths_[style] + " (" + TTF_GetError() + ")";
        return nullptr;
    }
    fonts_[key] = font;
    return font;
}

std::optional<Vec2> SdlTextMeasurer::Measure(std::string_view text, int pixelSize, bool bold, int wrapWidth) {
    if (!started_) return std::nullopt;
    if (text.empty()) return Vec2(0, 0);
    auto* font = static_cast<TTF_Font*>(Font(std::clamp(pixelSize, 4, 512), bold));
    if (!font) return std::nullopt;
    // SDL_ttf takes null-terminated strings, which a string_view does not promise.
    const std::string owned(text);
    // The renderer draws wrapped or multi-line text as one wrapped surface; its size is the
    // only way to know where SDL_ttf breaks the lines.
    if (wrapWidth > 0 || text.find('\n') != std::string_view::npos) {
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, owned.c_str(), SDL_Color{255, 255, 255, 255},
                                                        static_cast<Uint32>(std::max(wrapWidth, 0)));
        if (!s) {
            why_ = std::string("text cannot be laid out: ") + TTF_GetError();
            return std::nullopt;
        }
        const Vec2 size(static_cast<float>(s->w), static_cast<float>(s->h));
        SDL_FreeSurface(s);
        return size;
    }
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, owned.c_str(), &w, &h) != 0) {
        why_ = std::string("text cannot be measured: ") + TTF_GetError();
        return std::nullopt;
    }
    return Vec2(static_cast<float>(w), static_cast<float>(h));
}

TextMeasurer& GameFontMeasurer() {
    static SdlTextMeasurer measurer;
    return measurer;
}

}  // namespace fl
