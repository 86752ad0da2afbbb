#pragma once
// Our broadphase for Bullet: every box in one flat array, sorted along the axis where the boxes
// are most spread out, and swept for overlaps.
//
// Why not Bullet's tree: a level is thousands of donuts and gates, and a tree walks pointers all
// over memory, once a leaf is re-filed and again for each pair it hashes. Past a few thousand
// bodies that no longer fits in the cache and every step pays for it. Here a step is one pass
// over a sorted array that hardly changes between steps (donuts keep their order along the
// track, so the re-sort is a near no-op insertion sort) and one sequential sweep.
//
// Pairs come in two sorts. "Own" pairs (those whose groups carry one of `ownBits`, our trigger
// pairs) never reach Bullet: the backend asks for them after the step with OwnPairs and decides
// them itself. The rest are contact pairs, and only exist when one side carries `contactBits`
// (a dynamic solid body); those are handed to Bullet's pair cache for its narrowphase, added
// and removed as they come and go.
//
// Same calls give the same pairs in the same order: the sort breaks ties by proxy index.
#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace fl {

class SweepBroadphase final : public btBroadphaseInterface {
public:
    // A pair of overlapping boxes, by the user index of their collision objects.
    struct Pair {
        uint32_t a;
        uint32_t b;
    };

    SweepBroadphase(int ownBits, int contactBits);
    ~SweepBroadphase() override;
    SweepBroadphase(const SweepBroadphase&) = delete;
    SweepBroadphase& operator=(const SweepBroadphase&) = delete;

    // Every own pair whose boxes overlap now (faces in contact count), in sweep order. `out` is
    // cleared first.
    void OwnPairs(std::vector<Pair>& out);

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask,
                                   btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin, const btVector3& aabbMax) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override;
    const btOverlappingPairCache* getOverlappingPairCache() const override;
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void printStats() override {}

    // The axis the boxes are sorted along now (0 x, 1 y, 2 z).
    int axis() const { return axis_; }

private:
    struct Proxy : btBroadphaseProxy {
        uint32_t index = 0;
    };
    struct Box {
        float lo[3];
        float hi[3];
        int group;
        int mask;
    };

    void Prepare();
    template <typename Emit>
    void Sweep(bool own, Emit&& emit) const;

    const int ownBits_;
    const int contactBits_;
    std::unique_ptr<btHashedOverlappingPairCache> cache_;

    // By proxy index.
    std::vector<std::unique_ptr<Proxy>> proxies_;
    std::vector<Box> boxes_;
    std::vector<uint32_t> user_;
    std::vector<uint8_t> live_;
    std::vector<uint32_t> free_;
    // Indices let go since the last Prepare: still listed in order_ until it drops them.
    std::vector<uint32_t> released_;

    // Live indices by (lo[axis_], index), and their boxes in that order for the sweep.
    std::vector<uint32_t> order_;
    std::vector<Box> sorted_;
    int axis_ = 2;
    int nextAxis_ = 2;
    bool fullSort_ = true;
    int contactCapable_ = 0;  // live proxies whose group carries contactBits_

    // Contact pairs Bullet holds now, as (lower index << 32 | higher index), sorted.
    std::vector<uint64_t> contacts_;
    std::vector<uint64_t> contactScratch_;
};

}  // namespace fl
