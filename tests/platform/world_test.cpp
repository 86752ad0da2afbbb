/*
 * Checks what a world promises its behaviours: the order and number of lifecycle calls, the
 * answers of tag and component searches, and how routines, scene loads, physics steps and
 * main-thread callbacks line up with frames. Some behaviours append their calls to one shared log,
 * which the fixture empties before a test and the test then searches or compares whole; others
 * keep counts or frame numbers in fields. Time moves when a test runs frames, of 1/60 s unless it
 * passes a length, so expected values follow from the number of frames. Destroying takes effect in
 * two stages, a mark at the call and removal at the end of the frame.
 */
#include "platform/world.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine.h"
#include "platform/pointer_input.h"
#include "support/game_test.h"

using namespace fl;

namespace {

// Records the lifecycle calls of every probe, in order, as "name:Call".
std::vector<std::string> g_calls;

// When a probe is added to a live object, Awake and OnEnable run inside AddComponent, before the
// caller can set the label, so they are logged as "probe". Start and the later calls carry the
// name given afterwards.
class Probe : public Behaviour {
public:
    std::string label = "probe";
    int value = 0;
    // Both fields filled in OnEnable begin at -1, which tells an OnEnable that did not run from
    // one that saw zero.
    int childrenShownAtEnable = -1;
    int valueAtEnable = -1;
    void Awake() override { g_calls.push_back(label + ":Awake"); }
    void OnEnable() override {
        g_calls.push_back(label + ":OnEnable");
        valueAtEnable = value;
        childrenShownAtEnable = 0;
        for (int i = 0; i < transform().childCount(); ++i)
            if (transform().GetChild(i)->gameObject().activeInHierarchy()) ++childrenShownAtEnable;
    }
    void Start() override { g_calls.push_back(label + ":Start"); }
    void FixedUpdate() override { g_calls.push_back(label + ":FixedUpdate"); }
    void Update() override { g_calls.push_back(label + ":Update"); }
    void OnDisable() override { g_calls.push_back(label + ":OnDisable"); }
    void OnDestroy() override { g_calls.push_back(label + ":OnDestroy"); }
};

class Counter : public Behaviour {
public:
    int ticks = 0;
    bool finished = false;
    // This routine has no end of its own; it runs until it is stopped or its object is hidden or
    // destroyed. The first tick comes after one full wait, so ticks counts completed waits.
    Routine Count(float every) {
        while (true) {
            co_await WaitForSeconds(every);
            ++ticks;
        }
    }
};

class WorldTest : public fl::testing::GameTest {
protected:
    // The log is a global shared by the tests, so entries left from an earlier one would spoil the
    // counts.
    void SetUp() override { g_calls.clear(); }
};

// Counts exact matches; the comparison adds 1 or 0.
int CountOf(const std::string& call) {
    int n = 0;
    for (auto& c : g_calls) n += c == call;
    return n;
}

// Gives the first match, or -1 if the call was not made. As -1 is below every real index, a
// less-than check cannot by itself tell an early call from an absent one.
int IndexOf(const std::string& call) {
    for (size_t i = 0; i < g_calls.size(); ++i)
        if (g_calls[i] == call) return static_cast<int>(i);
    return -1;
}

}  // namespace

TEST_F(WorldTest, HandlesReadEmptyOnlyAfterTheEndOfFrameDestroyAndChildrenGoWithTheParent) {
    GameObject* parent = world.CreateGameObject("parent");
    GameObject* child = world.CreateGameObject("child", &parent->transform());
    auto* probe = child->AddComponent<Probe>();
    // A Ref does not keep its object alive and reads false once the object is gone. The raw
    // pointers above give no such sign and must not be followed after the frame that removes their
    // objects.
    Ref<GameObject> parentRef(parent), childRef(child);
    Ref<Probe> probeRef(probe);

    world.Destroy(parent);
    EXPECT_TRUE(parentRef);  // deferred to the end of the frame
    Frames(1);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(probeRef);
    // The child was not destroyed directly; it gets its two calls through its parent, once each.
    EXPECT_EQ(CountOf("probe:OnDisable"), 1);
    EXPECT_EQ(CountOf("probe:OnDestroy"), 1);
    EXPECT_EQ(world.objects().size(), 0u);
}

