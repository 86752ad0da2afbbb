// The transform's world matrix is kept between calls. Whatever changes a pose up the chain, by
// whatever path, the next read must give what a transform that never cached anything would.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/parent_space.h"
#include "platform/physics.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace fl {
namespace {

constexpr float kDt = 0.02f;  // one frame, one physics step

// The world matrix worked out from the local poses alone.
Mat4 Uncached(const Transform& t) {
    const Mat4 local = glm::translate(Mat4(1.0f), t.localPosition) * glm::mat4_cast(t.localRotation) *
                       glm::scale(Mat4(1.0f), t.localScale);
    return t.parent() ? Uncached(*t.parent()) * local : local;
}

// A grandparent, a parent and the child whose world pose is read, each rotated, scaled and moved.
class TransformChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        grandparent = world.CreateGameObject("Grandparent");
        parent = world.CreateGameObject("Parent", &grandparent->transform());
        child = world.CreateGameObject("Child", &parent->transform());
        other = world.CreateGameObject("Other");
        Pose(grandparent, {1, 2, 3}, {0, 30, 0}, Vec3(2));
        Pose(parent, {0, 1, 4}, {10, 0, 0}, {1, 0.5f, 1});
        Pose(child, {3, 0, -1}, {0, 0, 20}, Vec3(1.5f));
        Pose(other, {-6, 0, 2}, {0, -45, 0}, Vec3(0.5f));
    }
    static void Pose(GameObject* g, Vec3 position, Vec3 euler, Vec3 scale) {
        g->transform().localPosition = position;
        g->transform().SetLocalEulerAngles(euler);
        g->transform().localScale = scale;
    }
    Transform& T(GameObject* g) { return g->transform(); }

    World world;
    GameObject* grandparent = nullptr;
    GameObject* parent = nullptr;
    GameObject* child = nullptr;
    GameObject* other = nullptr;
};

struct PoseChange {
    const char* name;
    std::function<void(TransformChainTest&, World&, GameObject* grandparent, GameObject* parent, GameObject* child,
                       GameObject* other)>
        apply;
    bool childMoves = true;
};

void PrintTo(const PoseChange& c, std::ostream* os) { *os << c.name; }

class TransformCacheTest : public TransformChainTest, public ::testing::WithParamInterface<PoseChange> {};

TEST_P(TransformCacheTest, TheChildReadsAsIfNothingWereCached) {
    const Mat4 before = T(child).localToWorldMatrix();
    (void)T(child).position();
    ASSERT_EQ(before, Uncached(T(child)));

    GetParam().apply(*this, world, grandparent, parent, child, other);

    const Mat4 after = T(child).localToWorldMatrix();
    EXPECT_EQ(after, Uncached(T(child)));
    const Mat4 parentWorld = T(child).parent() ? Uncached(*T(child).parent()) : Mat4(1.0f);
    EXPECT_EQ(T(child).position(), Vec3(parentWorld * Vec4(T(child).localPosition, 1.0f)));
    EXPECT_EQ(T(child).TransformPoint(Vec3(1, 2, 3)), Vec3(Uncached(T(child)) * Vec4(1, 2, 3, 1)));
    if (GetParam().childMoves) {
        EXPECT_NE(after, before) << "the change did not move the child";
    }
}

