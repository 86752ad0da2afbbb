// The sim dump's sections for the screens after a level, so a run can be checked from outside:
// "WinMultiplier" (the win screen's fields and the pointer's anchored x), "UnlockShape" (the
// unlock panel's fields, the picture's fill, the band marks and what is shown), "FailLevel" (the
// countdown and which panel is up) and "BonusLevel" (whether the offer is up). Each is null
// while there is no game manager or no such panel.
#include <nlohmann/json.hpp>

#include "app/sim_dump.h"
#include "game_flow/game_manager.h"
#include "level_end/bonus_level.h"
#include "level_end/fail_level.h"
#include "level_end/unlock_shape.h"
#include "level_end/win_multiplier.h"
#include "platform/ui.h"

namespace fl::app {
namespace {

using json = nlohmann::json;

// Finds the behaviour T on the panel object that the given GameManager field refers to. The field
// is passed as a pointer to member, so one function serves all four sections. T and the field must
// belong together: a wrong pair still compiles, finds no such component and turns the section into
// null.
template <class T>
T* PanelBehaviour(Ref<GameObject> GameManager::*panel) {
    GameManager* gm = GameManager::inst.get();
    if (!gm) return nullptr;
    GameObject* g = (gm->*panel).get();
    return g ? g->GetComponent<T>() : nullptr;
}

// Accepts null and answers false, so callers can hand over the result of get() untested. It asks
// for activeInHierarchy, so a panel under a hidden parent counts as not shown.
bool Shown(const GameObject* g) { return g && g->activeInHierarchy(); }
// The same test for a reference to a component, made on the object that owns it.
template <class C>
bool ShownOwner(const Ref<C>& c) {
    return c && c->gameObject().activeInHierarchy();
}
// Null means there is no Text at all; a Text that is present but empty gives "".
json TextOf(const Ref<Text>& t) { return t ? json(t->text) : json(nullptr); }
// The height is relative to the parent, so moving the whole panel leaves it unchanged.
json LocalY(const Ref<RectTransform>& r) { return r ? json(r->transform().localPosition.y) : json(nullptr); }

const DumpSectionRegistrar kWin("WinMultiplier", [] {
    WinMultiplier* w = PanelBehaviour<WinMultiplier>(&GameManager::ui_winMultiplier);
    if (!w) return json(nullptr);
    // CalculateMultiplier() and lastPaid() are called while the dump is being built, so a side
    // effect added to either would let a dump or a snapshot change the run it records.
    return json{{"shown", Shown(&w->gameObject())},
                {"m_stop", w->m_stop},
                {"once", w->once},
                {"currentCoins", w->currentCoins},
                {"multiplyVal", w->multiplyVal},
                {"watchAdsCoins", w->watchAdsCoins},
                {"buttonName", w->buttonName},
                {"textColor", json::array({w->textColor.r, w->textColor.g, w->textColor.b, w->textColor.a})},
                {"pointerX", w->_imgPos ? json(w->_imgPos->anchoredPosition().x) : json(nullptr)},
                {"CalculateMultiplier", w->CalculateMultiplier()},
                {"multiplyCoinsText", TextOf(w->multiplyCoinsText)},
                {"currentCoinsText", TextOf(w->currentCoinsText)},
                {"cashParticles", w->cashParticles.size()},
                {"lastPaid", w->lastPaid()}};
});

const DumpSectionRegistrar kUnlock("UnlockShape", [] {
    UnlockShape* u = PanelBehaviour<UnlockShape>(&GameManager::ui_unlockShape);
    if (!u) return json(nullptr);
    // Holds the child index of the preview that is up and stays null when none is. The loop runs
    // to the end, so with children 1 and 3 both shown the value is 3.
    json shown3D = nullptr;
    if (const GameObject* set = u->Image3D.get())
        for (int k = 0; k < set->transform().childCount(); ++k)
            if (Shown(&set->transform().GetChild(k)->gameObject())) shown3D = k;
    // The heights of startLine and endLine are given only while the mark is shown; null therefore
    // stands for a hidden mark as well as a missing one.
    return json{{"shown", Shown(&u->gameObject())},
                {"m_stop", u->m_stop},
                {"renderValue", u->renderValue},
                {"shapeIndex", u->shapeIndex},
                {"unlockingHand", u->unlockingHand},
                {"recallCounter", u->recallCounter},
                {"picture", u->renderImage ? json(u->renderImage->sprite) : json(nullptr)},
                {"fillAmount", u->renderImage ? json(static_cast<float>(u->renderImage->fillAmount)) : json(nullptr)},
                {"shapePercentText", TextOf(u->shapePercentText)},
                {"buttonPercenttext", TextOf(u->buttonPercenttext)},
                {"startLine", ShownOwner(u->startLine) ? LocalY(u->startLine) : json(nullptr)},
                {"endLine", ShownOwner(u->endLine) ? LocalY(u->endLine) : json(nullptr)},
                {"unlockButton", Shown(u->unlockButton.get())},
                {"skipButton", Shown(u->skipButton.get())},
                {"claimPanel", Shown(u->ui_ClaimPanel.get())},
                {"preview3D", shown3D}};
});

const DumpSectionRegistrar kFail("FailLevel", [] {
    FailLevel* f = PanelBehaviour<FailLevel>(&GameManager::ui_levelFail);
    if (!f) return json(nullptr);
    // revivePanel is tested first and wins if both panels are up. With neither up the pointer
    // stays null, and it must be tested before json takes it, since building a string from a null
    // pointer is undefined.
    const char* panel = Shown(f->revivePanel.get()) ? "revivePanel" : Shown(f->gameOverPanel.get()) ? "gameOverPanel" : nullptr;
    return json{{"shown", Shown(&f->gameObject())},
                {"panel", panel ? json(panel) : json(nullptr)},
                {"timer", f->timer},
                {"val", f->val},
                {"tempval", f->tempval},
                {"fillAmount", f->reviveFill ? json(static_cast<float>(f->reviveFill->fillAmount)) : json(nullptr)}};
});

// Null means the panel or its BonusLevel is absent; a panel that exists but is hidden still gives
// an object, with "shown" false.
const DumpSectionRegistrar kBonus("BonusLevel", [] {
    BonusLevel* b = PanelBehaviour<BonusLevel>(&GameManager::ui_BonusPlayUI);
    if (!b) return json(nullptr);
    return json{{"shown", Shown(&b->gameObject())},
                {"bonusButtonInteractable", b->bonusButton ? json(b->bonusButton->IsInteractable()) : json(nullptr)}};
});

}  // namespace
}  // namespace fl::app
