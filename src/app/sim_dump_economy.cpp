// The sim dump's "Store", "boosts" and "menus" sections: the store's lists, price step and
// working state, the boost prices and what each boost button sells for, and the start screen's
// menu flags with the haptic switch and the music. Each is null while its owner is absent (before
// the gameplay scene, or while no store exists).
#include "app/sim_dump.h"
#include "game_flow/game_manager.h"
#include "game_flow/sound_manager.h"
#include "platform/audio.h"
#include "platform/audio_source.h"
#include "platform/haptics.h"
#include "platform/world.h"
#include "shop/store.h"
#include "startup/saved_keys.h"

namespace fl::app {
namespace {

using json = nlohmann::json;

Store* TheStore() {
    GameManager* gm = GameManager::inst.get();
    return gm && gm->ui_Store ? gm->ui_Store->GetComponent<Store>() : nullptr;
}

json StoreJson() {
    const Store* s = TheStore();
    if (!s) return nullptr;
    return {{"unlockedShapes", s->unlockedShapes},
            {"unlockedHands", s->unlockedHands},
            {"priceIndex", s->priceIndex},
            {"priceAsked", s->priceAsked()},
            {"showingHands", s->showingHands},
            {"indexCount", s->indexCount},
            {"m_Pressed", s->m_Pressed},
            {"selectedShape", s->selectedShape},
            {"selectedHand", s->selectedHand},
            {"tempList", s->tempList},
            {"shown", s->gameObject().activeInHierarchy()}};
}

json BoostsJson() {
    const GameManager* gm = GameManager::inst.get();
    if (!gm) return nullptr;
    return {{"speedPrice", gm->speedPrice},
            {"scorePrice", gm->scorePrice},
            {"shieldPrice", gm->shieldPrice},
            {"UpdateSpeedWithCash", gm->UpdateSpeedWithCash},
            {"UpdateScoreWithCash", gm->UpdateScoreWithCash},
            {"UpdateShieldWithCash", gm->UpdateShieldWithCash}};
}

json MenusJson() {
    const GameManager* gm = GameManager::inst.get();
    if (!gm) return nullptr;
    json music = nullptr;
    if (const SoundManager* sm = SoundManager::Instance.get())
        if (const AudioSource* src = sm->MusicSource.get()) music = {{"playing", src->isPlaying()}, {"clip", src->clip() ? json(src->clip()->name) : json(nullptr)}};
    return {{"showingSettings", gm->showingSettings},
            {"showTutorial", gm->showTutorial},
            {"bonusOnce", gm->bonusOnce},
            {"hapticsEnabled", Haptics::hapticsEnabled},
            {"music", music}};
}

const DumpSectionRegistrar kStore("Store", [] { return StoreJson(); });
const DumpSectionRegistrar kBoosts("boosts", [] { return BoostsJson(); });
const DumpSectionRegistrar kMenus("menus", [] { return MenusJson(); });

}  // namespace
}  // namespace fl::app