using G = GameObject;
INSTANTIATE_TEST_SUITE_P(
    Changes, TransformCacheTest,
    ::testing::Values(
        PoseChange{"GrandparentLocalPositionWritten",
                   [](auto&, World&, G* gp, G*, G*, G*) { gp->transform().localPosition.y += 1; }},
        PoseChange{"ParentLocalRotationWritten",
                   [](auto&, World&, G*, G* p, G*, G*) { p->transform().SetLocalEulerAngles({0, 0, 50}); }},
        PoseChange{"ParentLocalScaleWritten", [](auto&, World&, G*, G* p, G*, G*) { p->transform().localScale.x = 3; }},
        PoseChange{"ParentWorldPositionSet",
                   [](auto&, World&, G*, G* p, G*, G*) { p->transform().SetPosition({5, 5, 5}); }},
        PoseChange{"GrandparentWorldRotationSet",
                   [](auto&, World&, G* gp, G*, G*, G*) { gp->transform().SetEulerAngles({0, 90, 0}); }},
        PoseChange{"ChildMovedUnderAnotherParentKeepingItsWorldPose",
                   [](auto&, World&, G*, G*, G* c, G* o) { c->transform().SetParent(&o->transform(), true); }, false},
        PoseChange{"ParentMovedUnderAnotherObject",
                   [](auto&, World&, G*, G* p, G*, G* o) { p->transform().SetParent(&o->transform(), false); }},
        PoseChange{"ChildMadeARoot",
                   [](auto&, World&, G*, G*, G* c, G*) { c->transform().SetParent(nullptr, false); }},
        // The parent is worked out again in between, so the child must not trust its old build.
        PoseChange{"ParentMovedAndMovedBackBetweenReads",
                   [](auto&, World&, G*, G* p, G* c, G*) {
                       const Vec3 was = p->transform().localPosition;
                       p->transform().localPosition.z += 10;
                       (void)c->transform().localToWorldMatrix();
                       p->transform().localPosition = was;
                       p->transform().localScale.z = 4;
                   }},
        // The new parent may take the freed one's memory; its matrix is its own all the same.
        PoseChange{"ChildUnderANewObjectMadeAfterItsOldParentWasFreed",
                   [](auto&, World& w, G*, G*, G* c, G* o) {
                       c->transform().SetParent(&o->transform(), false);
                       (void)c->transform().localToWorldMatrix();
                       c->transform().SetParent(nullptr, false);
                       w.DestroyImmediate(o);
                       G* fresh = w.CreateGameObject("Fresh");
                       fresh->transform().localPosition = {7, 0, 0};
                       c->transform().SetParent(&fresh->transform(), false);
                   }},
        PoseChange{"PhysicsWroteBackTheParentsFall",
                   [](auto&, World& w, G*, G* p, G*, G*) {
                       p->AddComponent<BoxCollider>();
                       auto* body = p->AddComponent<Rigidbody>();
                       body->isKinematic = false;
                       body->useGravity = true;
                       w.RunFrame(kDt);
                       w.RunFrame(kDt);
                   }},
        PoseChange{"TweenMovedTheParent",
                   [](auto&, World& w, G*, G* p, G*, G*) {
                       Tween::MoveLocal(p, Vec3(0, 9, 0), 1.0f);
                       w.RunFrame(kDt);
                       w.RunFrame(kDt);
                   }},
        PoseChange{"AnimatorPosedTheParent",
                   [](auto&, World& w, G* gp, G*, G*, G*) {
                       gp->AddComponent<Animator>()->AddClip(
                           AnimationClip("Lift").Position("Parent", {{0, {0, 1, 4}}, {1, {0, 6, 4}}}));
                       w.RunFrame(kDt);
                       w.RunFrame(kDt);
                   }},
        PoseChange{"LayoutPlacedTheParent",
                   [](auto&, World& w, G* gp, G*, G*, G*) {
                       gp->AddComponent<LayoutGroup>()->direction = LayoutDirection::BottomToTop;
                       w.RunFrame(kDt);
                   }}),
    [](const ::testing::TestParamInfo<PoseChange>& info) { return std::string(info.param.name); });

TEST_F(TransformChainTest, ARootReadsItsLocalPoseAndAChildItsParentsSpace) {
    Pose(grandparent, {10, 0, 5}, {0, 90, 0}, Vec3(2));
    Pose(parent, {0, 0, 1}, {0, 0, 0}, Vec3(1));
    (void)T(parent).position();
    // Rotated 90 degrees about y, local +z maps to world +x; scale 2 doubles the distance.
    const Vec3 p = T(parent).position();
    EXPECT_NEAR(p.x, 12, 1e-5f);
    EXPECT_NEAR(p.y, 0, 1e-5f);
    EXPECT_NEAR(p.z, 5, 1e-5f);
    EXPECT_EQ(T(grandparent).position(), Vec3(10, 0, 5));
}

// Through the parent's matrices worked out once, the same world places as the transform's own
// accessors (to float rounding: the inverse is worked out another way); a transform under
// another parent goes through those accessors.
TEST_F(TransformChainTest, ParentSpaceReadsAndWritesWorldPlacesAsTheTransformDoes) {
    const ParentSpace space(&T(parent));
    EXPECT_EQ(space.origin(), T(parent).position());
    for (GameObject* g : {child, other}) {
        SCOPED_TRACE(g->name);
        EXPECT_EQ(space.Position(T(g)), T(g).position());
        space.SetPosition(T(g), Vec3(4, -2, 9));
        const Vec3 p = T(g).position();
        EXPECT_NEAR(p.x, 4, 1e-4f);
        EXPECT_NEAR(p.y, -2, 1e-4f);
        EXPECT_NEAR(p.z, 9, 1e-4f);
    }
    EXPECT_EQ(T(other).localPosition, Vec3(4, -2, 9));  // a root: its local place is its world place
}

}  // namespace
}  // namespace fl
