#include "chain/hazard_contact.h"


namespace fl {

std::vector<std::shared_ptr<HazardContact::Record>>& HazardContact::Records() {
    static std::vector<std::shared_ptr<Record>> records;
    return records;
}

void HazardContact::Awake() {
    record_ = std::make_shared<Record>();
    record_->name = gameObject().name;
    record_->tag = gameObject().tag;
    // The level object is the ancestor just below the scene's "Levels" (or "BonusLevels").
    Transform* t = &transform();
    while (t->parent() && t->parent()->parent()) t = t->parent();
    record_->level = t->gameObject().name;
    record_->object = &gameObject();
    std::vector<std::shared_ptr<Record>>& all = Records();
    // Records of objects long gone from worlds that no longer exist are not kept for ever.
    if (all.size() > 4096) std::erase_if(all, [](const std::shared_ptr<Record>& r) { return !r->object; });
    all.push_back(record_);
}

}  // namespace fl
