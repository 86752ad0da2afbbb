#pragma once
// ChainScene with the game's own donut templates, donut materials and changePrefab table, for the
// suites of gates, decorations and shape changes. The first frame's level set-up has run, so the
// chain starts empty and the cash at 1.
#include <string>

#include "content/templates.h"
#include "support/chain_scene.h"

namespace fl::testing {

class DecoratedChain : public ChainScene {
protected:
    void SetUp() override {
        ChainScene::SetUp();
        PhysicsSteps(1);  // the level set-up of the first frame, before the chain is made
        gm->donutMaterials = Templates::DonutMaterials();
        snake->changePrefab = Templates::ChangePrefabTable();
        snake->donutMaterial = Templates::DonutBodyMaterials();
        SnakeController::m_cash = 1;
        gm->SetPlayerSpeed(20);
    }

    // A copy of the template at `at`, as a level would place it (tagged "Coin").
    GameObject* Donut(const std::string& templateName, Vec3 at) {
        GameObject* d = world.Instantiate(*Templates::Find(templateName));
        d->transform().SetPosition(at);
        return d;
    }

    // A donut of the chain made from the template, appended at the tail.
    SnakeBody& ChainDonut(const std::string& templateName = "Dounut_Round", Vec3 at = Vec3(0, 0.45f, 0)) {
        GameObject* d = Donut(templateName, at);
        d->tag = "Untagged";
        d->transform().SetParent(&bodyParts->transform(), true);
        snake->BodyParts.push_back(d);
        SnakeBody* b = d->GetComponent<SnakeBody>();
        b->is_attached = true;
        return *b;
    }

    // Whether the child at `path` ("Glaze/GlazeInner") is shown.
    static bool Shown(const Transform& parent, const char* path) {
        const Transform* t = parent.Find(path);
        return t && t->gameObject().activeInHierarchy();
    }
    static bool Shown(const Component& c, const char* path) { return Shown(c.transform(), path); }
};

}  // namespace fl::testing
