#pragma once
// The object templates of the gameplay scene: the donut shapes, the raw-dough donut, the
// unicorn's loose donut, the stacked pieces, the plain level pieces and the price pop-up. Level
// files place them by name; the head's changePrefab table holds them by index. The catalogue
// (children by index, tags, the index table) is docs/level-format.md.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/world.h"

namespace fl {

class Material;

class Templates {
public:
    // The template of that name, or null.
    static const Prefab* Find(std::string_view name);
    // Every template name, in catalogue order.
    static const std::vector<std::string>& Names();
    // The head's changePrefab: index -> template (empty entries where nothing is placed).
    static std::vector<Prefab> ChangePrefabTable();
    // Template names of changePrefab by index ("" for an empty entry).
    static const std::vector<std::string>& ChangePrefabNames();
    // Whether copies of the template carry that component (level files set fields on them).
    static bool HasComponent(std::string_view templateName, std::string_view component);
    // One shared material per look (by name, made the first time), so every copy of a
    // template shares it until it blinks.
    static std::shared_ptr<Material> SharedMaterial(const std::string& name, Color c, float gloss = 0.0f);
    // The root tag of copies of the template ("" for an unknown one).
    static const std::string& Tag(std::string_view templateName);
    // The decoration gates and the stacking volume, in catalogue order.
    static const std::vector<std::string>& GateNames();
    static bool IsGate(std::string_view templateName);
    // The game manager's donutMaterials: juices by materialIndex, entry 1 the fried look.
    static const std::vector<std::shared_ptr<Material>>& DonutMaterials();
    // The head's donutMaterial: the body of a replacement donut, 0 unfried, 1 fried.
    static const std::vector<std::shared_ptr<Material>>& DonutBodyMaterials();
    // Meshes only (no collider, body or pick-up) of a donut template's look under `root`: the
    // previews on the unlock panel and in the store. Nothing for a name that is not a donut.
    static void BuildDonutPreview(GameObject& root, std::string_view donutName);
    // The pooled price pop-up: a world-space label on its child 0.
    static const Prefab& PricePopup();
    // The daily reward's flying coin: a screen-space coin image.
    static const Prefab& DailyCoinImage();
};

}  // namespace fl
