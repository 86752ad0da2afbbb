#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"
#define FL_COUNT_ALLOCATIONS_HERE
#include "support/count_allocations.h"
#include "support/game_test.h"

using namespace fl;

namespace {

// "who:enter:other" / "who:exit:other", in delivery order.
std::vector<std::string> g_events;

class Recorder : public Behaviour {
public:
    std::string label;
    void OnTriggerEnter(Collider& other) override { g_events.push_back(label + ":enter:" + other.gameObject().name); }
    void OnTriggerExit(Collider& other) override { g_events.push_back(label + ":exit:" + other.gameObject().name); }
};

enum class Kind { Static, Kinematic, Dynamic };

class PhysicsTest : public fl::testing::GameTest {
protected:
    void SetUp() override { g_events.clear(); }

    GameObject* Box(const std::string& name, Vec3 position, bool trigger, Kind kind, Vec3 size = Vec3(1.0f),
                    bool record = true) {
        GameObject* go = world.CreateGameObject(name);
        go->transform().localPosition = position;
        auto* c = go->AddComponent<BoxCollider>();
        c->isTrigger = trigger;
        c->size = size;
        if (kind != Kind::Static) {
            auto* rb = go->AddComponent<Rigidbody>();
            rb->isKinematic = kind == Kind::Kinematic;
            rb->useGravity = false;
        }
        if (record) go->AddComponent<Recorder>()->label = name;
        return go;
    }

    int Count(const std::string& e) const {
        int n = 0;
        for (const auto& x : g_events) n += x == e;
        return n;
    }
};

}  // namespace

TEST_F(PhysicsTest, DonutMovingThroughAGateEntersAndExitsOnceOnTheStepsTheyStartAndStopTouching) {
    GameObject* gate = Box("gate", Vec3(0, 0, 0), true, Kind::Static, Vec3(4, 2, 0.5f));
    GameObject* donut = Box("donut", Vec3(0, 0, -3), true, Kind::Kinematic);
    // A second, switched-off behaviour on the donut hears nothing.
    auto* muted = donut->AddComponent<Recorder>();
    muted->label = "muted";
    muted->SetEnabled(false);

    int enterStep = -1, exitStep = -1;
    for (int k = 1; k <= 30; ++k) {
        donut->transform().localPosition.z = -3.0f + 0.2f * static_cast<float>(k);
        PhysicsSteps(1);
        if (enterStep < 0 && Count("donut:enter:gate") == 1) enterStep = k;
        if (exitStep < 0 && Count("donut:exit:gate") == 1) exitStep = k;
    }
    // Front face reaches the gate's back face (z -0.25) at k = 11.25; the donut's back face
    // leaves the gate's front face (z 0.25) after k = 18.75.
    EXPECT_EQ(enterStep, 12);
    EXPECT_EQ(exitStep, 19);
    EXPECT_EQ(g_events, (std::vector<std::string>{"gate:enter:donut", "donut:enter:gate", "gate:exit:donut",
                                                  "donut:exit:gate"}));
    (void)gate;
}

