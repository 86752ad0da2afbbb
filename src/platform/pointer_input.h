#pragma once
// The pointer (mouse or one finger) of a world. Play feeds it from SDL events, sim scripts and
// tests call it directly; nothing happens until the frame's input phase, where the queued events
// are applied in order.
//
// Positions are screen pixels: origin at the top-left corner, y down (SDL's convention).
//
// Routing: a press is hit-tested against the UI first (see ui.h). If a shown graphic takes it,
// the whole press — moves and release included — belongs to the UI: buttons click on release
// over the same button, sliders follow the pointer. Otherwise the press is a gesture: its
// movement is summed per frame into gestureDelta(), which touch-translate components read in
// their Update. There is one pointer; a second press while one is down ends the first at its
// last position.
//
// Each world makes its own (World::pointer()) the first time it is asked for.
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace fl {

class World;
class Selectable;

class PointerInput {
public:
    // Act on the current world.
    static void Press(float x, float y);
    static void Move(float x, float y);
    static void Release(float x, float y);
    // A scripted drag: press at `from`, move evenly by `delta` over `overSeconds` of the world's
    // clock (one move per input phase), release at the end, on the frame that reaches it.
    static void Drag(Vec2 from, Vec2 delta, float overSeconds);

    void QueuePress(Vec2 p);
    void QueueMove(Vec2 p);
    void QueueRelease(Vec2 p);
    void QueueDrag(Vec2 from, Vec2 delta, float overSeconds);

    bool isDown() const { return down_; }
    // The current press started over the UI (and so steers nothing).
    bool pressOwnedByUi() const { return down_ && ownedByUi_; }
    Vec2 position() const { return position_; }
    // Screen movement this frame of a press that does not belong to the UI.
    Vec2 gestureDelta() const { return gestureDelta_; }
    bool dragInProgress() const { return drag_.active; }

    // Applies everything queued; the world's input phase calls this once per frame.
    void ApplyQueued();

    explicit PointerInput(World& world) : world_(&world) {}

private:
    enum class Kind { Press, Move, Release };
    struct Event {
        Kind kind;
        Vec2 p;
    };
    struct ScriptedDrag {
        bool active = false;
        bool started = false;
        Vec2 from{0, 0}, delta{0, 0};
        float over = 0;
        double start = 0;
    };
    void DoPress(Vec2 p);
    void DoMove(Vec2 p);
    void DoRelease(Vec2 p);
    void StepDrag();

    World* world_;
    std::vector<Event> queue_;  // cleared, not freed, after each frame
    ScriptedDrag drag_;
    bool down_ = false;
    bool ownedByUi_ = false;
    Vec2 position_{0, 0};
    Vec2 gestureDelta_{0, 0};
    Ref<Selectable> pressedControl_;  // the control a UI-owned press went to, if any
};

}  // namespace fl
