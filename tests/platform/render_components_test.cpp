/*
 * Exercises the renderer, camera, particle and trail components on objects made in the fixture's
 * world. Material tests compare pointers and colours to tell a shared material from a renderer's
 * own copy. Camera tests turn world points into pixels plus a depth, and back. Two of the particle
 * tests step Simulate by hand, while the trail and frame-work tests advance the world itself.
 */
#include <gtest/gtest.h>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/random.h"
#include "platform/render_components.h"
#include "support/game_test.h"

using namespace fl;

namespace {

class RenderComponentsTest : public fl::testing::GameTest {
protected:
    void SetUp() override {
        // The expected pixels below follow from this size: the centre is 270, 480 and the top edge
        // is 960.
        Screen::SetSize(540, 960);
    }
};

void ExpectNear(const Vec3& a, const Vec3& b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(RenderComponentsTest, TintingOneRenderersOwnMaterialLeavesTheOthersSharingTheOriginal) {
    MaterialPtr glaze = Material::Create("Glaze", Color(1.0f, 0.7f, 0.8f));
    auto* a = world.CreateGameObject("Dounut_A")->AddComponent<MeshRenderer>(MeshShape::Torus);
    auto* b = world.CreateGameObject("Dounut_B")->AddComponent<MeshRenderer>(MeshShape::Torus);
    a->SetSharedMaterial(glaze);
    b->SetSharedMaterial(glaze);

    // The first material() call gives this renderer its own copy, so the tint reaches neither
    // glaze nor b, and sharedMaterial() still returns glaze.
    a->material()->color = Color::red();

    EXPECT_EQ(a->drawMaterial()->color, Color::red());
    EXPECT_EQ(b->drawMaterial()->color, Color(1.0f, 0.7f, 0.8f));
    EXPECT_EQ(glaze->color, Color(1.0f, 0.7f, 0.8f));
    EXPECT_EQ(a->sharedMaterial(), glaze);
    // Asking again gives the same own copy, not a fresh one from the shared material.
    EXPECT_EQ(a->material()->color, Color::red());

    // Assigning a material (the fried one) shares it again and drops the tint.
    MaterialPtr fried = Material::Create("Fried", Color(0.6f, 0.4f, 0.2f));
    a->SetMaterial(fried);
    b->SetMaterial(fried);
    // Recolouring fried after it was assigned shows that both renderers draw the shared object
    // itself; a copy taken by SetMaterial would keep the old colour.
    fried->color = Color(0.5f, 0.3f, 0.1f);
    EXPECT_EQ(a->drawMaterial()->color, Color(0.5f, 0.3f, 0.1f));
    EXPECT_EQ(b->drawMaterial()->color, Color(0.5f, 0.3f, 0.1f));
}

TEST_F(RenderComponentsTest, OwnMaterialWithoutSharedOneIsAWhiteDefault) {
    auto* r = world.CreateGameObject("Plain")->AddComponent<MeshRenderer>();
    // Reading drawMaterial() creates nothing, so it is null here. This has to come before
    // material(), which makes the renderer's own one.
    EXPECT_EQ(r->drawMaterial(), nullptr);
    EXPECT_EQ(r->material()->color, Color::white());
    EXPECT_EQ(r->sharedMaterial(), nullptr);
}

TEST_F(RenderComponentsTest, CopyOfATintedRendererLooksTheSameButTintsApart) {
    MaterialPtr glaze = Material::Create("Glaze", Color(0.9f, 0.9f, 0.2f));
    GameObject* original = world.CreateGameObject("Dounut_Round");
    auto* r = original->AddComponent<MeshRenderer>(MeshShape::Torus);
    r->SetSharedMaterial(glaze);
    r->material()->color = Color::red();

    GameObject* copy = world.Instantiate(*original);
    auto* rc = copy->GetComponent<MeshRenderer>();
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(rc->mesh, MeshShape::Torus);
    EXPECT_EQ(rc->drawMaterial()->color, Color::red());
    // The copy starts out red like the original; turning it blue must leave the original red, so
    // the two cannot hold the same own material.
    rc->material()->color = Color(0, 0, 1);
    EXPECT_EQ(r->drawMaterial()->color, Color::red());
}

TEST_F(RenderComponentsTest, PointStraightAheadProjectsToTheScreenCentre) {
    struct Case {
        Vec3 cameraPosition;
        Vec3 euler;
        float distance;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, 5},
        {{0, 13, -9}, {30, 0, 0}, 20},  // the run's follow view
        {{3, 2, 1}, {10, 45, 0}, 0.5f},
        {{-4, 1, 50}, {0, 180, 0}, 100},
    };
    for (const Case& c : cases) {
        GameObject* go = world.CreateGameObject("Main Camera");
        auto* cam = go->AddComponent<Camera>();
        go->transform().SetPosition(c.cameraPosition);
        go->transform().SetEulerAngles(c.euler);
        // A point along forward() lies on the camera's axis, so it lands at the centre whatever
        // the position and rotation. On that axis the depth in z equals the distance walked.
        Vec3 ahead = c.cameraPosition + go->transform().forward() * c.distance;
        ExpectNear(cam->WorldToScreenPoint(ahead), Vec3(270, 480, c.distance), 1e-2f);
        world.DestroyImmediate(go);
    }
}

TEST_F(RenderComponentsTest, ScreenAxesFollowTheWorldsRightAndUp) {
    // The field of view stays at its default, which the top-edge check below takes as 60 degrees:
    // half of it is 30, so at depth 10 the edge is about 5.77 units up.
    auto* cam = world.CreateGameObject("Main Camera")->AddComponent<Camera>();
    // Identity camera looks along +z: +x lands right of centre, +y above it (bottom-left origin).
    Vec3 right = cam->WorldToScreenPoint({1, 0, 10});
    Vec3 up = cam->WorldToScreenPoint({0, 1, 10});
    EXPECT_GT(right.x, 270.0f);
    EXPECT_NEAR(right.y, 480.0f, 1e-3f);
    EXPECT_GT(up.y, 480.0f);
    // A point behind the camera is told apart by its negative z, not by its x and y.
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -3}).z, 0.0f);
    // Vertical field of view: a point at the top edge sits at tan(30 deg) x depth.
    EXPECT_NEAR(cam->WorldToScreenPoint({0, std::tan(glm::radians(30.0f)) * 10.0f, 10}).y, 960.0f, 1e-2f);
}

