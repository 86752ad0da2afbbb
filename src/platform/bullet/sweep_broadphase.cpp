#include "platform/bullet/sweep_broadphase.h"

#include <BulletCollision/BroadphaseCollision/btDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

#include <algorithm>
#include <cassert>
#include <cmath>

namespace fl {

namespace {

uint64_t PairKey(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t{a} << 32) | b : (uint64_t{b} << 32) | a;
}

bool Accepts(int groupA, int maskA, int groupB, int maskB) { return (groupA & maskB) != 0 && (groupB & maskA) != 0; }

}  // namespace

SweepBroadphase::SweepBroadphase(int ownBits, int contactBits)
    : ownBits_(ownBits), contactBits_(contactBits), cache_(std::make_unique<btHashedOverlappingPairCache>()) {}

SweepBroadphase::~SweepBroadphase() = default;

btBroadphaseProxy* SweepBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int /*shapeType*/,
                                                void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                                btDispatcher* /*dispatcher*/) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(proxies_.size());
        proxies_.emplace_back();
        boxes_.emplace_back();
        user_.push_back(0);
        live_.push_back(0);
    }
    if (!proxies_[index]) proxies_[index] = std::make_unique<Proxy>();
    Proxy& p = *proxies_[index];
    p.m_clientObject = userPtr;
    p.m_collisionFilterGroup = collisionFilterGroup;
    p.m_collisionFilterMask = collisionFilterMask;
    p.m_aabbMin = aabbMin;
    p.m_aabbMax = aabbMax;
    p.m_uniqueId = static_cast<int>(index) + 1;
    p.index = index;

    Box& b = boxes_[index];
    for (int k = 0; k < 3; ++k) {
        b.lo[k] = aabbMin[k];
        b.hi[k] = aabbMax[k];
    }
    b.group = collisionFilterGroup;
    b.mask = collisionFilterMask;
    user_[index] = static_cast<uint32_t>(static_cast<const btCollisionObject*>(userPtr)->getUserIndex());
    live_[index] = 1;
    if ((collisionFilterGroup & contactBits_) != 0) ++contactCapable_;
    order_.push_back(index);  // the next insertion sort moves it into place
    return &p;
}

void SweepBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    Proxy* p = static_cast<Proxy*>(proxy);
    const uint32_t index = p->index;
    assert(index < live_.size() && live_[index]);
    cache_->removeOverlappingPairsContainingProxy(p, dispatcher);
    contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(),
                                   [index](uint64_t key) {
                                       return static_cast<uint32_t>(key >> 32) == index ||
                                              static_cast<uint32_t>(key) == index;
                                   }),
                    contacts_.end());
    if ((boxes_[index].group & contactBits_) != 0) --contactCapable_;
    live_[index] = 0;
    boxes_[index].group = 0;
    boxes_[index].mask = 0;
    // Taken out of order_ at the next Prepare, in one pass however many went (a level being torn
    // down lets go of thousands at once); the index is free for reuse only after that.
    released_.push_back(index);
}

void SweepBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                              btDispatcher* /*dispatcher*/) {
    Proxy* p = static_cast<Proxy*>(proxy);
    p->m_aabbMin = aabbMin;
    p->m_aabbMax = aabbMax;
    Box& b = boxes_[p->index];
    for (int k = 0; k < 3; ++k) {
        b.lo[k] = aabbMin[k];
        b.hi[k] = aabbMax[k];
    }
}

void SweepBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

// Nothing of ours casts rays; Bullet's own callback does the exact test, so handing it every box
// the ray's bounds touch is correct, if not quick.
void SweepBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                              const btVector3& aabbMin, const btVector3& aabbMax) {
    btVector3 lo = rayFrom;
    lo.setMin(rayTo);
    lo += aabbMin;
    btVector3 hi = rayFrom;
    hi.setMax(rayTo);
    hi += aabbMax;
    for (size_t i = 0; i < proxies_.size(); ++i) {
        if (!live_[i]) continue;
        const Box& b = boxes_[i];
        if (b.lo[0] > hi.x() || b.hi[0] < lo.x() || b.lo[1] > hi.y() || b.hi[1] < lo.y() || b.lo[2] > hi.z() ||
            b.hi[2] < lo.z()) {
            continue;
        }
        rayCallback.process(proxies_[i].get());
    }
}

void SweepBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                               btBroadphaseAabbCallback& callback) {
    for (size_t i = 0; i < proxies_.size(); ++i) {
        if (!live_[i]) continue;
        const Box& b = boxes_[i];
        if (b.lo[0] > aabbMax.x() || b.hi[0] < aabbMin.x() || b.lo[1] > aabbMax.y() || b.hi[1] < aabbMin.y() ||
            b.lo[2] > aabbMax.z() || b.hi[2] < aabbMin.z()) {
            continue;
        }
        callback.process(proxies_[i].get());
    }
}

btOverlappingPairCache* SweepBroadphase::getOverlappingPairCache() { return cache_.get(); }
const btOverlappingPairCache* SweepBroadphase::getOverlappingPairCache() const { return cache_.get(); }

void SweepBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    bool any = false;
    for (size_t i = 0; i < proxies_.size(); ++i) {
        if (!live_[i]) continue;
        const Box& b = boxes_[i];
        const btVector3 lo(b.lo[0], b.lo[1], b.lo[2]);
        const btVector3 hi(b.hi[0], b.hi[1], b.hi[2]);
        if (any) {
            aabbMin.setMin(lo);
            aabbMax.setMax(hi);
        } else {
            aabbMin = lo;
            aabbMax = hi;
            any = true;
        }
    }
    if (!any) {
        aabbMin.setValue(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
        aabbMax.setValue(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    }
}

// Brings order_ up to date with the boxes as they are now and copies them out in that order.
void SweepBroadphase::Prepare() {
    if (!released_.empty()) {
        order_.erase(std::remove_if(order_.begin(), order_.end(), [this](uint32_t i) { return !live_[i]; }),
                     order_.end());
        free_.insert(free_.end(), released_.begin(), released_.end());
        released_.clear();
    }

    if (nextAxis_ != axis_) {
        axis_ = nextAxis_;
        fullSort_ = true;
    }
    const int axis = axis_;
    const auto before = [this, axis](uint32_t a, uint32_t b) {
        const float ka = boxes_[a].lo[axis];
        const float kb = boxes_[b].lo[axis];
        return ka < kb || (ka == kb && a < b);
    };
    const size_t n = order_.size();
    if (!fullSort_) {
        // Boxes barely change places from one step to the next. A burst of new boxes or a big
        // shuffle runs out of budget and gets a full sort instead.
        size_t budget = 4 * n + 64;
        for (size_t i = 1; i < n && !fullSort_; ++i) {
            const uint32_t v = order_[i];
            size_t j = i;
            while (j > 0 && before(v, order_[j - 1])) {
                order_[j] = order_[j - 1];
                --j;
                if (budget-- == 0) {
                    fullSort_ = true;
                    break;
                }
            }
            order_[j] = v;
        }
    }
    if (fullSort_) {
        std::sort(order_.begin(), order_.end(), before);
        fullSort_ = false;
    }

    // Copy out, and weigh how spread out the boxes are along each axis: the sweep is quickest
    // along the widest spread (a track runs along z, but a level could run along x).
    sorted_.resize(n);
    double sum[3] = {0, 0, 0};
    double sumSq[3] = {0, 0, 0};
    for (size_t i = 0; i < n; ++i) {
        const Box& b = boxes_[order_[i]];
        sorted_[i] = b;
        for (int k = 0; k < 3; ++k) {
            const double c = 0.5 * (static_cast<double>(b.lo[k]) + b.hi[k]);
            sum[k] += c;
            sumSq[k] += c * c;
        }
    }
    if (n > 1) {
        double spread[3];
        for (int k = 0; k < 3; ++k) spread[k] = sumSq[k] - sum[k] * sum[k] / static_cast<double>(n);
        int best = axis_;
        for (int k = 0; k < 3; ++k) {
            if (spread[k] > spread[best]) best = k;
        }
        // A clear margin before switching, so two near-equal axes do not trade places (and force
        // a full sort) every step. The switch waits for the next sort: this sweep needs the axis
        // the boxes are sorted along now.
        nextAxis_ = best != axis_ && spread[best] > 1.5 * spread[axis_] ? best : axis_;
    }
}

template <typename Emit>
void SweepBroadphase::Sweep(bool own, Emit&& emit) const {
    const int ax = axis_;
    const int o1 = (ax + 1) % 3;
    const int o2 = (ax + 2) % 3;
    const size_t n = sorted_.size();
    for (size_t i = 0; i < n; ++i) {
        const Box& a = sorted_[i];
        if (a.mask == 0) continue;
        const float reach = a.hi[ax];
        for (size_t j = i + 1; j < n; ++j) {
            const Box& b = sorted_[j];
            if (b.lo[ax] > reach) break;
            if (!Accepts(a.group, a.mask, b.group, b.mask)) continue;
            if ((((a.group | b.group) & ownBits_) != 0) != own) continue;
            if (a.lo[o1] > b.hi[o1] || b.lo[o1] > a.hi[o1] || a.lo[o2] > b.hi[o2] || b.lo[o2] > a.hi[o2]) continue;
            emit(order_[i], order_[j]);
        }
    }
}

void SweepBroadphase::OwnPairs(std::vector<Pair>& out) {
    out.clear();
    Prepare();
    Sweep(true, [this, &out](uint32_t a, uint32_t b) { out.push_back({user_[a], user_[b]}); });
}

// Bullet calls this once per step, after it has refreshed the boxes of moving bodies.
void SweepBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    contactScratch_.clear();
    if (contactCapable_ > 0) {
        Prepare();
        Sweep(false, [this](uint32_t a, uint32_t b) { contactScratch_.push_back(PairKey(a, b)); });
        std::sort(contactScratch_.begin(), contactScratch_.end());
    }
    // New pairs in, vanished ones out; the two lists are sorted, so one merge does both.
    size_t i = 0;
    size_t j = 0;
    while (i < contacts_.size() || j < contactScratch_.size()) {
        if (j == contactScratch_.size() || (i < contacts_.size() && contacts_[i] < contactScratch_[j])) {
            const uint64_t key = contacts_[i++];
            cache_->removeOverlappingPair(proxies_[key >> 32].get(), proxies_[static_cast<uint32_t>(key)].get(),
                                          dispatcher);
        } else if (i == contacts_.size() || contactScratch_[j] < contacts_[i]) {
            const uint64_t key = contactScratch_[j++];
            cache_->addOverlappingPair(proxies_[key >> 32].get(), proxies_[static_cast<uint32_t>(key)].get());
        } else {
            ++i;
            ++j;
        }
    }
    contacts_.swap(contactScratch_);
}

}  // namespace fl
