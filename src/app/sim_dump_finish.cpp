// The sim dump's view of a level's end: the finish (stations, drop points, end line) and the
// closing sequence (what runs, the blocks, the face).
#include <nlohmann/json.hpp>

#include "app/sim_dump.h"
#include "game_flow/game_manager.h"
#include "level_end/end_level_part.h"
#include "movement/snake_controller.h"
#include "platform/animator.h"
#include "platform/render_components.h"
#include "platform/world.h"

namespace fl::app {
namespace {

using json = nlohmann::json;

// Asks the game manager alone and does not search the world, so both sections here are null while
// PlayerController is empty, even if a SnakeController stands in the scene.
SnakeController* Head() {
    GameManager* gm = GameManager::inst.get();
    return gm ? gm->PlayerController.get() : nullptr;
}

json Named(const GameObject* g) { return g ? json(g->name) : json(nullptr); }

// Walks the whole subtree by calling itself, hidden objects included, since nothing here tests
// whether a child is active. A leaf gets no "children" key, which keeps the dump short.
json Children(const GameObject& g) {
    json out = json::array();
    for (int i = 0; i < g.transform().childCount(); ++i) {
        const GameObject& c = g.transform().GetChild(i)->gameObject();
        json entry{{"name", c.name}, {"tag", c.tag}};
        if (c.transform().childCount() > 0) entry["children"] = Children(c);
        out.push_back(std::move(entry));
    }
    return out;
}

const DumpSectionRegistrar kFinish("finish", [] {
    SnakeController* s = Head();
    if (!s) return json(nullptr);
    json f{{"xCount", s->xCount}, {"finishlineCrossed", s->finishlineCrossed}};
    const EndLevelPart* part = World::HasCurrent() ? World::Current().FindObjectOfType<EndLevelPart>() : nullptr;
    json stations = json::array();
    // Without an EndLevelPart the list stays empty and the rest of the section is still written.
    // Stations that are gone are skipped, so a position in the output can differ from the index in
    // part->finish.
    if (part)
        for (const Ref<GameObject>& st : part->finish)
            if (const GameObject* g = st.get()) stations.push_back({{"name", g->name}, {"tag", g->tag}, {"children", Children(*g)}});
    f["stations"] = std::move(stations);
    const GameObject* line = part ? part->endline.get() : nullptr;
    // The end line is shown by its tag, unlike objectToFlicker, which is shown by name. Null
    // covers both a missing part and a missing line.
    f["endLine"] = line ? json(line->tag) : json(nullptr);
    f["objectToFlicker"] = Named(s->objectToFlicker.get());
    return f;
});

const DumpSectionRegistrar kEnding("ending", [] {
    SnakeController* s = Head();
    if (!s) return json(nullptr);
    // An empty runningSequence means no name to show, so it is written as null and not as "".
    json e{{"running", s->runningSequence.empty() ? json(nullptr) : json(s->runningSequence)},
           {"cakeEnding", s->cakeEnding},
           {"multiplier", s->multiplier},
           {"mouth", Named(s->mouth.get())}};
    json blocks = json::array();
    if (const GameObject* layout = s->blockLayout.get())
        for (int i = 0; i < layout->transform().childCount(); ++i) {
            const GameObject& b = layout->transform().GetChild(i)->gameObject();
            // The tower's base has no label child; asking for one would log an error into the
            // very dump being written.
            const Transform* c0 = b.transform().childCount() > 0 ? b.transform().GetChild(0) : nullptr;
            const TextMesh* label = c0 ? c0->gameObject().GetComponent<TextMesh>() : nullptr;
            // Because unlabelled children are passed over, an entry's position in "blocks" is not
            // its child index in the layout.
            if (!label) continue;  // the tower's base
            const MeshRenderer* r = b.GetComponent<MeshRenderer>();
            blocks.push_back({{"label", label->text},
                              {"material", r && r->sharedMaterial() ? json(r->sharedMaterial()->name) : json(nullptr)}});
        }
    e["blocks"] = std::move(blocks);
    if (const GameObject* face = s->m_Face.get()) {
        json f{{"name", face->name}};
        if (const SkinnedMeshRenderer* skin = s->m_FaceSkin.get()) {
            // The weights are read by fixed index, 0 to 2; a further blend shape on the mesh would
            // not show up here.
            f["weights"] = json::array({skin->GetBlendShapeWeight(0), skin->GetBlendShapeWeight(1), skin->GetBlendShapeWeight(2)});
            f["material"] = skin->sharedMaterial() ? json(skin->sharedMaterial()->name) : json(nullptr);
        }
        // Two animators are read: "Hot" from the one on the face itself, "End" from the one on the
        // face's parent. Each key is left out when its animator is missing.
        if (const Animator* a = face->GetComponent<Animator>()) f["Hot"] = a->GetBool("Hot");
        if (const Transform* root = face->transform().parent())
            if (const Animator* a = root->gameObject().GetComponent<Animator>()) f["End"] = a->GetBool("End");
        e["face"] = std::move(f);
    } else {
        e["face"] = nullptr;
    }
    return e;
});

}  // namespace
}  // namespace fl::app