TEST_F(WorldTest, StartRunsOnceBeforeTheFirstFixedUpdateAndUpdateAlsoForObjectsMadeMidFrame) {
    class Spawner : public Behaviour {
    public:
        bool spawned = false;
        void Update() override {
            if (spawned) return;
            // The flag limits this to one spawn, made during the first frame's Update, when the
            // new object has already missed the earlier phases of that frame.
            spawned = true;
            auto* p = gameObject().world().CreateGameObject("late")->AddComponent<Probe>();
            p->label = "late";
        }
    };
    world.CreateGameObject("early")->AddComponent<Probe>()->label = "early";
    world.CreateGameObject("spawner")->AddComponent<Spawner>();
    // Four frames are about 0.067 s, room for three physics steps of 0.02 s, so both objects get a
    // FixedUpdate to compare with.
    Frames(4);

    for (std::string who : {"early", "late"}) {
        SCOPED_TRACE(who);
        EXPECT_EQ(CountOf(who + ":Start"), 1);
        int start = IndexOf(who + ":Start");
        int firstFixed = IndexOf(who + ":FixedUpdate");
        int firstUpdate = IndexOf(who + ":Update");
        ASSERT_GE(firstFixed, 0);
        ASSERT_GE(firstUpdate, 0);
        EXPECT_LT(start, firstFixed);
        EXPECT_LT(start, firstUpdate);
    }
    EXPECT_LT(IndexOf("probe:Awake"), IndexOf("probe:OnEnable"));  // labels are set after AddComponent
}

TEST_F(WorldTest, ACopyIsBuiltWholeBeforeItsOnEnableRuns) {
    Prefab donut("Dounut_Round", [](GameObject& root) {
        auto* p = root.AddComponent<Probe>();
        // The value is set after AddComponent has returned, yet OnEnable must see 42, so the call
        // has to be held back until the whole builder has run.
        p->value = 42;
        World& w = root.world();
        w.CreateGameObject("deco", &root.transform());
        w.CreateGameObject("plate", &root.transform());
        w.CreateGameObject("hidden", &root.transform())->SetActive(false);
    });
    GameObject* copy = world.Instantiate(donut, Vec3(1, 2, 3), Quat(1, 0, 0, 0));
    auto* p = copy->GetComponent<Probe>();
    EXPECT_EQ(copy->name, "Dounut_Round(Clone)");
    EXPECT_EQ(p->valueAtEnable, 42);
    // Two of the three children count: the hidden one exists but is not active.
    EXPECT_EQ(p->childrenShownAtEnable, 2);
    EXPECT_EQ(copy->transform().position(), Vec3(1, 2, 3));

    // Copies of live objects carry field values and children too.
    p->value = 7;
    // The copied fields include valueAtEnable with its 42; the copy's own OnEnable then overwrites
    // that with the copied value, 7.
    GameObject* second = world.Instantiate(*copy);
    EXPECT_NE(second->name.find("Dounut_Round"), std::string::npos);
    EXPECT_EQ(second->GetComponent<Probe>()->valueAtEnable, 7);
    EXPECT_EQ(second->transform().childCount(), 3);
    EXPECT_NE(second->GetComponent<Probe>(), p);
}

TEST_F(WorldTest, HidingAParentDisablesChildBehavioursAndEndsTheirRoutines) {
    GameObject* parent = world.CreateGameObject("parent");
    GameObject* child = world.CreateGameObject("child", &parent->transform());
    auto* counter = child->AddComponent<Counter>();
    child->AddComponent<Probe>();
    counter->StartCoroutine(counter->Count(0.1f));
    // 15 frames are 0.25 s, enough for at least one wait of 0.1 s.
    Frames(15);
    int before = counter->ticks;
    EXPECT_GE(before, 1);
    EXPECT_EQ(world.routineCount(), 1u);

    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_EQ(CountOf("probe:OnDisable"), 1);
    // Another half second would add several ticks if the routine were still alive.
    Frames(30);
    EXPECT_EQ(counter->ticks, before);
    EXPECT_EQ(world.routineCount(), 0u);

    // Showing again does not bring the routine back, but calls OnEnable again.
    parent->SetActive(true);
    // The first OnEnable came from AddComponent and the second from showing the parent. Awake
    // belongs to the component's creation and does not repeat.
    EXPECT_EQ(CountOf("probe:OnEnable"), 2);
    EXPECT_EQ(CountOf("probe:Awake"), 1);
}

