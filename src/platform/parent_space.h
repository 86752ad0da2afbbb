#pragma once
// World-space reads and writes of many children of one parent, with the parent's matrix and its
// inverse worked out once. A step that moves every child of a parent (the chain's donuts under
// their container, a donut's stacked pieces under the donut) reads and writes world positions
// here instead of paying an inverse per write through Transform::SetPosition.
#include <glm/gtc/matrix_inverse.hpp>

#include "platform/game_object.h"
#include "platform/math.h"

namespace fl {

class ParentSpace {
public:
    // The world itself: the space of objects that have no parent.
    ParentSpace() = default;
    // Null stands for the world.
    explicit ParentSpace(const Transform* parent) {
        if (parent) Set(parent, parent->localToWorldMatrix());
    }
    // With the parent's world matrix already at hand.
    ParentSpace(const Transform* parent, const Mat4& toWorld) { Set(parent, toWorld); }

    const Mat4& toWorld() const { return toWorld_; }
    // The parent's world position.
    Vec3 origin() const { return Vec3(toWorld_[3]); }

    // A transform that hangs elsewhere is read and written the ordinary way.
    Vec3 Position(const Transform& t) const {
        return t.parent() == parent_ ? Vec3(toWorld_ * Vec4(t.localPosition, 1.0f)) : t.position();
    }
    void SetPosition(Transform& t, const Vec3& world) const {
        if (t.parent() == parent_)
            t.localPosition = Vec3(toLocal_ * Vec4(world, 1.0f));
        else
            t.SetPosition(world);
    }

private:
    void Set(const Transform* parent, const Mat4& toWorld) {
        parent_ = parent;
        toWorld_ = toWorld;
        // A transform's matrix is affine, so the cheaper affine inverse does.
        toLocal_ = glm::affineInverse(toWorld);
    }

    const Transform* parent_ = nullptr;
    Mat4 toWorld_{1.0f};
    Mat4 toLocal_{1.0f};
};

}  // namespace fl
