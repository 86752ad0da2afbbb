#pragma once
// Readies the renderer while the loading bar runs, so the first gameplay frame compiles and
// uploads nothing. A software GL (Mesa's llvmpipe, what a virtual display gets) compiles a program
// again for every set of fixed-function states it is drawn with (blending, depth writes, culling,
// the bound texture's sampling), at that draw; the named meshes are built and uploaded the first
// time they are asked for. Before this the first gameplay frame paid for all of that at once.
//
// The warm-up is a short list of small frames, each drawn through GlRenderer::Render with the
// passes and states a gameplay frame uses: every mesh kind opaque and see-through, low detail,
// every named mesh, blend shapes, shadows, the sky with its haze, particles, world labels, UI
// shapes with every sprite and fill, text plain, bold, wrapped and outlined, and a mesh view with
// UI over it. Each step goes into the back buffer before the loading screen's own frame, which
// clears it and draws over all of it, so none of it is ever shown. One step a frame keeps each
// frame short enough that the bar keeps moving.
#include <cstddef>
#include <vector>

#include "platform/render_list.h"

namespace fl {

class GlRenderer;

class GlWarmup {
public:
    GlWarmup();

    // Draws the next step into the current back buffer of `width` x `height` pixels; the caller
    // then draws its own frame over it. Does nothing once every step is drawn (the steps' lists
    // are let go then).
    void Step(GlRenderer& renderer, int width, int height);
    bool Done() const { return next_ >= steps_.size(); }
    std::size_t StepsLeft() const { return steps_.size() - next_; }

private:
    std::vector<RenderList> steps_;
    std::size_t next_ = 0;
};

}  // namespace fl
