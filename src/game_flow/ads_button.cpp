/*
 * Switches a control's buttons between pressable and not as rewarded ads come and go. Load reports
 * drive it from Awake to OnDestroy, and OnEnable reads the ready flag to set the state each time
 * the control is shown.
 */
#include "game_flow/ads_button.h"

#include "platform/ui.h"
#include "startup/game_constants.h"

namespace fl {

void AdsButton::Awake() {
    // The reports outlive no button: each call checks that this one is still there.
    Ref<AdsButton> self = this;
    subscription_ = links::SubscribeRewardedLoads(
        [self] {
            if (AdsButton* b = self.get()) b->ActivateButton();
        },
        [self] {
            if (AdsButton* b = self.get()) b->DeactivateButton();
        });
}

void AdsButton::OnDestroy() { links::UnsubscribeRewardedLoads(subscription_); }

void AdsButton::OnEnable() {
    if (GameConstants::isRewardedAdReady)
        ActivateButton();
    else
        DeactivateButton();
}

void AdsButton::ActivateButton() { SetInteractable(true); }
void AdsButton::DeactivateButton() { SetInteractable(false); }

// Changes only the interactable flag, not the active one, and skips a button that is absent.
void AdsButton::SetInteractable(bool on) {
    if (Button* b = ClickableButton.get()) b->interactable = on;
    if (Button* b = AdIcon.get()) b->interactable = on;
}

}  // namespace fl