// Which pairs make events. Every pair starts apart, waits three seconds (long enough for Bullet
// to put idle bodies to sleep) and is then moved into contact by code.
struct PairCase {
    const char* name;
    Kind kindA;
    bool triggerA;
    Kind kindB;
    bool triggerB;
    bool fires;
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class PairRules : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PairRules, FireOnlyWithATriggerAndARigidBody) {
    const PairCase& c = GetParam();
    Box("a", Vec3(0, 0, 0), c.triggerA, c.kindA);
    GameObject* b = Box("b", Vec3(5, 0, 0), c.triggerB, c.kindB);
    PhysicsSteps(150);
    b->transform().localPosition = Vec3(0.5f, 0.2f, 0);
    PhysicsSteps(3);
    if (c.fires) {
        EXPECT_EQ(g_events, (std::vector<std::string>{"a:enter:b", "b:enter:a"}));
    } else {
        EXPECT_TRUE(g_events.empty()) << g_events.front();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, PairRules,
    ::testing::Values(PairCase{"StaticTriggerKinematicSolid", Kind::Static, true, Kind::Kinematic, false, true},
                      PairCase{"StaticSolidKinematicTrigger", Kind::Static, false, Kind::Kinematic, true, true},
                      PairCase{"KinematicTriggers", Kind::Kinematic, true, Kind::Kinematic, true, true},
                      PairCase{"KinematicTriggerKinematicSolid", Kind::Kinematic, true, Kind::Kinematic, false, true},
                      PairCase{"StaticTriggerDynamicSolid", Kind::Static, true, Kind::Dynamic, false, true},
                      PairCase{"StaticTriggers", Kind::Static, true, Kind::Static, true, false},
                      PairCase{"StaticTriggerStaticSolid", Kind::Static, true, Kind::Static, false, false},
                      PairCase{"KinematicSolids", Kind::Kinematic, false, Kind::Kinematic, false, false},
                      PairCase{"StaticSolidKinematicSolid", Kind::Static, false, Kind::Kinematic, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Ways a collider leaves a contact: none of them makes an exit; coming back while still
// touching makes a fresh enter.
enum class Leave { DisableCollider, HideObject, DestroyObject, DestroyCollider };

class LeaveContact : public PhysicsTest, public ::testing::WithParamInterface<Leave> {};

TEST_P(LeaveContact, DropsThePairWithoutAnExit) {
    Box("gate", Vec3(0, 0, 0), true, Kind::Static);
    GameObject* donut = Box("donut", Vec3(0, 0, 0.5f), false, Kind::Kinematic);
    PhysicsSteps(2);
    ASSERT_EQ(Count("gate:enter:donut"), 1);

    switch (GetParam()) {
        case Leave::DisableCollider: donut->GetComponent<BoxCollider>()->SetEnabled(false); break;
        case Leave::HideObject: donut->SetActive(false); break;
        case Leave::DestroyObject: world.Destroy(donut); break;
        case Leave::DestroyCollider: world.Destroy(donut->GetComponent<BoxCollider>()); break;
    }
    PhysicsSteps(3);
    EXPECT_EQ(Count("gate:exit:donut"), 0);
    EXPECT_EQ(Count("donut:exit:gate"), 0);

    if (GetParam() == Leave::DisableCollider || GetParam() == Leave::HideObject) {
        donut->GetComponent<BoxCollider>()->SetEnabled(true);
        donut->SetActive(true);
        PhysicsSteps(1);
        EXPECT_EQ(Count("gate:enter:donut"), 2);
        // And it is a live pair again: moving away exits.
        donut->transform().localPosition.z = 5;
        PhysicsSteps(1);
        EXPECT_EQ(Count("gate:exit:donut"), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, LeaveContact,
                         ::testing::Values(Leave::DisableCollider, Leave::HideObject, Leave::DestroyObject,
                                           Leave::DestroyCollider));

TEST_F(PhysicsTest, EventsGoOutInColliderCreationOrderWhateverTheLayout) {
    // Boxes made in one order, laid out in another, all reaching the gate on the same step.
    const float xs[] = {3.0f, -3.0f, 1.0f, -1.0f, 0.0f};
    for (int i = 0; i < 5; ++i) Box("d" + std::to_string(i), Vec3(xs[i], 0, -5), false, Kind::Kinematic);
    Box("gate", Vec3(0, 0, 0), true, Kind::Static, Vec3(10, 2, 1));
    PhysicsSteps(1);
    // Hidden and shown again, the first two rejoin the physics after everything else; they keep
    // their place in the order.
    for (const char* name : {"d1", "d0"}) {
        GameObject* d = world.Find(name);
        d->SetActive(false);
        d->SetActive(true);
    }
    PhysicsSteps(1);
    for (auto& o : world.objects())
        if (o->name != "gate") o->transform().localPosition.z = 0;
    PhysicsSteps(1);
    std::vector<std::string> expected;
    for (int i = 0; i < 5; ++i) {
        expected.push_back("d" + std::to_string(i) + ":enter:gate");
        expected.push_back("gate:enter:d" + std::to_string(i));
    }
    EXPECT_EQ(g_events, expected);
}

TEST_F(PhysicsTest, AColliderSwitchedOffByAHandlerGetsNoFurtherEventsInThatDispatch) {
    // The gate's handler switches itself off on its first contact: the donut's side of that pair
    // and the second donut's pair, both still queued, are never delivered.
    class SelfClosing : public Behaviour {
    public:
        void OnTriggerEnter(Collider&) override { GetComponent<BoxCollider>()->SetEnabled(false); }
    };
    GameObject* gate = Box("gate", Vec3(0, 0, 0), true, Kind::Static);
    gate->AddComponent<SelfClosing>();
    Box("d1", Vec3(0.2f, 0, 0), false, Kind::Kinematic);
    Box("d2", Vec3(-0.2f, 0, 0), false, Kind::Kinematic);
    PhysicsSteps(3);
    EXPECT_EQ(g_events, (std::vector<std::string>{"gate:enter:d1"}));
}

TEST_F(PhysicsTest, HandlersMayDestroyAndCreateObjectsMidDispatch) {
    // The gate eats whatever enters it at once and puts a fresh trigger in its place.
    class Eater : public Behaviour {
    public:
        void OnTriggerEnter(Collider& other) override {
            GameObject* victim = &other.gameObject();
            World& w = gameObject().world();
            if (victim->name == "d1") {
                w.DestroyImmediate(victim);
                GameObject* spawn = w.CreateGameObject("spawn");
                spawn->transform().localPosition = Vec3(0, 0, 0.3f);
                spawn->AddComponent<BoxCollider>()->isTrigger = true;
                spawn->AddComponent<Recorder>()->label = "spawn";
            } else if (victim->name == "d2") {
                w.Destroy(victim);
            }
        }
    };
    GameObject* gate = Box("gate", Vec3(0, 0, 0), true, Kind::Static);
    gate->AddComponent<Eater>();
    Box("d1", Vec3(0.2f, 0, 0), false, Kind::Kinematic);
    Box("d2", Vec3(-0.2f, 0, 0), false, Kind::Kinematic);
    GameObject* d3 = Box("d3", Vec3(0, 0, 0.2f), false, Kind::Kinematic);
    PhysicsSteps(1);
    // d1 went at once and d2 is on its way out, so neither hears of the contact; d3 is spared and
    // meets the spawned trigger on the next step.
    EXPECT_EQ(g_events, (std::vector<std::string>{"gate:enter:d1", "gate:enter:d2", "gate:enter:d3", "d3:enter:gate"}));
    EXPECT_EQ(world.Find("d1"), nullptr);
    g_events.clear();
    PhysicsSteps(2);
    EXPECT_EQ(g_events, (std::vector<std::string>{"d3:enter:spawn", "spawn:enter:d3"}));
    EXPECT_EQ(world.Find("d2"), nullptr);
    (void)d3;
}

TEST_F(PhysicsTest, AHandlerThatChangesTheOtherSidesBehavioursIsHeardInTheSameDispatch) {
    // The gate, first in the order, takes the donut's recorder away and gives it a new one: the
    // donut's side of that same contact goes to the new behaviour and not to the old one.
    class Swapper : public Behaviour {
    public:
        void OnTriggerEnter(Collider& other) override {
            GameObject& donut = other.gameObject();
            donut.world().Destroy(donut.GetComponent<Recorder>());
            donut.AddComponent<Recorder>()->label = "fresh";
        }
    };
    GameObject* gate = Box("gate", Vec3(0, 0, 0), true, Kind::Static, Vec3(1.0f), false);
    gate->AddComponent<Swapper>();
    Box("donut", Vec3(0.2f, 0, 0), false, Kind::Kinematic);
    PhysicsSteps(1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"fresh:enter:gate"}));
}

TEST_F(PhysicsTest, ABehaviourAddedByAHandlerOnItsOwnObjectHearsTheSameContact) {
    class Grower : public Behaviour {
    public:
        void OnTriggerEnter(Collider&) override { gameObject().AddComponent<Recorder>()->label = "late"; }
    };
    Box("gate", Vec3(0, 0, 0), true, Kind::Static, Vec3(1.0f), false);
    GameObject* donut = Box("donut", Vec3(0.2f, 0, 0), false, Kind::Kinematic);
    donut->AddComponent<Grower>();
    PhysicsSteps(1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"donut:enter:gate", "late:enter:gate"}));
}

TEST_F(PhysicsTest, DynamicBodyMovedSidewaysByCodeKeepsFallingAtTheNewX) {
    auto makeFaller = [&](const std::string& name, float x) {
        GameObject* go = Box(name, Vec3(x, 10, 0), false, Kind::Dynamic);
        go->GetComponent<Rigidbody>()->useGravity = true;
        return go;
    };
    GameObject* moved = makeFaller("moved", -5);
    GameObject* twin = makeFaller("twin", 5);
    PhysicsSteps(10);
    auto* rb = moved->GetComponent<Rigidbody>();
    const float vyBefore = rb->velocity().y;
    EXPECT_NEAR(vyBefore, -9.81f * 10 * kPhysicsStep, 1e-3f);

    moved->transform().localPosition.x = 2;
    PhysicsSteps(10);
    EXPECT_FLOAT_EQ(moved->transform().position().x, 2.0f);
    EXPECT_FLOAT_EQ(moved->transform().position().y, twin->transform().position().y);
    EXPECT_FLOAT_EQ(rb->velocity().y, twin->GetComponent<Rigidbody>()->velocity().y);
    EXPECT_LT(moved->transform().position().y, 10 - 0.5f * 9.81f * 0.16f);
}

// A jump: impulse (0, 10, 0) with mass 1, so y(t) = 10 t - g t^2 / 2. Steps integrate
// semi-implicitly, which may differ from the formula by at most one step's travel.
struct JumpCase {
    const char* name;
    bool startsKinematic;  // "become dynamic, then jump" in the same frame
    bool useGravity;
    float gravityY;
};

void PrintTo(const JumpCase& c, std::ostream* os) { *os << c.name; }

class Jump : public PhysicsTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(Jump, ReachesTheHeightTheEquationsOfMotionGiveAfterHalfASecond) {
    const JumpCase& c = GetParam();
    world.physics().gravity = Vec3(0, c.gravityY, 0);
    GameObject* donut = Box("donut", Vec3(1, 0.45f, 0), true, c.startsKinematic ? Kind::Kinematic : Kind::Dynamic);
    auto* rb = donut->GetComponent<Rigidbody>();
    PhysicsSteps(3);
    if (c.startsKinematic) rb->isKinematic = false;
    rb->useGravity = c.useGravity;
    rb->AddForce(Vec3(0, 10, 0), ForceMode::Impulse);
    PhysicsSteps(25);
    const float g = c.useGravity ? -c.gravityY : 0.0f;
    const float t = 0.5f;
    const float v = 10 - g * t;
    EXPECT_NEAR(donut->transform().position().y, 0.45f + 10 * t - 0.5f * g * t * t, std::abs(v) * kPhysicsStep);
    EXPECT_NEAR(rb->velocity().y, v, 1e-3f);
    EXPECT_FLOAT_EQ(donut->transform().position().x, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Jumps, Jump,
                         ::testing::Values(JumpCase{"Dynamic", false, true, -9.81f},
                                           JumpCase{"TurnedDynamicThisFrame", true, true, -9.81f},
                                           JumpCase{"WithoutGravity", false, false, -9.81f},
                                           JumpCase{"MoonGravity", false, true, -1.62f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ADynamicBodyComesToRestOnASolidFloorEvenWithItsOwnTriggerOff) {
    Box("Floor", Vec3(0, -0.5f, 0), false, Kind::Static, Vec3(10, 1, 10));
    GameObject* box = Box("box", Vec3(0, 3, 0), false, Kind::Dynamic);
    box->GetComponent<Rigidbody>()->useGravity = true;
    PhysicsSteps(300);
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.05f);

    // A switched-off collider touches nothing, so the box falls through, as a thrown-off donut
    // with its collider disabled does.
    box->GetComponent<BoxCollider>()->SetEnabled(false);
    PhysicsSteps(50);
    EXPECT_LT(box->transform().position().y, -2.0f);
}

TEST_F(PhysicsTest, BoundsFollowTheTransformWithScaleAndRotation) {
    GameObject* parent = world.CreateGameObject("parent");
    parent->transform().localPosition = Vec3(0, 0, 5);
    parent->transform().localScale = Vec3(2);
    GameObject* child = world.CreateGameObject("child", &parent->transform());
    child->transform().localPosition = Vec3(1, 0, 0);
    child->transform().SetLocalEulerAngles(Vec3(0, 90, 0));
    auto* c = child->AddComponent<BoxCollider>();
    c->center = Vec3(0, 0.5f, 0);
    c->size = Vec3(2, 1, 4);

    const Bounds b = c->bounds();
    EXPECT_NEAR(glm::length(b.center - Vec3(2, 1, 5)), 0, 1e-5f);
    EXPECT_NEAR(glm::length(b.extents - Vec3(4, 1, 2)), 0, 1e-5f);
    EXPECT_NEAR(b.max().z, 7.0f, 1e-5f);

    // And the physics sees the same box once the parent moves: a kinematic probe at the far
    // x edge of the bounds touches it only after the parent comes over.
    c->isTrigger = true;
    Box("probe", Vec3(5.9f, 1, 25), false, Kind::Kinematic, Vec3(0.2f));
    PhysicsSteps(1);
    EXPECT_TRUE(g_events.empty());
    parent->transform().localPosition.z = 25;
    PhysicsSteps(1);
    EXPECT_EQ(Count("probe:enter:child"), 1);
}

TEST_F(PhysicsTest, ACopyOfALiveObjectHasAColliderOfItsOwn) {
    Box("gate", Vec3(0, 0, 0), true, Kind::Static);
    GameObject* donut = Box("donut", Vec3(0, 0, 5), false, Kind::Kinematic);
    GameObject* copy = world.Instantiate(*donut);
    copy->GetComponent<Recorder>()->label = "copy";
    copy->transform().localPosition.z = 0;
    PhysicsSteps(2);
    EXPECT_EQ(g_events, (std::vector<std::string>{"gate:enter:donut(Clone)", "copy:enter:gate"}));
    EXPECT_EQ(world.physics().colliderCount(), 3u);
}

TEST_F(PhysicsTest, ASteadyRunAllocatesNothingPerStepAfterWarmUp) {
    class Tally : public Behaviour {
    public:
        long* count = nullptr;
        void OnTriggerEnter(Collider&) override { ++*count; }
        void OnTriggerExit(Collider&) override { ++*count; }
    };
    long events = 0;
    // Donuts circling through a row of gates, entering and leaving all the time; enough
    // colliders that the backend also rebuilds its tree during the warm-up.
    constexpr int kGates = 30, kDonuts = 40;
    for (int i = 0; i < kGates; ++i) {
        GameObject* gate = Box("gate", Vec3(0, 0, 2.0f * i), true, Kind::Static, Vec3(4, 2, 0.5f), false);
        gate->AddComponent<Tally>()->count = &events;
    }
    std::vector<GameObject*> donuts;
    for (int i = 0; i < kDonuts; ++i) {
        donuts.push_back(Box("d", Vec3((i % 4) - 1.5f, 0, 1.5f * i), false, Kind::Kinematic, Vec3(1.0f), false));
        donuts.back()->AddComponent<Tally>()->count = &events;
    }
    auto advance = [&] {
        for (GameObject* d : donuts) {
            float& z = d->transform().localPosition.z;
            z = z + 0.2f >= 60 ? z + 0.2f - 60 : z + 0.2f;
        }
        world.physics().Step(kPhysicsStep);
    };
    for (int i = 0; i < 600; ++i) advance();
    events = 0;
    const long long before = support::AllocationCount();
    for (int i = 0; i < 300; ++i) advance();  // one lap of the 60-unit loop
    const long long made = support::AllocationCount() - before;
    // In one lap every donut enters and leaves every gate once, and both sides hear of it (give
    // or take a pair caught mid-gate at either end of the lap).
    EXPECT_NEAR(events, 4 * kGates * kDonuts, 8);
    EXPECT_EQ(made, 0);
}