TEST_F(WorldTest, FindSeesActiveObjectsOnlyInCreationOrder) {
    GameObject* a = world.CreateGameObject("a");
    GameObject* b = world.CreateGameObject("b");
    GameObject* c = world.CreateGameObject("c", &b->transform());
    for (auto* g : {a, b, c}) g->tag = "Coin";
    b->SetActive(false);  // hides c too
    auto found = world.FindGameObjectsWithTag("Coin");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], a);
    // Being hidden and shown again does not cost b its place: it still comes between a and c.
    b->SetActive(true);
    found = world.FindGameObjectsWithTag("Coin");
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[1], b);
    EXPECT_EQ(found[2], c);
    EXPECT_EQ(world.FindWithTag("Coin"), a);
    EXPECT_EQ(world.Find("c"), c);
    EXPECT_EQ(world.FindWithTag("Nope"), nullptr);
}

TEST_F(WorldTest, ASearchForSeveralTagsKeepsCreationOrderAcrossTheTreeAndPassesHiddenOnes) {
    // The tree walks b, late, a (a was moved under late), the reverse of how a and late were made.
    GameObject* a = world.CreateGameObject("a");
    GameObject* b = world.CreateGameObject("b");
    GameObject* late = world.CreateGameObject("late", &b->transform());
    GameObject* hidden = world.CreateGameObject("hidden", &b->transform());
    GameObject* under = world.CreateGameObject("under", &hidden->transform());
    GameObject* going = world.CreateGameObject("going");
    a->transform().SetParent(&late->transform());
    for (auto* g : {a, late, under}) g->tag = "Coin";
    for (auto* g : {b, hidden, going}) g->tag = "Obstacle";
    hidden->SetActive(false);
    world.Destroy(going);  // pending until the end of the frame: no longer found

    const std::string_view tags[] = {"Coin", "Obstacle", "Sell"};
    // There is one list for each tag, at the same index. They start out filled so that a search
    // that merely appended would be noticed.
    std::vector<GameObject*> out[3] = {{b}, {}, {a}};  // stale content goes
    world.FindGameObjectsWithTags(tags, out);
    // a comes first although the tree reaches it last. under has the tag as well, but its parent
    // is hidden.
    EXPECT_EQ(out[0], (std::vector<GameObject*>{a, late}));
    // hidden is inactive and going is already marked as destroyed, which leaves b.
    EXPECT_EQ(out[1], (std::vector<GameObject*>{b}));
    EXPECT_TRUE(out[2].empty());
    EXPECT_EQ(world.FindGameObjectsWithTag("Coin"), out[0]);
}

// A tag search (and what the bot reads of each object found) is kept while the structure count
// stands still, so every change that could make a search find other objects, or GetComponent
// answer otherwise, must move it; reading or rewriting the same tag must not.
TEST_F(WorldTest, TheStructureCountMovesOnEveryChangeATagSearchSees) {
    GameObject* parent = world.CreateGameObject("parent");
    GameObject* child = world.CreateGameObject("child", &parent->transform());
    GameObject* other = world.CreateGameObject("other");
    child->tag = "Coin";
    struct Case {
        const char* what;
        std::function<void()> change;
        bool moves;
    };
    // The rows run in order and build on one another: the component destroyed is the one added
    // just before, and by the last row child has been moved under other. No frame runs between
    // them, so Destroy must move the count at the call and not when the object is finally removed.
    const Case cases[] = {
        {"same tag again", [&] { child->tag = "Coin"; }, false},
        {"tag read and compared", [&] { EXPECT_TRUE(child->CompareTag("Coin")); }, false},
        {"moved in space", [&] { child->transform().localPosition.x += 1; }, false},
        {"re-tagged", [&] { child->tag = "Obstacle"; }, true},
        {"tag copied from another", [&] { child->tag = other->tag; }, true},
        {"made", [&] { world.CreateGameObject("new"); }, true},
        {"copied", [&] { world.Instantiate(*child); }, true},
        {"parent hidden", [&] { parent->SetActive(false); }, true},
        {"parent shown", [&] { parent->SetActive(true); }, true},
        {"moved to another parent", [&] { child->transform().SetParent(&other->transform()); }, true},
        {"component added", [&] { child->AddComponent<Probe>(); }, true},
        {"component destroyed", [&] { world.Destroy(child->GetComponent<Probe>()); }, true},
        {"destroyed", [&] { world.Destroy(other); }, true},
    };
    for (const Case& c : cases) {
        // The count is compared for having changed, not for how far it moved, so a change may
        // raise it by more than one.
        const uint64_t before = World::structureVersion();
        c.change();
        EXPECT_EQ(World::structureVersion() != before, c.moves) << c.what;
    }
}

