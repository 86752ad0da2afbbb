#pragma once
// What the play window reports each frame, as plain values. The window backend
// (sdl/sdl_window.h) produces these; the input and app layers consume them without seeing SDL.
#include <cstdint>

namespace fl {

enum class WindowEventType {
    PointerDown,   // a mouse's left button or a finger went down
    PointerMove,   // that pointer moved while down (hover moves are not reported)
    PointerUp,     // it was lifted (or the finger was cancelled)
    BackPressed,   // Escape or the device's back key; repeats are dropped
    BackReleased,
    Pause,         // the app lost focus or was minimised (reported once until Resume)
    Resume,        // focus back and not minimised any more
    Resized,       // the window's pixel size changed; width/height carry the new size
    Quit,          // the window was closed or the system asked the app to quit
};

enum class PointerSource { Mouse, Touch };

struct WindowEvent {
    WindowEventType type = WindowEventType::Quit;
    PointerSource source = PointerSource::Mouse;
    // Pointer id: 0 for the mouse, the finger's id for touch (stable from down to up).
    std::int64_t pointerId = 0;
    // Pointer position in window pixels, origin top-left, y down; the same pixels the renderer
    // draws in (the window asks for a drawable the size of the window).
    float x = 0.0f;
    float y = 0.0f;
    int width = 0;   // Resized only
    int height = 0;
};

}  // namespace fl
