#pragma once
// The play-mode window: an SDL2 window with an OpenGL 3.3 core context. This header stays free
// of SDL types so app code can hold a window without SDL's include paths.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window_events.h"

namespace fl {

struct WindowOptions {
    std::string title = "Frostaloo";
    int width = 540;    // portrait by default: half the 1080 x 1920 reference canvas
    int height = 960;
    bool fullscreen = false;  // borderless desktop-sized
    bool vsync = true;
    bool resizable = true;
    int msaaSamples = 4;      // 0 for none; falls back to none when the driver refuses
    bool msaaOnSoftwareGl = false;  // keep multisampling on a software rasteriser (slow)
    // SDL video driver to force ("x11", "wayland", ...); empty lets SDL choose.
    std::string videoDriver;
};

class SdlWindow {
public:
    // Opens the window and makes its GL context current. Returns null and fills `error` with a
    // one-line reason when there is no display or no GL 3.3 core context.
    static std::unique_ptr<SdlWindow> Open(const WindowOptions& options, std::string& error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Drains SDL's queue. The returned vector is reused by the next call.
    const std::vector<WindowEvent>& PollEvents();
    void SwapBuffers();
    // Makes this window's GL context current (only needed with more than one window).
    void MakeCurrent();

    // Drawable size in pixels (what the renderer draws into and what pointer events use).
    int Width() const;
    int Height() const;
    bool Paused() const { return focusLost_ || minimised_; }
    void SetTitle(const std::string& title);
    // The name SDL reports for the video driver in use ("x11", ...).
    std::string VideoDriver() const;

private:
    SdlWindow() = default;
    void UpdatePause();
    void ReleaseAllPointers();
    void ToDrawable(float& x, float& y) const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<WindowEvent> events_;
    bool focusLost_ = false;
    bool minimised_ = false;
    bool reportedPause_ = false;
    bool mouseDown_ = false;
    std::vector<std::int64_t> fingersDown_;
};

}  // namespace fl
