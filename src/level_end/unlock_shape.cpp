/*
 * Drives the unlock panel, from picking the hand or shape to reveal up to the move to the next
 * level. SetButton resets the panel and settles the track, StartDonutUnlock loads its pictures,
 * and the UnlockDounut coroutine uncovers part of the picture, saves the result and may start
 * BonusUnlock. BonusUnlock and the button handlers share m_stop and renderValue: a press sets
 * m_stop, which freezes the band, and GetReward then saves renderValue or opens the claim panel.
 * SetButton has to run before each showing, because it clears m_stop and enables the button again.
 * Values count the hidden share, so they fall as progress rises.
 */
#include "level_end/unlock_shape.h"

#include <cmath>

#include <fmt/format.h>

#include "game_flow/game_manager.h"
#include "platform/animator.h"
#include "platform/log.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "services/analytics_events.h"
#include "shop/store.h"
#include "shop/unlock_targets.h"
#include "startup/game_constants.h"
#include "startup/saved_keys.h"

namespace fl {

namespace {

void Show(const Ref<GameObject>& g, bool on) {
    if (g) g->SetActive(on);
}
template <class C>
void ShowOwner(const Ref<C>& c, bool on) {
    if (c) c->gameObject().SetActive(on);
}
void ShowChild(const Ref<GameObject>& g, int index, bool on) {
    if (!g) return;
    if (Transform* c = g->transform().GetChild(index)) c->gameObject().SetActive(on);
}
Button* ButtonOf(const Ref<GameObject>& g) { return g ? g->GetComponent<Button>() : nullptr; }
Animator* AnimatorOf(const Ref<GameObject>& g) { return g ? g->GetComponent<Animator>() : nullptr; }

// The share of the picture still hidden, as saved; 1 when nothing is.
float SavedRender() { return ReadSaved(keys::Render, 1.0f); }
// Progress in percent, worked out in 32-bit floats as the value is stored.
float Progress(float render) { return 100.0f - render * 100.0f; }

}  // namespace

std::string UnlockShape::PercentText(float p) {
    return fmt::format("{}%", static_cast<long long>(std::round(static_cast<double>(p))));
}

// "Render_00" to "Render_04" give 0 to 4; any other name gives 5, which GetUnlockReward treats as
// its special case.
int UnlockShape::ClaimValue(const std::string& spriteName) {
    for (int i = 0; i < 5; ++i)
        if (spriteName == fmt::format("Render_0{}", i)) return i;
    return 5;
}

void UnlockShape::ShowPercent(float p) {
    const std::string text = PercentText(p);
    if (Text* t = shapePercentText.get()) t->text = text;
    if (Text* t = buttonPercenttext.get()) t->text = text;
}

// Lets SetButton change tracks once per enabling; with a count left over from before, it would
// take the saved track without checking that anything is left on it.
void UnlockShape::OnEnable() { recallCounter = 0; }

int UnlockShape::TrackIndex(bool hands) {
    const StoreTrack track = hands ? StoreTrack::Hands : StoreTrack::Shapes;
    const IntKey key = UnlockTargetKey(track);
    // A negative target would index outside the pictures: it counts as nothing left here.
    if (HasSaved(key) && ReadSaved(key, 0) < 0) {
        Log::Errorf("UnlockShape: saved \"{}\" is {}, below 0; nothing is left to unlock on that track", key.name,
                    ReadSaved(key, 0));
        return kNoUnlockTarget;
    }
    // The same judgement of the next target as the store's: a locked item, or nothing.
    const Store* store = tempStore.get();
    // The store's own lists are used only once it has loaded them; until then ownership is read
    // from the saved data.
    const OwnedItems owned =
        store && store->listsLoaded() ? (hands ? store->unlockedHands : store->unlockedShapes) : ReadOwnedItems(track);
    return NextUnlockTarget(track, owned).value_or(kNoUnlockTarget);
}

// Resets the panel and picks the track, in at most two passes: if the saved track has run out, the
// first pass saves the other one and the second pass sets the panel up again for it. With both
// tracks used up it goes straight to the next level and shows no reveal.
void UnlockShape::SetButton() {
    const int shapeIdx = TrackIndex(false);
    const int handIdx = TrackIndex(true);
    // Both tracks are measured against the size of shapes, so shapesHand needs the same length.
    // The "nothing left" index 5 must also lie past this value, which holds for up to five
    // pictures.
    const int last = static_cast<int>(shapes.size()) - 1;
    for (;;) {
        unlockingHand = ReadSaved(keys::UnlockingHand, 1);
        m_stop = false;
        Show(skipButton, false);
        renderValue = SavedRender();
        if (shapePercentText) shapePercentText->transform().localPosition = Vec3(0, 0, 0);
        Show(unlockButton, false);
        // After an ad offer the button was switched off; every showing offers it again.
        if (Button* b = ButtonOf(unlockButton)) b->SetEnabled(true);
        Show(ui_ClaimPanel, false);
        ShowOwner(startLine, false);
        ShowOwner(endLine, false);

        Image3D = unlockingHand == 1 ? Hand3D : Shape3D;
        shapeIndex = unlockingHand == 1 ? handIdx : shapeIdx;
        if (Image3D)
            for (int k = 0; k < Image3D->transform().childCount(); ++k) {
                ShowChild(Shape3D, k, false);
                ShowChild(Hand3D, k, false);
                ShowChild(Image3D, k, false);
            }
        // After a switch the newly saved track is accepted as it is, which ends the loop.
        if (recallCounter != 0) break;
        if (shapeIdx <= last && handIdx <= last) break;
        if (shapeIdx > last && handIdx <= last) {
            WriteSaved(keys::UnlockingHand, 1);
        } else if (handIdx > last && shapeIdx <= last) {
            WriteSaved(keys::UnlockingHand, 0);
        } else {
            NextLevel(false);
            return;
        }
        recallCounter += 1;
    }
    StartDonutUnlock();
}

// Expects shapeIndex and unlockingHand from SetButton. An index outside a list leaves that image's
// sprite unchanged. Saved progress already at 100 % skips the reveal and goes to the claim.
void UnlockShape::StartDonutUnlock() {
    const bool hands = unlockingHand == 1;
    const auto& borders = hands ? shapesHandBorder : shapesBorder;
    const auto& pictures = hands ? shapesHand : shapes;
    const auto at = static_cast<size_t>(shapeIndex);
    if (Image* img = shapeImage.get(); img && at < borders.size()) img->sprite = borders[at];
    if (Image* img = renderImage.get(); img && at < pictures.size()) img->sprite = pictures[at];
    const float p = Progress(SavedRender());
    if (p < 100.0f) {
        ShowPercent(p);
        StartCoroutine(UnlockDounut());
    } else {
        OpenClaimPanel();
    }
    StartCoroutine(ShakeButton());
}

void UnlockShape::OpenClaimPanel() {
    if (claimImage && renderImage) claimImage->sprite = renderImage->sprite;
    ShowChild(Image3D, shapeIndex, true);
    Show(ui_ClaimPanel, true);
}

// Animates from the saved share down to the new one in steps of 0.015. From 1.0 the floor is 0.61,
// reached after about 26 steps, so the label ends near 39 %.
Routine UnlockShape::UnlockDounut() {
    float value = SavedRender();
    float min = value - 0.39f;
    // Near the end the floor is 0, and the last step may pass it: from 0.2, 14 steps end near
    // -0.01. That gives about 101 %, which is why completion is tested with >= 100 and no
    // percentage is shown for it.
    if (!(min > 0.0f)) min = 0.0f;
    while (min < value) {
        if (renderImage) renderImage->fillAmount = value;
        ShowPercent(Progress(value));
        value -= 0.015f;
        co_await WaitForSeconds(0.035f);
    }
    co_await WaitForSeconds(0.5f);
    // Progress is written only here, after the animation, so a routine that ends earlier leaves
    // the old value saved.
    WriteSaved(keys::Render, value);
    const float p = Progress(value);
    // The loop showed the value before its last step; the label ends on what was saved.
    if (p < 100.0f) ShowPercent(p);
    if (p >= 100.0f) {
        if (RectTransform* s = startLine.get()) {
            Vec3 sp = s->transform().localPosition;
            s->transform().localPosition = Vec3(sp.x, 0, sp.z);
            if (RectTransform* e = endLine.get()) e->transform().localPosition = Vec3(sp.x, 0, sp.z);
        }
        ShowOwner(startLine, false);
        ShowOwner(endLine, false);
        OpenClaimPanel();
    } else if (GameConstants::isRewardedAdReady) {
        if (RectTransform* s = startLine.get()) {
            Vec3 sp = s->transform().localPosition;
            // Maps 0 to 100 % onto y from -330 to 330, 6.6 units a point; 40 % gives -66. The end
            // line sits 132 units higher, which is 20 points, and the label goes halfway between
            // them at +66.
            sp.y = p * 6.6f - 330.0f;
            s->transform().localPosition = sp;
            s->gameObject().SetActive(true);
            if (RectTransform* e = endLine.get()) {
                Vec3 ep = e->transform().localPosition;
                ep.y = sp.y + 132.0f;
                e->transform().localPosition = ep;
                e->gameObject().SetActive(true);
            }
            if (shapePercentText) shapePercentText->transform().localPosition = Vec3(sp.x, sp.y + 66.0f, sp.z);
        }
        StartCoroutine(BonusUnlock());
    }
    Show(skipButton, true);
    Show(unlockButton, true);
}

// Sweeps the band back and forth until m_stop is set, leaving the value on screen in renderValue.
// It saves nothing itself; GetReward does that.
Routine UnlockShape::BonusUnlock() {
    const float start = SavedRender();
    float value = start;
    // From 0.60 the band reaches down to 0.41. A start below 0.19 is limited to 0, so the band can
    // then reach a complete picture.
    float max = start - 0.19f;
    if (max < 0.0f) max = 0.0f;
    auto show = [this](float v, float base) {
        const std::string text = PercentText(base - v * 100.0f);
        if (Text* t = shapePercentText.get()) t->text = text;
        if (Text* t = buttonPercenttext.get()) t->text = text;
        if (renderImage) renderImage->fillAmount = v;
        renderValue = v;
    };
    // Once the unlock button froze the band, what it shows is what an ad keeps: the loops stop
    // stepping (and rewriting) as soon as m_stop is seen, so the value already stepped past the
    // one on screen is never taken.
    while (!m_stop) {
        while (value > max && !m_stop) {
            show(value, 100.0f);
            value -= 0.01f;
            co_await WaitForSeconds(0.03f);
        }
        while (value < start && !m_stop) {
            // The value has already been stepped past the last one shown, so counting from 99
            // keeps the label in the same range both ways: 0.41 reads 58 %, as 0.42 did on the way
            // down.
            show(value, 99.0f);
            value += 0.01f;
            co_await WaitForSeconds(0.03f);
        }
        if (m_stop) break;
        co_await WaitForSeconds(0.05f);
    }
    // Rounding can leave a finished band slightly below 0. Setting it to exactly 0 empties the
    // fill too, which GetReward takes as complete.
    if (Progress(renderValue) >= 100.0f) {
        renderValue = 0.0f;
        if (renderImage) renderImage->fillAmount = 0.0f;
    }
}

// Repeats a 2 s punch every 2.5 s, and ends at the first check after WatchVideo has disabled the
// button.
Routine UnlockShape::ShakeButton() {
    for (;;) {
        Button* b = ButtonOf(unlockButton);
        if (!b || !b->enabled()) co_return;
        Tween::PunchScale(unlockButton, Vec3(0.1f, 0.1f, 0.1f), 2.0f);
        co_await WaitForSeconds(2.5f);
    }
}

// m_stop both freezes the band and blocks a second press while an offer is running. The callback
// holds a handle, so a reward arriving after the panel is gone does nothing.
void UnlockShape::WatchVideo() {
    if (m_stop) return;
    m_stop = true;
    if (Button* b = ButtonOf(unlockButton)) b->SetEnabled(false);
    if (GameManager* gm = GameManager::inst.get()) {
        Ref<UnlockShape> self = this;
        gm->ShowRewardedAds([self] {
            if (UnlockShape* s = self.get()) s->GetReward();
        });
    }
}

void UnlockShape::GetReward() {
    AnalyticsEvents::ShapeUnlockPercent();
    // A fill above 0 means the picture is still partly hidden: the band's value is saved and the
    // next level follows after 1 s. Otherwise the claim panel opens and the saved progress stays
    // as it was.
    if (renderImage && renderImage->fillAmount > 0.0f) {
        renderImage->fillAmount = renderValue;
        WriteSaved(keys::Render, renderValue);
        Ref<UnlockShape> self = this;
        Invoke([self] { if (UnlockShape* s = self.get()) s->StartNextLevel(); }, 1.0f);
    } else {
        OpenClaimPanel();
    }
}

void UnlockShape::ClaimReward() {
    GameConstants::revive = false;
    if (GameManager* gm = GameManager::inst.get()) {
        Ref<UnlockShape> self = this;
        gm->ShowRewardedAds([self] {
            if (UnlockShape* s = self.get()) s->GetUnlockReward();
        });
    }
}

// Records the claimed item according to the sprite on show, not shapeIndex, so the sprite names
// must match what ClaimValue expects.
void UnlockShape::GetUnlockReward() {
    AnalyticsEvents::ShapeUnlockShape();
    const int value = ClaimValue(renderImage ? renderImage->sprite : std::string());
    // The store's number is one above the saved value: "Render_02" saves 2 and passes 3. The
    // fallback value 5 passes 0.
    const int item = value < 5 ? value + 1 : 0;
    if (unlockingHand == 1) {
        WriteSaved(keys::Hand, value);
        if (Store* s = tempStore.get()) s->UpdateUnlockedHands(item);
    } else {
        WriteSaved(keys::Shape, value);
        if (Store* s = tempStore.get()) s->UpdateUnlockedShapes(item);
    }
    if (!tempStore) Log::Error("UnlockShape: no store (tempStore) to record the claimed item in");
    if (Animator* a = AnimatorOf(Image3D)) a->SetEnabled(false);
    if (Image3D) {
        Tween::PunchRotation(Image3D, Vec3(0, 0, 60), 1.8f);
        Tween::PunchScale(Image3D, Vec3(0.2f, 0.2f, 0), 1.8f);
    }
    // The next item starts fully hidden; this is written before the delayed StartNextLevel, so
    // NextLevel finds 0 % and leaves it alone.
    WriteSaved(keys::Render, 1.0f);
    GameConstants::revive = false;
    WriteSaved(keys::CanShowTutorial, 0);
    Ref<UnlockShape> self = this;
    Invoke([self] { if (UnlockShape* s = self.get()) s->StartNextLevel(); }, 1.0f);
}

void UnlockShape::StartNextLevel() { NextLevel(false); }

// Shared exit for skipped, rewarded and claimed panels. It turns the Animator that GetUnlockReward
// switched off back on. If a complete value stayed saved, the next showing would open the claim
// panel without a reveal.
void UnlockShape::NextLevel(bool changeShape) {
    GameConstants::revive = false;
    if (Animator* a = AnimatorOf(Image3D)) a->SetEnabled(true);
    // A complete item left unclaimed starts again from 0 %.
    if (Progress(SavedRender()) >= 100.0f) WriteSaved(keys::Render, 1.0f);
    if (GameManager* gm = GameManager::inst.get()) gm->LevelComplete();
    if (changeShape)
        if (Store* s = tempStore.get()) {
            s->UpdateUnlockedShapes(0);
            s->UpdateUnlockedHands(0);
        }
}

}  // namespace fl