TEST_F(RenderComponentsTest, WorldToScreenThenScreenToWorldRoundTrips) {
    GameObject* go = world.CreateGameObject("Main Camera");
    auto* cam = go->AddComponent<Camera>();
    cam->fieldOfView = 50.0f;
    go->transform().SetPosition({1.5f, 12.0f, -8.0f});
    go->transform().SetEulerAngles({30, -12, 4});
    const Vec3 points[] = {{0, 0, 0}, {3, 0.5f, 20}, {-6, 2, 4}, {0.2f, 11, -5}};
    for (const Vec3& p : points) {
        // A pixel alone stands for a whole ray; the depth kept in s.z picks the point on it, so
        // the full vector must be passed back.
        Vec3 s = cam->WorldToScreenPoint(p);
        ASSERT_GT(s.z, 0.0f);
        ExpectNear(cam->ScreenToWorldPoint(s), p, 1e-3f);
    }
    // The corners at a depth: the screen limits the camera follow computes.
    Vec3 bottomLeft = cam->ScreenToWorldPoint({0, 0, 10});
    ExpectNear(cam->WorldToScreenPoint(bottomLeft), Vec3(0, 0, 10), 1e-2f);
}

TEST_F(RenderComponentsTest, MainCameraIsTheTaggedOneElseTheFirstShown) {
    EXPECT_EQ(Camera::main(), nullptr);
    GameObject* a = world.CreateGameObject("Minimap");
    auto* first = a->AddComponent<Camera>();
    // The untagged camera is made first and wins while alone, so the later switch to the second
    // one can only come from its tag.
    EXPECT_EQ(Camera::main(), first);
    GameObject* b = world.CreateGameObject("Main Camera");
    b->tag = "MainCamera";
    auto* tagged = b->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), tagged);
    // Hiding the object and disabling the component are tried separately, since either one must
    // take the tagged camera out of the choice.
    b->SetActive(false);
    EXPECT_EQ(Camera::main(), first);
    b->SetActive(true);
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::main(), first);
}

TEST_F(RenderComponentsTest, BlendShapeWeightsClampAndIgnoreUnknownIndices) {
    auto* face = world.CreateGameObject("Face")->AddComponent<SkinnedMeshRenderer>();
    // Weights stay within 0 to 100, so 140 reads back as 100 and -5 as 0. The write to index 7
    // leaves no trace, and reading 7 or -1 gives 0.
    face->SetBlendShapeWeight(2, 140.0f);
    face->SetBlendShapeWeight(0, -5.0f);
    face->SetBlendShapeWeight(1, 37.5f);
    face->SetBlendShapeWeight(7, 50.0f);
    EXPECT_FLOAT_EQ(face->GetBlendShapeWeight(2), 100.0f);
    EXPECT_FLOAT_EQ(face->GetBlendShapeWeight(0), 0.0f);
    EXPECT_FLOAT_EQ(face->GetBlendShapeWeight(1), 37.5f);
    EXPECT_FLOAT_EQ(face->GetBlendShapeWeight(7), 0.0f);
    EXPECT_FLOAT_EQ(face->GetBlendShapeWeight(-1), 0.0f);
}

