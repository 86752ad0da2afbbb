#pragma once
// The real window and GL renderer of the pixel suites, opened once per suite: draws a render list
// and reads the frame back. With no X server, no OpenGL 3.3 context or a renderer that does not
// start, renderer() is null and skipReason() says why; the suite then skips every case.
//
// A pixel suite derives its fixture from PixelTest<width, height> (below), which opens one for the
// whole suite.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/device.h"
#include "platform/gl/gl_renderer.h"
#include "support/test_display.h"

namespace fl::testing {

class TestRenderer {
public:
    // Multisampling off: exact edges keep the pixel checks simple.
    TestRenderer(int width, int height) {
        WindowOptions wo;
        wo.width = width;
        wo.height = height;
        wo.resizable = false;
        wo.msaaSamples = 0;
        wo.vsync = false;
        display_ = std::make_unique<TestDisplay>(wo);
        skipReason_ = display_->skipReason();
        if (!display_->window()) return;
        QuietLog quiet;
        std::string error;
        renderer_ = GlRenderer::Create(GlRendererOptions{}, error);
        if (!renderer_) skipReason_ = "renderer does not start: " + error;
    }
    // The renderer goes before the window that holds its context.
    ~TestRenderer() {
        renderer_.reset();
        display_.reset();
    }
    TestRenderer(const TestRenderer&) = delete;
    TestRenderer& operator=(const TestRenderer&) = delete;

    GlRenderer* renderer() const { return renderer_.get(); }
    SdlWindow* window() const { return display_->window(); }
    const std::string& skipReason() const { return skipReason_; }

    // Draws `list` at the screen's size and reads back what it drew.
    RgbaImage Draw(const RenderList& list) {
        renderer_->Render(list, Screen::width(), Screen::height());
        RgbaImage img = renderer_->ReadPixels();
        display_->window()->SwapBuffers();
        return img;
    }

private:
    std::unique_ptr<TestDisplay> display_;
    std::unique_ptr<GlRenderer> renderer_;
    std::string skipReason_;
};

// The base fixture of a pixel suite: one renderer of `W` x `H` for all its cases, each case skipped
// without one, the screen at the window's size. A suite's own SetUp calls this one first and
// returns when IsSkipped().
template <int W, int H>
class PixelTest : public GameTest {
protected:
    static void SetUpTestSuite() { gl() = std::make_unique<TestRenderer>(W, H); }
    static void TearDownTestSuite() { gl().reset(); }
    void SetUp() override {
        if (!gl()->renderer()) GTEST_SKIP() << gl()->skipReason();
        Screen::SetSize(gl()->window()->Width(), gl()->window()->Height());
    }
    static std::unique_ptr<TestRenderer>& gl() {
        static std::unique_ptr<TestRenderer> renderer;
        return renderer;
    }
    static RgbaImage Draw(const RenderList& list) { return gl()->Draw(list); }
};

}  // namespace fl::testing
