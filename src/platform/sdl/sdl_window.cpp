/*
 * Opens an SDL window with an OpenGL context and turns SDL's event queue into the app's own
 * WindowEvent list. Open tries the wanted setup first and steps down to no multisampling where the
 * driver or a software rasteriser calls for it, undoing its work on failure. PollEvents rebuilds
 * events_ on each call, while the pause flags, mouseDown_ and fingersDown_ carry over between
 * calls so that presses, releases and pauses stay paired. Pointer positions leave here in drawable
 * pixels.
 */
#include "platform/sdl/sdl_window.h"

#include <algorithm>
#include <cstdlib>

#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/log.h"

namespace fl {

struct SdlWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

namespace {

// SDL reads the GL attributes when the window and context are created, so they are set before
// SDL_CreateWindow. The reset keeps values from an earlier attempt out of this one.
SDL_Window* CreateGlWindow(const WindowOptions& o, int samples) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    return SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            std::max(1, o.width), std::max(1, o.height), flags);
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Open(const WindowOptions& options, std::string& error) {
    // SDL reads the driver hint when the video subsystem starts, so it has to be set before
    // SDL_InitSubSystem.
    if (!options.videoDriver.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, options.videoDriver.c_str());
    // Touch and mouse are reported separately; SDL's synthetic copies would double every press.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The back key opens the exit panel instead of leaving the app.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // Only video and events: the audio backend starts its own subsystem.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = fmt::format("cannot open a display: {}", SDL_GetError());
        return nullptr;
    }
    // The message is built before the cleanup, because SDL_GetError reports the latest error and
    // the cleanup calls may replace it. Pass the window only while it still exists; any context
    // has to be gone by then.
    auto fail = [&](const std::string& what, SDL_Window* w) -> std::unique_ptr<SdlWindow> {
        error = fmt::format("{}: {}", what, SDL_GetError());
        if (w) SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    };
    // With no display SDL falls back to drivers that draw nowhere; a player would get a game
    // running invisibly. Those count as "no display" unless asked for by name.
    if (options.videoDriver.empty()) {
        auto current = [] {
            // The driver name is null when no video driver is running, and a std::string must not
            // be built from null.
            const char* driver = SDL_GetCurrentVideoDriver();
            return std::string(driver ? driver : "");
        };
        std::string name = current();
        if ((name == "offscreen" || name == "dummy") && std::getenv("DISPLAY")) {
            // An X display is there but SDL's probe missed it (seen after a restart of the video
            // subsystem in one process): ask for it by name once.
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
            if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
                error = fmt::format("cannot open the X display {}: {}", std::getenv("DISPLAY"), SDL_GetError());
                return nullptr;
            }
            name = current();
        }
        // This check also covers the result of the x11 retry, since name was read again after it.
        if (name == "offscreen" || name == "dummy" || name.empty()) {
            error = fmt::format("no display found (SDL fell back to the '{}' video driver)", name);
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            return nullptr;
        }
    }

    int samples = std::max(0, options.msaaSamples);
    SDL_Window* window = CreateGlWindow(options, samples);
    // The assignment inside the call matters: with 4 samples refused, samples becomes 0, so
    // neither the context retry nor the software rasteriser check below runs.
    if (!window && samples > 0) window = CreateGlWindow(options, samples = 0);
    if (!window) return fail("cannot create a window with an OpenGL 3.3 core context", nullptr);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    // Starts again on a plain visual; false once `fail` has reported why it could not.
    auto withoutSamples = [&]() {
        // Multisampling belongs to the window's pixel format, so the window itself has to be
        // replaced, not just the context. Clearing the handle means a failed second attempt leaves
        // context null instead of pointing at the deleted one.
        if (context) SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        context = nullptr;
        window = CreateGlWindow(options, samples = 0);
        if (window) context = SDL_GL_CreateContext(window);
        return window != nullptr;
    };
    // Some drivers accept the multisampled visual but refuse the context on it.
    if (!context && samples > 0 && !withoutSamples())
        return fail("cannot create a window with an OpenGL 3.3 core context", nullptr);
    // Here the window exists without a context, so it is handed to fail to be destroyed. This also
    // catches a retry whose new window opened but whose context did not.
    if (!context) return fail("cannot create an OpenGL 3.3 core context", window);
    SDL_GL_MakeCurrent(window, context);
    if (samples > 0 && !options.msaaOnSoftwareGl) {
        // Software rasterisers (a virtual display, a box without a GPU) pay for every sample
        // on the CPU: a 50-donut frame costs twice as much with 4x. Start again without it.
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        // glGetString needs a current context, which is why MakeCurrent comes first; a null answer
        // becomes an empty name that matches none of the rasterisers.
        std::string name = renderer ? renderer : "";
        if (name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
            name.find("Software") != std::string::npos) {
            if (!withoutSamples()) return fail("cannot create a window with an OpenGL 3.3 core context", nullptr);
            if (!context) return fail("cannot create an OpenGL 3.3 core context", window);
            SDL_GL_MakeCurrent(window, context);
        }
    }
    // The swap interval belongs to the current context, so it is set only once the final context
    // is in place. A refusal is logged only when v-sync was asked for, and it does not stop the
    // window from opening.
    if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync)
        Log::Infof("v-sync is not available here ({}); frames are paced by the frame loop only", SDL_GetError());

    // The constructor is private, so make_unique cannot be used here. Once the handles are stored
    // in impl_, the destructor takes over the cleanup that fail did until now.
    std::unique_ptr<SdlWindow> result(new SdlWindow());
    result->impl_ = std::make_unique<Impl>();
    result->impl_->window = window;
    result->impl_->context = context;
    return result;
}

