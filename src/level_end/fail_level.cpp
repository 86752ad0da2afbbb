/*
 * Picks the revive offer or the game-over panel on enable, by whether a rewarded ad is ready. The
 * offer is a coroutine ending in that panel and an interstitial. ShowGameOver cuts it short.
 */
#include "level_end/fail_level.h"

#include "game_flow/game_manager.h"
#include "platform/animator.h"
#include "platform/ui.h"
#include "startup/game_constants.h"

namespace fl {

Button* FailLevel::LiveReviveButton() const {
    if (!reviveBtn) return nullptr;
    Transform* c = reviveBtn->transform().GetChild(1);
    return c ? c->gameObject().GetComponent<Button>() : nullptr;
}

void FailLevel::OnEnable() {
    const bool offer = GameConstants::isRewardedAdReady;
    if (Button* b = LiveReviveButton()) b->SetEnabled(offer);
    if (Animator* a = reviveBtnAnimator.get()) a->SetEnabled(offer);
    if (revivePanel) revivePanel->SetActive(offer);
    if (gameOverPanel) gameOverPanel->SetActive(!offer);
    if (offer) {
        StartCoroutine(ShowRetryButton());
    } else if (GameManager* gm = GameManager::inst.get()) {
        gm->ShowInterstitialAd();
    }
}

Routine FailLevel::ShowRetryButton() {
    timer = 5;
    val = 1.0f;
    tempval = 1.0f;
    while (timer >= 1) {
        // Each round drains 0.2, for example 1.0 to 0.8, in about 20 steps of 0.05 s. The test
        // against 0 ends the last round if rounding puts its lower bound below zero.
        while (val > 0.0f && val > tempval - 0.2f) {
            co_await WaitForSeconds(0.05f);
            val -= 0.01f;
            if (reviveFill) reviveFill->fillAmount = val;
        }
        tempval = val;
        timer -= 1;
    }
    if (revivePanel) revivePanel->SetActive(false);
    if (gameOverPanel) gameOverPanel->SetActive(true);
    if (GameManager* gm = GameManager::inst.get()) gm->ShowInterstitialAd();
}

void FailLevel::ShowGameOver() {
    // Stopped first, or the countdown would later ask for its interstitial.
    StopAllCoroutines();
    if (Button* b = LiveReviveButton()) b->SetEnabled(false);
    if (Animator* a = reviveBtnAnimator.get()) a->SetEnabled(false);
    if (revivePanel) revivePanel->SetActive(false);
    if (gameOverPanel) gameOverPanel->SetActive(true);
}

}  // namespace fl
