/*
 * Finds chain changes by comparing two snapshots, with no call from the code that changes the
 * chain. LateUpdate records id and position of the current donuts, sorts them by id and looks up
 * each list's entries in the other. New ids burst as joins; missing ones burst as loose or lost
 * where they were last seen.
 */
#include "content/chain_effects.h"

#include <algorithm>

#include "movement/snake_controller.h"
#include "platform/render_components.h"
#include "platform/world.h"

namespace fl {
namespace {

// Generation breaks ties, so two ids sharing an index stay distinct: (4,1) sorts before (4,2), and
// both before (5,0).
bool Before(const ObjectId& a, const ObjectId& b) {
    return a.index != b.index ? a.index < b.index : a.generation < b.generation;
}

template <class List>
bool Contains(const List& sorted, const ObjectId& id) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), id, [](const auto& s, const ObjectId& v) { return Before(s.id, v); });
    return it != sorted.end() && it->id == id;
}

}  // namespace

// On the first run last_ is empty, so donuts already in the chain count as joined.
void ChainEffects::LateUpdate() {
    SnakeController* s = snake.get();
    if (!s) return;
    now_.clear();
    for (const Ref<GameObject>& r : s->BodyParts)
        if (const GameObject* g = r.get(); g && !g->destroyPending()) now_.push_back({r.id(), g->transform().position()});
    // Contains does a binary search, so both lists must be in this order; last_ inherits it
    // through the swap.
    std::sort(now_.begin(), now_.end(), [](const Seen& a, const Seen& b) { return Before(a.id, b.id); });
    for (const Seen& n : now_)
        if (!Contains(last_, n.id)) Burst(joinBursts, nextJoin_, n.position, 10);
    for (const Seen& l : last_) {
        if (Contains(now_, l.id)) continue;
        // Still lying on the track: knocked loose and can be picked up again. Gone: lost.
        const auto* g = static_cast<const GameObject*>(ObjectTable::Lookup(l.id));
        const bool loose = g && !g->destroyPending() &&
                           std::any_of(s->DroppedParts.begin(), s->DroppedParts.end(),
                                       [&](const Ref<GameObject>& d) { return d.id() == l.id; });
        // Once the finish line is crossed, donuts leaving the chain for good give no burst.
        if (loose) Burst(looseBursts, nextLoose_, l.position, 6);
        else if (!s->finishlineCrossed) Burst(lossBursts, nextLoss_, l.position, 26);
    }
    // The old list lands in now_, where the next run clears it and reuses its memory.
    std::swap(last_, now_);
}

// The counter only grows and the modulo picks the system: with four in a pool, a fifth burst takes
// the first one again, moving it even if it is still playing.
void ChainEffects::Burst(std::vector<Ref<ParticleSystem>>& pool, std::size_t& next, const Vec3& at, int count) {
    if (pool.empty()) return;
    ParticleSystem* p = pool[next++ % pool.size()].get();
    if (!p) return;
    p->transform().SetPosition(at + Vec3(0, 0.5f, 0));
    p->Emit(count);
}

GameObject* BuildChainEffects(World& world, SnakeController& snake) {
    GameObject* root = world.CreateGameObject("ChainEffects");
    auto* fx = root->AddComponent<ChainEffects>();
    fx->snake = &snake;
    auto pool = [&](std::vector<Ref<ParticleSystem>>& out, const char* name, Color c, float speed, float size, float life) {
        for (int i = 0; i < 4; ++i) {
            auto* p = world.CreateGameObject(name, &root->transform())->AddComponent<ParticleSystem>();
            p->ownRandom = true;
            p->startColor = c;
            p->startSpeed = speed;
            p->startSize = size;
            p->startLifetime = life;
            p->gravityModifier = 0.6f;
            out.push_back(p);
        }
    };
    pool(fx->joinBursts, "JoinBurst", Color(1, 0.9f, 0.4f, 1), 4.0f, 0.26f, 0.5f);
    pool(fx->lossBursts, "LossBurst", Color(1, 0.2f, 0.25f, 1), 4.5f, 0.5f, 0.8f);
    pool(fx->looseBursts, "LooseBurst", Color(1, 1, 1, 0.9f), 3.0f, 0.3f, 0.4f);
    return root;
}

}  // namespace fl