// Switches other behaviours on and off from its Update.
class Switcher : public Behaviour {
public:
    std::function<void()> onUpdate;
    std::string label;
    void Update() override {
        // The call is logged before the switching, so a behaviour that turns itself off still
        // appears.
        g_calls.push_back(label + ":Update");
        if (onUpdate) onUpdate();
    }
};

TEST_F(WorldTest, BehavioursSwitchedDuringAPhaseRunAsTheirPlaceInTheOrderSays) {
    std::vector<Switcher*> s;
    for (const char* label : {"a", "b", "c", "d", "e"}) {
        s.push_back(world.CreateGameObject(label)->AddComponent<Switcher>());
        s.back()->label = label;
    }
    Frames(1);  // every one started
    // a switches off the later c (not called) and d (off before) back on (called this frame); d
    // switches off the earlier a and itself, which must not make the walk skip or repeat e.
    s[3]->SetEnabled(false);
    s[0]->onUpdate = [&] {
        s[2]->SetEnabled(false);
        s[3]->SetEnabled(true);
    };
    s[3]->onUpdate = [&] {
        s[0]->SetEnabled(false);
        s[3]->SetEnabled(false);
        s[1]->SetEnabled(true);  // already on: no change
    };
    g_calls.clear();
    Frames(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:Update", "b:Update", "d:Update", "e:Update"}));
    g_calls.clear();
    // After the last frame b and e are on while a, c and d are off. c returns to its place between
    // b and e, so the order follows creation and not the moment of switching on.
    s[2]->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b:Update", "c:Update", "e:Update"}));
}

TEST_F(WorldTest, ReparentingKeepsTheWorldPoseWhenAskedAndTheLocalOneOtherwise) {
    GameObject* holder = world.CreateGameObject("holder");
    holder->transform().localPosition = {10, 0, 5};
    holder->transform().SetLocalEulerAngles({0, 90, 0});
    holder->transform().localScale = {2, 2, 2};
    GameObject* obj = world.CreateGameObject("obj");
    obj->transform().localPosition = {1, 2, 3};

    obj->transform().SetParent(&holder->transform(), true);
    Vec3 p = obj->transform().position();
    EXPECT_NEAR(p.x, 1, 1e-4);
    EXPECT_NEAR(p.y, 2, 1e-4);
    EXPECT_NEAR(p.z, 3, 1e-4);
    // Under a parent scaled by 2, keeping the world size means the local scale has become 0.5, and
    // the product is 1 again.
    EXPECT_NEAR(obj->transform().lossyScale().x, 1, 1e-5);

    GameObject* other = world.CreateGameObject("other");
    other->transform().localPosition = {1, 2, 3};
    // Worked through: (1, 2, 3) doubled is (2, 4, 6), the turn makes it (6, 4, -2), and adding the
    // holder's (10, 0, 5) gives (16, 4, 3).
    other->transform().SetParent(&holder->transform(), false);
    EXPECT_EQ(other->transform().localPosition, Vec3(1, 2, 3));
    // Rotated 90 degrees about y, +z local maps to +x world; scale 2 doubles distances.
    p = other->transform().position();
    EXPECT_NEAR(p.x, 10 + 2 * 3, 1e-4);
    EXPECT_NEAR(p.y, 4, 1e-4);
    EXPECT_NEAR(p.z, 5 - 2 * 1, 1e-4);
    // obj was attached first and has index 0; a newly attached child goes to the end.
    EXPECT_EQ(other->transform().GetSiblingIndex(), 1);
}

TEST_F(WorldTest, WaitForSecondsResumesInTheFirstFrameThatReachesItsTime) {
    class Waiter : public Behaviour {
    public:
        double resumedAt = -1;
        long resumedFrame = -1;
        Routine Wait(float s) {
            co_await WaitForSeconds(s);
            resumedAt = Time::timeAsDouble();
            resumedFrame = Time::frameCount();
        }
    };
    auto* w = world.CreateGameObject("w")->AddComponent<Waiter>();
    Frames(1);  // time = 1/60
    w->StartCoroutine(w->Wait(0.5f));
    // The run goes well past the due frame, so a late resume would show up as a wrong frame number
    // and not as a missing one.
    Frames(60);
    // Started at frame 1 (t = 1/60); due at t >= 31/60: frame 31.
    EXPECT_EQ(w->resumedFrame, 31);
    EXPECT_NEAR(w->resumedAt, 31.0 / 60.0, 1e-6);
}

TEST_F(WorldTest, AWaitOfZeroSecondsStartedInUpdateResumesInTheNextFrameNeverTheSameOne) {
    // The routine phase comes after Update in the same frame, and its time has already been
    // reached: resuming there would turn "wait" into "carry on".
    class ZeroWaiter : public Behaviour {
    public:
        bool realtime = false;
        long startFrame = -1;
        long resumedFrame = -1;
        void Update() override {
            // startFrame also serves as the sign that the wait has begun; without this check each
            // Update would start another routine.
            if (startFrame >= 0) return;
            startFrame = Time::frameCount();
            StartCoroutine(Wait());
        }
        Routine Wait() {
            if (realtime) {
                co_await WaitForSecondsRealtime(0);
            } else {
                co_await WaitForSeconds(0);
            }
            resumedFrame = Time::frameCount();
        }
    };
    struct Case {
        bool realtime;
        float nextFrameDt;  // 0: a frame in which no time passes still counts as the next one
    } cases[] = {{false, kFrame}, {false, 0}, {true, kFrame}, {true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.realtime ? "realtime" : "game time") + ", next frame dt " +
                     std::to_string(c.nextFrameDt));
        // A world of its own for each case starts the clocks and the frame count anew, so no case
        // depends on the one before.
        World fresh;
        auto* w = fresh.CreateGameObject("w")->AddComponent<ZeroWaiter>();
        w->realtime = c.realtime;
        fresh.RunFrame(kFrame);
        ASSERT_GE(w->startFrame, 0);
        EXPECT_EQ(w->resumedFrame, -1) << "resumed in the frame that started it";
        // With a length of 0 the clock reads the same as in the frame before, so the resume must
        // depend on a new frame having come and not on time having moved.
        fresh.RunFrame(c.nextFrameDt);
        EXPECT_EQ(w->resumedFrame, w->startFrame + 1);
    }
}

