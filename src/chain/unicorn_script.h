#pragma once
// The two animated hazards whose animation calls into the game: the unicorn, which releases
// four loose donuts when the head hits its button, and the hammer, which puffs at each strike.
// Their animators sit on the same object and call the operations below through animation
// events of the same names.
#include "platform/game_object.h"
#include "platform/math.h"

namespace fl {

class ParticleSystem;

class UnicornScript : public Behaviour {
public:
    Ref<GameObject> UnicornRod;
    Ref<GameObject> Unicorn;
    Ref<GameObject> UnicornParticle;
    Ref<GameObject> Stick;
    // Set once the blow has happened: the dump shows which unicorns are spent.
    bool fired = false;

    // Binds the animation events to this behaviour (a copy binds its own).
    void Awake() override;
    // At the blow: the figure goes, the puff shows, the donuts come out where the figure was.
    void UnicornHitEvent();
    void Hit(Vec3 pos);
    // At the end of the animation: the rod and stick go.
    void AnimCompletetEvent();
};

class Hammer : public Behaviour {
public:
    Ref<ParticleSystem> _Hammer;
    int strikes = 0;  // for the dump: how often the hammer has come down

    void Awake() override;
    void playparticle();
};

}  // namespace fl
