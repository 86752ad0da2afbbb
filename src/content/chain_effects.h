#pragma once
// The little bursts that tell the player what just happened to the chain: a puff of golden
// sparks where a donut joins it, a red burst where one is cut off or taken, a white puff for one
// knocked loose. Looks only: it reads the chain after the frame's game work (LateUpdate), changes
// nothing in it and draws from its own generator, so runs with and without it play the same.
#include <vector>

#include "platform/game_object.h"
#include "platform/object.h"

namespace fl {

class ParticleSystem;
class SnakeController;

class ChainEffects : public Behaviour {
public:
    Ref<SnakeController> snake;
    // Reused round-robin; each is moved to where the donut was and emits there.
    std::vector<Ref<ParticleSystem>> joinBursts;
    std::vector<Ref<ParticleSystem>> lossBursts;
    std::vector<Ref<ParticleSystem>> looseBursts;

    void LateUpdate() override;

private:
    struct Seen {
        ObjectId id;
        Vec3 position;
    };
    void Burst(std::vector<Ref<ParticleSystem>>& pool, std::size_t& next, const Vec3& at, int count);
    std::vector<Seen> last_, now_;  // kept, so a steady chain allocates nothing
    std::size_t nextJoin_ = 0, nextLoss_ = 0, nextLoose_ = 0;
};

// The effects object and its bursts, watching `snake`'s chain.
GameObject* BuildChainEffects(World& world, SnakeController& snake);

}  // namespace fl