TEST_F(WorldTest, AwaitingARoutineAndStoppingOne) {
    class Chain : public Behaviour {
    public:
        std::vector<std::string> steps;
        Routine Inner() {
            steps.push_back("inner-start");
            co_await NextFrame();
            steps.push_back("inner-end");
        }
        Routine Outer() {
            steps.push_back("outer-start");
            co_await Inner();
            steps.push_back("outer-end");
        }
        Routine Forever() {
            while (true) {
                co_await NextFrame();
                steps.push_back("tick");
            }
        }
    };
    auto* c = world.CreateGameObject("c")->AddComponent<Chain>();
    // StartCoroutine runs the routine at once up to its first wait, through the nested Inner, so
    // two steps are logged before a frame has run.
    c->StartCoroutine(c->Outer());
    EXPECT_EQ(c->steps, (std::vector<std::string>{"outer-start", "inner-start"}));
    Frames(1);
    // Outer goes on in the same frame in which Inner ends; awaiting a routine costs no extra
    // frame.
    EXPECT_EQ(c->steps, (std::vector<std::string>{"outer-start", "inner-start", "inner-end", "outer-end"}));

    c->steps.clear();
    RoutineHandle h = c->StartCoroutine(c->Forever());
    Frames(1);
    Frames(1);
    c->StopCoroutine(h);
    Frames(1);
    // The two frames before the stop gave one tick each, and the frame after it gave none.
    EXPECT_EQ(c->steps.size(), 2u);
    // Invoke is a routine too.
    bool called = false;
    c->Invoke([&] { called = true; }, 0.05f);
    // 0.05 s equals three frames. After two (0.033 s) the call is not yet due and after four
    // (0.067 s) it is overdue; the third is not checked, as rounding could decide it either way.
    Frames(2);
    EXPECT_FALSE(called);
    Frames(2);
    EXPECT_TRUE(called);
}

