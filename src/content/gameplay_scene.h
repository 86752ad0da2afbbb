#pragma once
// The gameplay scene (build index 1).
#include "platform/game_object.h"

namespace fl {
class World;
void BuildGameplayScene(World& world);

// The scene's start control for every level after the first one of the app's run. The head
// starts the first level itself when it first leaves its start position; later levels would
// otherwise wait for ever, since that start is once per process. This one starts the run the
// same way, by the first drag, while the level waits on its start screen (the swipe hint shown,
// the head stopped).
class LaterLevelStart : public Behaviour {
public:
    void Update() override;
    // After the head's own clamp and first-level start, so it sees the clamped position and
    // never starts a level twice in one frame.
    int ExecutionOrder() const override { return 20; }
};

// When the bonus-level offer comes up: on the start screen of a normal level whose number is a
// multiple of 5, once per level number in an app run, while a bonus level exists and a rewarded
// ad is ready (the offer is paid with one). It waits while another panel is open.
class BonusOfferMoment : public Behaviour {
public:
    void Update() override;
    // The level numbers offered so far in this run (tests start from none).
    static void ForgetOffers();
};
}  // namespace fl