// Teardown runs in reverse order of creation: context, window, then the subsystems. The quit
// matches the one successful SDL_InitSubSystem that Open leaves standing.
SdlWindow::~SdlWindow() {
    if (!impl_) return;
    if (impl_->context) SDL_GL_DeleteContext(impl_->context);
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// The size is asked from SDL on each call instead of being stored, so it follows resizes and moves
// between displays of different scale.
int SdlWindow::Width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return w;
}

int SdlWindow::Height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return h;
}

void SdlWindow::SetTitle(const std::string& title) { SDL_SetWindowTitle(impl_->window, title.c_str()); }

std::string SdlWindow::VideoDriver() const {
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

void SdlWindow::SwapBuffers() { SDL_GL_SwapWindow(impl_->window); }

void SdlWindow::MakeCurrent() { SDL_GL_MakeCurrent(impl_->window, impl_->context); }

void SdlWindow::ToDrawable(float& x, float& y) const {
    // Mouse positions come in window units, which differ from pixels on scaled displays.
    int ww = 0, wh = 0, dw = 0, dh = 0;
    // With a window 540 units wide and a drawable of 1080 pixels, x = 100 becomes 200. A window of
    // zero width or height leaves the position as it was, which avoids a division by zero.
    SDL_GetWindowSize(impl_->window, &ww, &wh);
    SDL_GL_GetDrawableSize(impl_->window, &dw, &dh);
    if (ww > 0 && wh > 0) {
        x *= static_cast<float>(dw) / static_cast<float>(ww);
        y *= static_cast<float>(dh) / static_cast<float>(wh);
    }
}

void SdlWindow::ReleaseAllPointers() {
    // A drag cut short by a focus change never gets its button-up; end it here so the head does
    // not keep steering after the app comes back.
    if (mouseDown_) {
        // These releases carry position 0, 0 and not the last known point, so a receiver should
        // not read a location from them.
        events_.push_back({WindowEventType::PointerUp, PointerSource::Mouse, 0, 0, 0, 0, 0});
        mouseDown_ = false;
    }
    for (std::int64_t id : fingersDown_)
        events_.push_back({WindowEventType::PointerUp, PointerSource::Touch, id, 0, 0, 0, 0});
    fingersDown_.clear();
}

// Turns the two pause flags into events, reporting only changes. Losing focus and then being
// minimised gives one Pause, and Resume follows only when both flags are clear. Releases are
// queued ahead of Pause so that presses have ended before the receiver stops.
void SdlWindow::UpdatePause() {
    bool paused = Paused();
    if (paused == reportedPause_) return;
    reportedPause_ = paused;
    if (paused) ReleaseAllPointers();
    events_.push_back({paused ? WindowEventType::Pause : WindowEventType::Resume,
                        PointerSource::Mouse, 0, 0, 0, 0, 0});
}

const std::vector<WindowEvent>& SdlWindow::PollEvents() {
    events_.clear();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            events_.push_back({WindowEventType::Quit, PointerSource::Mouse, 0, 0, 0, 0, 0});
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            // Going to the background shares the flag with minimising, so either kind of return
            // clears it.
            minimised_ = true;
            UpdatePause();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            minimised_ = false;
            UpdatePause();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            // Focus and minimising are tracked apart: a window that regains focus while still
            // minimised stays paused. The UpdatePause call after this switch acts on whichever
            // flag changed.
            case SDL_WINDOWEVENT_FOCUS_LOST: focusLost_ = true; break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: focusLost_ = false; break;
            case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED: minimised_ = false; break;
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                // The size comes from Width and Height because the SDL event carries window units,
                // while the renderer needs drawable pixels.
                WindowEvent r{WindowEventType::Resized, PointerSource::Mouse, 0, 0, 0, Width(), Height()};
                events_.push_back(r);
                break;
            }
            default: break;
            }
            UpdatePause();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // Skips a button event that changes nothing. After a pause has already released the
            // mouse, the real button-up arriving later is dropped here and does not give a second
            // PointerUp.
            if (down == mouseDown_) break;
            mouseDown_ = down;
            float x = static_cast<float>(e.button.x), y = static_cast<float>(e.button.y);
            ToDrawable(x, y);
            events_.push_back({down ? WindowEventType::PointerDown : WindowEventType::PointerUp,
                                PointerSource::Mouse, 0, x, y, 0, 0});
            break;
        }
        case SDL_MOUSEMOTION: {
            // Movement counts only while the left button is held, so hovering produces no events.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            float x = static_cast<float>(e.motion.x), y = static_cast<float>(e.motion.y);
            ToDrawable(x, y);
            events_.push_back({WindowEventType::PointerMove, PointerSource::Mouse, 0, x, y, 0, 0});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are normalised to the window.
            float x = e.tfinger.x * static_cast<float>(Width());
            // Scaling by the drawable size gives pixels directly: 0.25 on a height of 1920 is 480.
            // ToDrawable must not be applied on top, or the scale would count twice.
            float y = e.tfinger.y * static_cast<float>(Height());
            std::int64_t id = static_cast<std::int64_t>(e.tfinger.fingerId);
            auto it = std::find(fingersDown_.begin(), fingersDown_.end(), id);
            WindowEventType type;
            if (e.type == SDL_FINGERDOWN) {
                // The id is stored once even if a down repeats, so the single erase on finger-up
                // removes it fully.
                if (it == fingersDown_.end()) fingersDown_.push_back(id);
                type = WindowEventType::PointerDown;
            } else if (e.type == SDL_FINGERMOTION) {
                if (it == fingersDown_.end()) break;  // its down was eaten by a pause
                type = WindowEventType::PointerMove;
            } else {
                // A finger already released by a pause is no longer listed, so its late up is
                // dropped.
                if (it == fingersDown_.end()) break;
                fingersDown_.erase(it);
                type = WindowEventType::PointerUp;
            }
            events_.push_back({type, PointerSource::Touch, id, x, y, 0, 0});
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            SDL_Keycode key = e.key.keysym.sym;
            if (key != SDLK_ESCAPE && key != SDLK_AC_BACK) break;
            // Holding the key makes the system send repeated downs; only the first becomes
            // BackPressed.
            if (e.type == SDL_KEYDOWN && e.key.repeat) break;
            events_.push_back({e.type == SDL_KEYDOWN ? WindowEventType::BackPressed : WindowEventType::BackReleased,
                                PointerSource::Mouse, 0, 0, 0, 0, 0});
            break;
        }
        default: break;
        }
    }
    return events_;
}

}  // namespace fl