TEST_F(WorldTest, ARoutineThatDestroysItsOwnObjectEndsSafely) {
    class SelfDestruct : public Behaviour {
    public:
        Routine Run() {
            co_await NextFrame();
            // Destroy marks the object and leaves it usable until the frame ends, so the next line
            // can still reach it.
            gameObject().world().Destroy(&gameObject());
            gameObject().SetActive(false);  // ends this very routine while it runs
            // Although it has been ended, the routine still runs on to this wait, so its state
            // must not be freed by the call above. From here it is not resumed.
            co_await NextFrame();
            ADD_FAILURE() << "resumed after its object was hidden";
        }
    };
    auto* s = world.CreateGameObject("s")->AddComponent<SelfDestruct>();
    s->StartCoroutine(s->Run());
    Frames(4);
    EXPECT_EQ(world.objects().size(), 0u);
    EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(WorldTest, PhysicsStepsCatchUpWithGameTimeAndReadTheStepTime) {
    class StepProbe : public Behaviour {
    public:
        int steps = 0;
        float dtSeen = 0;
        void FixedUpdate() override {
            ++steps;
            // Inside a physics step deltaTime gives the step's 0.02 s, not the frame's 1/60 s.
            dtSeen = Time::deltaTime();
        }
    };
    auto* p = world.CreateGameObject("p")->AddComponent<StepProbe>();
    Frames(60);
    EXPECT_EQ(p->steps, 50);  // one second of 0.02 s steps
    EXPECT_FLOAT_EQ(p->dtSeen, 0.02f);
    // A long stall is capped, so it cannot run hundreds of steps.
    world.RunFrame(5.0f);
    EXPECT_LE(p->steps, 50 + 6);
}

TEST_F(WorldTest, AHeldAsyncLoadReportsPointNineUntilActivationIsAllowed) {
    int builtScene1 = 0;
    world.RegisterScene(0, [](World&) {});
    world.RegisterScene(1, [&](World& w) {
        ++builtScene1;
        w.CreateGameObject("scene1-object");
    });
    world.CreateGameObject("scene0-object");
    auto op = world.LoadSceneAsync(1);
    // Holding the load splits it in two: it may get ready, but the switch of scenes waits for this
    // flag.
    op->allowSceneActivation = false;
    // Two seconds of frames do not take a held load beyond 0.9, and the old scene stays active
    // meanwhile.
    Frames(120);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(world.activeScene(), 0);
    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(world.activeScene(), 1);
    // There is one build in total, so registering the scene did not already run its builder.
    EXPECT_EQ(builtScene1, 1);
    EXPECT_EQ(world.Find("scene0-object"), nullptr);
    EXPECT_NE(world.Find("scene1-object"), nullptr);
}

TEST_F(WorldTest, ASurvivingObjectKeepsItsRoutinesAndHandlesAcrossALoad) {
    world.RegisterScene(1, [](World& w) { w.CreateGameObject("fresh"); });
    GameObject* keeper = world.CreateGameObject("keeper");
    auto* counter = keeper->AddComponent<Counter>();
    world.DontDestroyOnLoad(keeper);
    Ref<Counter> ref(counter);
    counter->StartCoroutine(counter->Count(0.05f));
    Frames(1);
    world.LoadScene(1);
    Frames(1);
    EXPECT_EQ(world.activeScene(), 1);
    // This is read after the load, so further ticks show that the routine outlived it. The next 30
    // frames are 0.5 s against a wait of 0.05 s.
    int before = counter->ticks;
    Frames(30);
    ASSERT_TRUE(ref);
    EXPECT_GT(ref->ticks, before);
    EXPECT_EQ(keeper->scene(), kDontDestroyScene);
}

TEST_F(WorldTest, ExecutionOrderValuesRunEarlierTypesFirst) {
    class Late : public Probe {};
    class Early : public Probe {
    public:
        // Lower values run first. This object is created second, so creation order alone would log
        // it after the other one.
        int ExecutionOrder() const override { return -100; }
    };
    world.CreateGameObject("a")->AddComponent<Late>()->label = "late";
    world.CreateGameObject("b")->AddComponent<Early>()->label = "early";
    Frames(1);
    EXPECT_LT(IndexOf("early:Update"), IndexOf("late:Update"));
}

TEST_F(WorldTest, MainThreadWaitsForDueWorkFromOtherThreads) {
    bool ran = false;
    // The due time is on the game clock, which begins at 0, while the worker's sleep is real time.
    // The ticket ties the callback handed in later to this due time.
    uint64_t ticket = MainThread::Expect(0.05);
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // The callback is handed over by the worker but runs on the main thread inside a frame, so
        // ran is touched by one thread and needs no lock.
        MainThread::Fulfil(ticket, [&] {
            EXPECT_TRUE(MainThread::IsMainThread());
            ran = true;
        });
    });
    Frames(1);  // clock 1/60: not due yet
    // This holds however fast the worker is: work delivered early still waits for its due time.
    EXPECT_FALSE(ran);
    RunUntil(0.06);  // the frame that reaches 0.05 waits for it
    EXPECT_TRUE(ran);
    // The worker refers to locals of this test, so it must have finished before they go out of
    // scope.
    worker.join();
}

