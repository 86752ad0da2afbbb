#pragma once
// The decoration gates and the stacking volumes' piece index.
//
// Contact rule: a gate decorates a donut of the chain once per pass, forward along the track. A
// decorated donut spins and pops its scale, so its volume can shrink out of the gate and back
// while it is passing, or swing back in just after it left: a contact that ends while the donut's
// volume at rest is still inside does not end the pass, and an entry with the donut's centre
// already past the middle of the gate is not a new one. When a collider starts
// touching the gate's trigger volume, the gate calls AddLayer with that object only if it is a
// chain donut (its SnakeBody is attached): the head and loose donuts pass untouched, since a
// loose donut has no chain index and would be paid for the decoration now and again, in its
// price, when it joins. A shape gate also skips a donut already handled in this gate
// (`once_gate`) and the copies it made itself: the copy that replaces a donut is born inside the
// gate, and without the checks it would be replaced and paid again while it stays there.
#include <vector>

#include "platform/game_object.h"

namespace fl {

class Animator;
class ParticleSystem;
class SnakeBody;

// Where a chain donut moving from `from` to `to` in one physics step must stop instead: just
// short of the middle of the first gate or stacking volume (shown, its box enabled) that it did
// not touch before the move and would end past the middle of. A donut rushing to its place (one
// that just joined far behind the front, or closing a gap) moves 40 % of its gap per step, often
// more than a gate and a donut are deep together, and the physics only sees where each step
// ends: it would jump the arch without touching it, or first touch it with its centre already
// past the middle, which the pass rule takes for a donut swept back in. Stopped there for one
// step, it touches the gate as any donut does and is decorated through the ordinary contact.
// Only forward moves stop; `to` comes back when nothing is in the way.
Vec3 StopInSkippedGate(const GameObject& donut, const Vec3& from, const Vec3& to);

// Which contacts of donuts with a gate's volume begin a pass through it (the rule above).
class GatePasses {
public:
    // On contact start of `donut` with the volume on `gate`'s object.
    bool Begins(const Component& gate, const GameObject& donut);
    // On contact end.
    void Ended(const Component& gate, Collider& donut);

private:
    // Donuts whose volume left the gate only because a pop of their scale shrank it: at rest size
    // they were still inside, so their next entry is the same pass, not a new one.
    std::vector<Ref<GameObject>> shrunkOut_;
};

class TriggerScript : public Behaviour {
public:
    // Decorates the donut object `obj` (it carries a SnakeBody).
    virtual void AddLayer(GameObject& obj) = 0;
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    // How many donuts this gate has been asked to decorate (the sim dump shows it).
    int decorated = 0;

protected:
    // Whether a chain donut entering the gate gets AddLayer.
    virtual bool Takes(const SnakeBody& body) const;

private:
    GatePasses passes_;
};

class TriggerCream : public TriggerScript {
public:
    int creamIndex = 1;
    int materialPinkIndex = 7;  // not used by the cream; kept so level files may set it
    int materialYellowIndex = 6;
    void AddLayer(GameObject& obj) override;
};

class TriggerFry : public TriggerScript {
public:
    Ref<ParticleSystem> SmokeBurst;
    void AddLayer(GameObject& obj) override;
};

class TriggerJuice : public TriggerScript {
public:
    int childIndex = 0;  // 3: lower layer, 5: upper layer, anything else pours nothing
    int materialIndex = 0;
    void AddLayer(GameObject& obj) override;
};

class TriggerPlate : public TriggerScript {
public:
    Ref<GameObject> Plates;
    Ref<Animator> plateAnim;
    void AddLayer(GameObject& obj) override;
};

class TriggerShapeChange : public TriggerScript {
public:
    int shapeIndex = 1;
    Ref<ParticleSystem> shapeParticle;
    void AddLayer(GameObject& obj) override;

protected:
    bool Takes(const SnakeBody& body) const override;

private:
    // The copies this gate made. A copy is born inside the gate, and its pop of scale can carry
    // its volume out of the gate and back in, which would end its "handled here" flag and turn it
    // again, paid again; a gate never turns its own copy.
    std::vector<Ref<GameObject>> made_;
};

class TriggerToppings : public TriggerScript {
public:
    int childIndex = 1;  // 1 bunties, 2 nuts, 3 strawberry, 4 sprinkles, 5 cherry, 6 kiwi, 7 pine
    void AddLayer(GameObject& obj) override;
};

// On a stacking volume ("ToppinOG"): which piece of the head's changePrefab it stacks.
class TrggerIndex : public Behaviour {
public:
    int indexval = 1;
    Ref<ParticleSystem> _fx;
    bool playparticle = false;
    // How many donuts stacked a piece here (the sim dump shows it).
    int decorated = 0;
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    // Whether this contact start of `donut` begins a pass through the volume; asked by the
    // donut's own stacking reaction, which stacks once per pass.
    bool BeginsPass(const GameObject& donut);

private:
    GatePasses passes_;
};

}  // namespace fl
