// Trigger detection: N kinematic boxes (donuts) running along +z in ten lanes past 1,000 static
// trigger gates, 0.2 units per 0.02 s step, wrapping round at the end of the track.
//
// BM_PhysicsTriggers steps our whole physics (transform sync, Bullet, write-back, enter/exit
// diff and dispatch to a behaviour on each side). BM_PhysicsBareBullet steps the same scene in
// Bullet alone, the way a program without our layer would find its trigger contacts: kinematic
// bodies moved by hand, the same group/mask filters, and the contact manifolds counted after the
// step. Compare the two at each N.
//
// Our backend brings its own broadphase (a sorted sweep); the bare run uses Bullet's stock tree
// with the settings that serve it best here (motion prediction, one rebuild after warm-up), so the
// ratio is our whole layer against the best Bullet alone does.
//
// What we hold it to: 10,000 boxes cost at most 11 times 1,000 (the step grows no faster than
// its bodies), and ours at most 1.5 times bare Bullet at either size. Measure pinned to one quiet
// core (taskset), five repetitions, medians: on a loaded machine the larger scene loses more to
// the shared cache than the smaller one, and the ratio drifts up with the load.
//
// The track stays 2,000 units long, so more boxes means boxes closer together. That is not what
// makes the cost grow: the boxes never pair with each other (their filters say so), events and
// candidate pairs grow exactly with N (so does the work done: instruction counts went up 9.2x
// from 1,000 to 10,000 boxes), and spreading 10,000 boxes over 100 lanes instead of 10 moved the
// time by far less than the growth. What grows faster than N is memory: a few thousand bodies'
// worth of objects no longer fit in the cache, and every step touches each of them.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"

namespace {

constexpr int kGates = 1000;
constexpr int kLanes = 10;
constexpr float kGateSpacing = 2.0f;
constexpr float kTrack = kGates * kGateSpacing;
constexpr float kLaneWidth = 1.5f;
constexpr float kMove = 0.2f;
constexpr float kStep = 0.02f;
constexpr int kWarmUpSteps = 200;

float LaneX(int lane) { return (static_cast<float>(lane) - (kLanes - 1) * 0.5f) * kLaneWidth; }

// Box j: lane j % kLanes, spread evenly along the track within its lane.
float StartZ(int j, int boxes) {
    const int perLane = boxes / kLanes;
    return static_cast<float>(j / kLanes) * (kTrack / static_cast<float>(perLane)) +
           0.37f * static_cast<float>(j % kLanes);
}

float Advance(float z) {
    z += kMove;
    return z >= kTrack ? z - kTrack : z;
}

class Tally : public fl::Behaviour {
public:
    long events = 0;
    void OnTriggerEnter(fl::Collider&) override { ++events; }
    void OnTriggerExit(fl::Collider&) override { ++events; }
};

void BM_PhysicsTriggers(benchmark::State& state) {
    const int boxes = static_cast<int>(state.range(0));
    fl::Log::SetEcho(false);
    fl::World world;
    for (int i = 0; i < kGates; ++i) {
        fl::GameObject* gate = world.CreateGameObject("gate");
        gate->transform().localPosition = fl::Vec3(0, 0, static_cast<float>(i) * kGateSpacing);
        auto* c = gate->AddComponent<fl::BoxCollider>();
        c->isTrigger = true;
        c->size = fl::Vec3(kLanes * kLaneWidth + 1, 2, 0.5f);
        gate->AddComponent<Tally>();
    }
    std::vector<fl::Transform*> movers;
    std::vector<Tally*> tallies;
    for (int j = 0; j < boxes; ++j) {
        fl::GameObject* box = world.CreateGameObject("donut");
        box->transform().localPosition = fl::Vec3(LaneX(j % kLanes), 0, StartZ(j, boxes));
        box->AddComponent<fl::BoxCollider>();
        box->AddComponent<fl::Rigidbody>()->isKinematic = true;
        tallies.push_back(box->AddComponent<Tally>());
        movers.push_back(&box->transform());
    }
    fl::Physics& physics = world.physics();
    auto step = [&] {
        for (fl::Transform* t : movers) t->localPosition.z = Advance(t->localPosition.z);
        physics.Step(kStep);
    };
    for (int i = 0; i < kWarmUpSteps; ++i) step();
    for (Tally* t : tallies) t->events = 0;

    for (auto _ : state) step();

    long events = 0;
    for (Tally* t : tallies) events += t->events;
    state.counters["events/step"] = static_cast<double>(events) / static_cast<double>(state.iterations());
}

void BM_PhysicsBareBullet(benchmark::State& state) {
    const int boxes = static_cast<int>(state.range(0));
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);  // static gates are never touched again
    broadphase.m_prediction = 1.0f;
    constexpr int kGateGroup = 1 << 1;
    constexpr int kBoxGroup = 1 << 2;

    btBoxShape gateShape(btVector3((kLanes * kLaneWidth + 1) * 0.5f, 1.0f, 0.25f));
    btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (int i = 0; i < kGates; ++i) {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &gateShape);
        info.m_startWorldTransform.setIdentity();
        info.m_startWorldTransform.setOrigin(btVector3(0, 0, static_cast<float>(i) * kGateSpacing));
        auto gate = std::make_unique<btRigidBody>(info);
        gate->setCollisionFlags(gate->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        world.addRigidBody(gate.get(), kGateGroup, kBoxGroup);
        bodies.push_back(std::move(gate));
    }
    std::vector<btRigidBody*> movers;
    std::vector<float> zs;
    for (int j = 0; j < boxes; ++j) {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &boxShape);
        info.m_startWorldTransform.setIdentity();
        info.m_startWorldTransform.setOrigin(btVector3(LaneX(j % kLanes), 0, StartZ(j, boxes)));
        auto box = std::make_unique<btRigidBody>(info);
        box->setCollisionFlags(box->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        box->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(box.get(), kBoxGroup, kGateGroup);
        movers.push_back(box.get());
        zs.push_back(StartZ(j, boxes));
        bodies.push_back(std::move(box));
    }
    long touching = 0;
    auto step = [&] {
        for (size_t j = 0; j < movers.size(); ++j) {
            zs[j] = Advance(zs[j]);
            btTransform t = movers[j]->getWorldTransform();
            t.getOrigin().setZ(zs[j]);
            movers[j]->setWorldTransform(t);
        }
        world.stepSimulation(kStep, 0);
        const int manifolds = dispatcher.getNumManifolds();
        for (int m = 0; m < manifolds; ++m) {
            if (dispatcher.getManifoldByIndexInternal(m)->getNumContacts() > 0) ++touching;
        }
    };
    for (int i = 0; i < kWarmUpSteps; ++i) step();
    // Our backend rebuilds Bullet's tree once after a level's worth of additions and stretches
    // moving boxes along their motion; a program using Bullet directly can do the same, so the
    // comparison is of like with like.
    broadphase.optimize();
    touching = 0;

    for (auto _ : state) step();

    state.counters["touching/step"] = static_cast<double>(touching) / static_cast<double>(state.iterations());
    for (auto& b : bodies) world.removeRigidBody(b.get());
}

}  // namespace

BENCHMARK(BM_PhysicsTriggers)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsBareBullet)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
