#pragma once
// The decoration gates and the stacking volumes' piece index.
//
// Contact rule: a gate decorates a donut of the chain once per entry. When a collider starts
// touching the gate's trigger volume, the gate calls AddLayer with that object only if it is a
// chain donut (its SnakeBody is attached): the head and loose donuts pass untouched, since a
// loose donut has no chain index and would be paid for the decoration now and again, in its
// price, when it joins. A shape gate also skips a donut already handled in this gate
// (`once_gate`): the copy that replaces a donut is born inside the gate with that flag set, and
// without the check it would be replaced and paid again on its first step there.
#include "platform/game_object.h"

namespace fl {

class Animator;
class ParticleSystem;
class SnakeBody;

class TriggerScript : public Behaviour {
public:
    // Decorates the donut object `obj` (it carries a SnakeBody).
    virtual void AddLayer(GameObject& obj) = 0;
    void OnTriggerEnter(Collider& other) override;
    // How many donuts this gate has been asked to decorate (the sim dump shows it).
    int decorated = 0;

protected:
    // Whether a chain donut entering the gate gets AddLayer.
    virtual bool Takes(const SnakeBody& body) const;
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
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace fl