// A replay holds each callback to the frame it was recorded in: a hand-over limit takes the
// earliest due first and keeps the rest, in order, for the next hand-over.
TEST_F(WorldTest, AHandOverLimitKeepsTheRestInOrderForTheNextHandOver) {
    std::vector<std::string> ran;
    // These are fulfilled in the reverse of their due order. The first frame ends at 1/60 s, when
    // both are due, so it is the limit alone that holds work back.
    const uint64_t late = MainThread::Expect(0.01), early = MainThread::Expect(0.0);
    MainThread::Fulfil(late, [&] { ran.push_back("late"); });
    MainThread::Fulfil(early, [&] { ran.push_back("early"); });
    MainThread::Post([&] { ran.push_back("posted"); });
    size_t limit = 1;
    // The function is asked again as frames run and reads limit by reference, so each new value
    // below takes effect in the next frame.
    MainThread::SetHandOverLimit([&] { return limit; });
    const uint64_t before = MainThread::HandedOver();
    Frames(1);
    EXPECT_EQ(ran, std::vector<std::string>({"early"}));
    limit = 0;
    Frames(1);
    EXPECT_EQ(ran.size(), 1u);
    limit = 5;
    Frames(1);
    EXPECT_EQ(ran, std::vector<std::string>({"early", "late", "posted"}));
    // HandedOver is a running total that other tests may have raised already, hence the
    // difference.
    EXPECT_EQ(MainThread::HandedOver() - before, 3u);
    // The limit is kept outside the world and refers to a local variable, so it must be removed
    // before the test returns.
    MainThread::SetHandOverLimit(nullptr);
}

// The app's slots run by name in their phases: the services' clock, then the script's steps, then
// pointer input (so a press the script makes is seen by this frame's Update), and the renderer
// after LateUpdate.
TEST_F(WorldTest, AppSlotsRunInTheirPlacesOfTheFrame) {
    class Reader : public Behaviour {
    public:
        // "Update:up" would mean that input had been read before the script queued its press.
        void Update() override { g_calls.push_back(gameObject().world().pointer().isDown() ? "Update:down" : "Update:up"); }
        void LateUpdate() override { g_calls.push_back("LateUpdate"); }
    };
    world.CreateGameObject("reader")->AddComponent<Reader>();
    world.SetScriptSteps([&] {
        g_calls.push_back("script");
        world.pointer().QueuePress({10, 10});
    });
    world.SetServicesClock([] { g_calls.push_back("clock"); });
    world.SetRenderer([] { g_calls.push_back("render"); });
    // A single frame is run, so the whole log is one pass through the phases.
    world.RunFrame(kFrame);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"clock", "script", "Update:down", "LateUpdate", "render"}));
}

// Each world keeps its own clocks: a second world made and run meanwhile leaves the first's time
// and time scale as they were.
TEST_F(WorldTest, ASecondWorldLeavesTheFirstWorldsClocksAlone) {
    Time::SetTimeScale(0.5f);
    // 0.1 s at half speed is 0.05 s of game time, which is what the first world must still read at
    // the end.
    world.RunFrame(0.1f);
    {
        // While this world exists, Time answers from its clocks, with a scale of 1. When it goes
        // out of scope the first world's clocks answer again, and its frame count does not include
        // the frame run here.
        World other;
        EXPECT_EQ(Time::timeScale(), 1.0f);
        other.RunFrame(0.05f);
        EXPECT_FLOAT_EQ(Time::time(), 0.05f);
    }
    EXPECT_FLOAT_EQ(Time::time(), 0.05f);
    EXPECT_EQ(Time::timeScale(), 0.5f);
    EXPECT_EQ(Time::frameCount(), 1);
}

