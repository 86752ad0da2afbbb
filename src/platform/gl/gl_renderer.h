#pragma once
// Draws a RenderList with OpenGL 3.3 core. Needs a current GL 3.3 core context (SdlWindow
// makes one). This header stays free of GL types so the app can own a renderer without GL's
// headers.
//
// A frame is: clear to the camera's colour; opaque meshes (instanced, one draw per mesh kind);
// blended meshes back to front (neighbours of one mesh kind in one instanced draw); particles; world labels; then the UI list in order, on the
// 1080 x 1920 reference canvas scaled by min(w / 1080, h / 1920) and centred (see UiCanvas).
//
// Named meshes: "capsule", "plane" (10 x 10, facing up), "donut_star", "donut_heart",
// "donut_octa" (lying flat like the Torus). An unknown name draws a Box and logs once.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render_list.h"

namespace fl {

struct GlRendererOptions {
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string boldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    // Rendered strings kept as textures; the least recently used go first beyond this.
    std::size_t textCacheCapacity = 256;
    // Small meshes on screen drawn with coarser copies (off: always the full mesh, for comparing).
    bool levelOfDetail = true;
};

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // rows top to bottom, 4 bytes a pixel

    // The pixel at (x, y) from the top-left corner, as 0..255 RGBA.
    glm::u8vec4 At(int x, int y) const {
        std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
};

struct RenderStats {
    int drawCalls = 0;
    int meshInstances = 0;
    int meshVertices = 0;  // vertices of the meshes drawn, every instance counted
    int culledMeshes = 0;  // left out: outside the view or wholly lost in the haze
    int cachedTexts = 0;
    int textUploads = 0;  // strings rasterised and sent to the GPU in this frame (not found in the cache)
    int meshUploads = 0;  // meshes built and sent to the GPU in this frame (named ones, on first use)
};

class GlRenderer {
public:
    // Builds meshes and shaders in the current context. Returns null with a one-line `error`
    // when the context is not GL 3.3 core or a shader fails. A missing font is not fatal: one
    // error names the file and text is skipped.
    static std::unique_ptr<GlRenderer> Create(const GlRendererOptions& options, std::string& error);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Draws one frame into the default framebuffer of `width` x `height` pixels.
    void Render(const RenderList& list, int width, int height);

    // The frame just rendered (call before swapping buffers).
    RgbaImage ReadPixels() const;
    // Writes ReadPixels() as a PNG; false (and an error naming the path) when it cannot.
    bool SavePng(const std::string& path) const;

    const RenderStats& LastFrameStats() const { return stats_; }
    bool TextAvailable() const;

private:
    GlRenderer() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    RenderStats stats_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace fl