TEST_F(RenderComponentsTest, ParticleBurstFliesUpFadesAndDiesSameWayForTheSameSeed) {
    // Plays one burst and returns the positions after 0.1 s. Seeding must come before Play, which
    // already spawns all 12 particles.
    auto run = [&](uint64_t seed) {
        Random::InitState(seed);
        GameObject* go = world.CreateGameObject("Juice");
        go->transform().SetPosition({0, 1, 5});
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->burstCount = 12;
        ps->startLifetime = 0.5f;
        ps->startColor = Color(0.2f, 0.6f, 1.0f);
        // With no gravity nothing pulls a particle back down, so an upward launch keeps it at or
        // above the emitter's height of 1.
        ps->gravityModifier = 0.0f;
        ps->Play();
        EXPECT_TRUE(ps->isPlaying());
        EXPECT_EQ(ps->particleCount(), 12);
        // This is a fifth of the 0.5 s lifetime: every particle is still there and alpha has begun
        // to fall, while blue stays at 1.
        ps->Simulate(0.1f);
        std::vector<Vec3> at;
        for (int i = 0; i < ps->particleCount(); ++i) {
            const auto& p = ps->particle(i);
            EXPECT_GE(p.position.y, 1.0f);  // launched into the upper half-sphere
            EXPECT_LT(ParticleSystem::CurrentColor(p).a, 1.0f);
            EXPECT_EQ(ParticleSystem::CurrentColor(p).b, 1.0f);
            at.push_back(p.position);
        }
        // Ten more steps bring the total to 1.1 s, past both the lifetime and the one-second
        // emission.
        for (int i = 0; i < 10; ++i) ps->Simulate(0.1f);
        EXPECT_FALSE(ps->isPlaying());  // one-shot: emission ends after its duration
        EXPECT_EQ(ps->particleCount(), 0);
        EXPECT_FALSE(ps->IsAlive());
        world.DestroyImmediate(go);
        return at;
    };
    auto first = run(7);
    auto again = run(7);
    ASSERT_EQ(first.size(), again.size());
    // The zero tolerance demands identical positions, not merely close ones.
    for (size_t i = 0; i < first.size(); ++i) ExpectNear(first[i], again[i], 0.0f);
}

TEST_F(RenderComponentsTest, ParticlesStopAndHideAndLoop) {
    GameObject* go = world.CreateGameObject("Magnet");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->burstCount = 0;
    // At 50 a second, 3 s of emission gives 150. The 10 s lifetime keeps any from dying meanwhile,
    // so the count equals the number emitted, give or take one for rounding in the steps.
    ps->rateOverTime = 50.0f;
    ps->loop = true;
    ps->startLifetime = 10.0f;
    ps->Play();
    for (int i = 0; i < 30; ++i) ps->Simulate(0.1f);  // 3 s of a looping 1 s emission
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_NEAR(ps->particleCount(), 150, 1);
    // Stop ends emission only: isPlaying() turns false at once, IsAlive() stays true while
    // particles remain, and the next step neither adds nor clears them.
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->IsAlive());  // live ones fade out on their own
    ps->Simulate(0.1f);
    EXPECT_NEAR(ps->particleCount(), 150, 1);
    // Playing again first means that hiding has both emission and live particles to end, and it
    // must do so at once, without a Simulate call.
    ps->Play();
    go->SetActive(false);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    ps->Play();  // hidden: nothing starts
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);
    // The pool never grows past its cap.
    ps->Emit(ParticleSystem::kMaxParticles + 40);
    // Emit fills the pool even though the object is hidden and Play was refused; the 40 beyond the
    // cap are dropped.
    EXPECT_EQ(ps->particleCount(), ParticleSystem::kMaxParticles);
}

TEST_F(RenderComponentsTest, TrailKeepsRecentPointsOnly) {
    GameObject* hand = world.CreateGameObject("HandBackLeft");
    auto* trail = hand->AddComponent<TrailRenderer>();
    trail->time = 0.25f;
    // The hand moves before each frame, so the trail samples the new position. The last one is 59
    // * 0.5 = 29.5, the newest point expected below.
    for (int i = 0; i < 60; ++i) {
        hand->transform().SetPosition({0, 0, static_cast<float>(i) * 0.5f});
        Frames(1);
    }
    // 0.25 s at 60 fps: about 15 points, the newest at the hand.
    EXPECT_GE(trail->count(), 14);
    EXPECT_LE(trail->count(), 17);
    EXPECT_FLOAT_EQ(trail->point(trail->count() - 1).position.z, 29.5f);
    // Standing still adds no points closer than the minimum distance.
    int before = trail->count();
    Frames(1);
    // The count may fall but not rise, because old points keep expiring while the hand rests.
    EXPECT_LE(trail->count(), before);
}

}  // namespace

TEST_F(RenderComponentsTest, AParticleSystemHasFrameWorkOnlyWhilePlayingOrShowingParticles) {
    Frames(1);
    // Taking the count before the effect exists lets the checks below measure only what the effect
    // adds.
    const int base = world.BehavioursWithFrameWork();
    auto* p = world.CreateGameObject("fx")->AddComponent<ParticleSystem>();
    p->burstCount = 4;
    p->startLifetime = 0.2f;
    Frames(1);
    EXPECT_EQ(world.BehavioursWithFrameWork(), base);
    p->Play();
    // No frame runs between Play and this check, so waking must register the system at once.
    EXPECT_EQ(world.BehavioursWithFrameWork(), base + 1);
    Frames(2);
    EXPECT_GT(p->particleCount(), 0) << "an idle effect woken by Play must simulate again";
    // This run outlasts the 0.2 s lifetime and the emission, after which the system must drop out
    // of the frame work without a Stop call.
    Run(1.5);
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_EQ(world.BehavioursWithFrameWork(), base);
}
