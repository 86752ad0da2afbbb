#pragma once
// A world in which every engine system has work each frame: kinematic donuts lapping through
// trigger gates (physics and its events), objects that move and turn for a very long time
// (tweens), animators on a looping clip with an event, a held pointer that keeps creeping right
// and steers a touch translate (pointer input), and the back key going down and up now and then
// (input devices and an action map). The steady-frame test and bench both run it.
#include <memory>
#include <vector>

#include "platform/animator.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/input_actions.h"
#include "platform/physics.h"
#include "platform/pointer_input.h"
#include "platform/touch_translate.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace fl::support {

struct BusyWorldSize {
    int idle = 0;  // objects with an idle Update
    int gates = 10;
    int donuts = 20;
    int tweened = 10;
    int animators = 5;
};

class BusyWorld {
public:
    // Builds the scene in `world`, which must be fresh, and presses the pointer.
    BusyWorld(World& world, BusyWorldSize size) : world_(world) {
        Screen::SetSize(540, 960);
        InputDevices::Reset();
        for (int i = 0; i < size.idle; ++i) world.CreateGameObject("idle")->AddComponent<Idle>();
        const float loop = 3.0f * static_cast<float>(size.gates);
        for (int i = 0; i < size.gates; ++i) {
            GameObject* gate = world.CreateGameObject("gate");
            gate->transform().localPosition = Vec3(0, 0, 3.0f * static_cast<float>(i));
            auto* box = gate->AddComponent<BoxCollider>();
            box->isTrigger = true;
            box->size = Vec3(6, 2, 0.5f);
        }
        for (int i = 0; i < size.donuts; ++i) {
            GameObject* d = world.CreateGameObject("donut");
            d->transform().localPosition =
                Vec3(static_cast<float>(i % 5) - 2.0f, 0, loop * static_cast<float>(i) / static_cast<float>(size.donuts));
            d->AddComponent<BoxCollider>();
            d->AddComponent<Rigidbody>()->isKinematic = true;
            d->AddComponent<Lap>()->loop = loop;
            tallies_.push_back(d->AddComponent<Tally>());
        }
        for (int i = 0; i < size.tweened; ++i) {
            GameObject* go = world.CreateGameObject("tweened");
            Tween::Move(go, Vec3(100, 0, 0), 1e6f);
            Tween::RotateBy(go, Vec3(0, 360, 0), 1e6f);
        }
        for (int i = 0; i < size.animators; ++i) {
            GameObject* unicorn = world.CreateGameObject("Unicorn");
            world.CreateGameObject("Rod", &unicorn->transform());
            auto* anim = unicorn->AddComponent<Animator>();
            anim->AddClip(AnimationClip("Swing", true)
                              .Rotation("Rod", {{0, {0, 0, 0}}, {0.25f, {0, 0, -80}}, {0.5f, {0, 0, 0}}})
                              .Event(0.25f, "UnicornHitEvent"));
            anim->On("UnicornHitEvent", [this] { ++animationEvents_; });
        }
        GameObject* canvas = world.CreateGameObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        head_ = world.CreateGameObject("Head");
        head_->AddComponent<TouchTranslate>();
        world.AttachInputDevices();
        controls_ = InputActionAsset::FromJson(R"({"maps":[{"name":"Control","actions":[{"name":"Action","type":"Button"}],)"
                                               R"("bindings":[{"path":"*/{Back}","action":"Action"}]}]})",
                                               "busy world controls");
        controls_->Enable();
        back_ = controls_->FindAction("Control/Action", true);
        world.pointer().QueuePress({pointerX_, 800.0f});
    }
    ~BusyWorld() { InputDevices::Reset(); }
    BusyWorld(const BusyWorld&) = delete;
    BusyWorld& operator=(const BusyWorld&) = delete;

    void Frame() {
        pointerX_ = pointerX_ >= 440.0f ? 100.0f : pointerX_ + 1.0f;  // wraps after 340 frames
        world_.pointer().QueueMove({pointerX_, 800.0f});
        if (frame_ % 20 == 0) InputDevices::SetBack(frame_ % 40 == 0);
        ++frame_;
        world_.RunFrame(1.0f / 60.0f);
    }

    // Enters and exits the donuts have seen so far.
    long triggerEvents() const {
        long n = 0;
        for (const Tally* t : tallies_) n += t->events;
        return n;
    }
    long animationEvents() const { return animationEvents_; }
    float headX() const { return head_->transform().position().x; }
    bool backPressed() const { return back_->IsPressed(); }

private:
    class Idle : public Behaviour {
    public:
        int n = 0;
        void Update() override { ++n; }
    };
    // Moves its kinematic box round the loop through the gates, in every physics step.
    class Lap : public Behaviour {
    public:
        float loop = 30;
        void FixedUpdate() override {
            float& z = transform().localPosition.z;
            z = z + 0.2f >= loop ? z + 0.2f - loop : z + 0.2f;
        }
    };
    class Tally : public Behaviour {
    public:
        long events = 0;
        void OnTriggerEnter(Collider&) override { ++events; }
        void OnTriggerExit(Collider&) override { ++events; }
    };

    World& world_;
    std::vector<Tally*> tallies_;
    GameObject* head_ = nullptr;
    std::unique_ptr<InputActionAsset> controls_;
    InputAction* back_ = nullptr;
    long animationEvents_ = 0;
    float pointerX_ = 100.0f;
    long frame_ = 0;
};

}  // namespace fl::support