namespace {

// The callback is empty, yet this type counts as frame work: what matters is that it overrides a
// frame callback, not what the callback does.
class Walker : public Behaviour {
public:
    void LateUpdate() override {}
};
// This type overrides a callback too, but one called on contact with a trigger and not once a
// frame, so it is not frame work.
class Resting : public Behaviour {
public:
    void OnTriggerEnter(Collider&) override {}
};

}  // namespace

TEST_F(WorldTest, OnlyShownBehavioursWithCallbacksOfTheirOwnCountAsFrameWork) {
    Frames(1);
    // The counts below are taken relative to this one, so behaviours that may already be in the
    // world do not matter.
    const int base = world.BehavioursWithFrameWork();
    GameObject* g = world.CreateGameObject("g");
    g->AddComponent<Walker>();
    g->AddComponent<Resting>();
    // Until its callbacks have run once nothing is known of a new behaviour.
    EXPECT_EQ(world.BehavioursWithFrameWork(), base + 2);
    Frames(1);
    // After one frame Resting is known to have no frame callbacks and drops out. Hiding the object
    // then takes Walker out at once, without another frame.
    EXPECT_EQ(world.BehavioursWithFrameWork(), base + 1);
    g->SetActive(false);
    EXPECT_EQ(world.BehavioursWithFrameWork(), base);
}

namespace {
class Shape : public Behaviour {};
class Ring : public Shape {};
class Sprinkle : public Behaviour {};
// This type is not a component and has no tie to Behaviour, so a search for it has to look at the
// whole object and not along the component's own line of bases.
struct Tappable {
    virtual ~Tappable() = default;
};
// The object holds two separate base parts, so a search for either must return a pointer to the
// matching part and not simply the component's address.
class TapTarget : public Behaviour, public Tappable {};
}  // namespace

TEST_F(WorldTest, GetComponentFindsTheFirstComponentOfTheTypeOrOfOneDerivedFromIt) {
    GameObject* donut = world.CreateGameObject("Dounut_Round");
    auto* sprinkle = donut->AddComponent<Sprinkle>();
    auto* ring = donut->AddComponent<Ring>();
    auto* shape = donut->AddComponent<Shape>();
    auto* tap = donut->AddComponent<TapTarget>();
    GameObject* plain = world.CreateGameObject("Plain");
    auto* plainShape = plain->AddComponent<Shape>();

    // shape fits exactly but was added after ring: the first fit wins, not the closest.
    EXPECT_EQ(donut->GetComponent<Shape>(), ring) << "a derived type answers a base query, in component order";
    EXPECT_EQ(donut->GetComponent<Ring>(), ring);
    EXPECT_EQ(donut->GetComponent<Behaviour>(), sprinkle);
    EXPECT_EQ(donut->GetComponent<Tappable>(), static_cast<Tappable*>(tap)) << "an interface beside Component";
    EXPECT_EQ(donut->GetComponents<Shape>(), (std::vector<Shape*>{ring, shape}));
    // What one object taught about a type holds for the next, not the other way round.
    EXPECT_EQ(plain->GetComponent<Shape>(), plainShape);
    // A Shape is not a Ring, so the base type does not answer a search for the derived one, even
    // though a Ring answered for Shape on the other object.
    EXPECT_EQ(plain->GetComponent<Ring>(), nullptr);
    EXPECT_EQ(plain->GetComponent<Sprinkle>(), nullptr);

    GameObject* copy = world.Instantiate(*donut);
    ASSERT_NE(copy->GetComponent<Ring>(), nullptr);
    EXPECT_NE(copy->GetComponent<Ring>(), ring);
    EXPECT_EQ(copy->GetComponent<Shape>(), copy->GetComponent<Ring>()) << "a copy keeps its components' types";

    // No frame runs after this, so ring has only been marked; the search must already look past it
    // and reach shape.
    world.Destroy(ring);
    EXPECT_EQ(donut->GetComponent<Shape>(), shape) << "a component marked destroyed is passed over";
}
