#pragma once
// Scene to draw list: walks the world's shown renderers and UI and fills a RenderList as seen by
// the main camera. Runs in the frame's render phase; a backend (gl/) then draws the list. The
// sim and tests can call it too, with no GPU.
#include "platform/render_list.h"

namespace fl {

class World;

struct SceneRenderOptions {
    int screenWidth = 540;   // drawable pixels: UI rects and world-canvas projection use them
    int screenHeight = 960;
    bool includeUi = true;
};

// Clears `out` and fills it. Without a camera in the world the list keeps a default camera at
// the origin looking along +z. Only objects active in the hierarchy with switched-on renderers
// are drawn: mesh and skinned renderers (own material if made, else the shared one), text
// meshes, particles of playing or fading particle systems, trails as chains of soft dots;
// then world-space canvases projected onto the screen and the screen-space canvases, in the
// UI's draw order.
void BuildRenderList(World& world, const SceneRenderOptions& options, RenderList& out);

}  // namespace fl
