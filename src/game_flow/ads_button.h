#pragma once
// A control that only offers a reward for watching an ad (the win screen's ad multiplier, the
// unlock and claim buttons, the store's free unlock, ...) is pressable only while a rewarded ad
// is ready. The behaviour sits on the control's object and switches its buttons:
//
//   auto* ad = freeButton->AddComponent<AdsButton>();
//   ad->ClickableButton = freeButton->GetComponent<Button>();
//   ad->AdIcon = adBadge->GetComponent<Button>();   // optional
//
// It follows the ad manager's rewarded load reports while subscribed, and checks the ready flag
// whenever it is shown. A restart of the ad manager drops the subscription; from then on only
// showing the control again brings it up to date.
#include "game_flow/game_links.h"
#include "platform/game_object.h"

namespace fl {

class Button;

class AdsButton : public Behaviour {
public:
    // Set on the scene object; either may be absent.
    Ref<Button> ClickableButton;
    Ref<Button> AdIcon;

    void ActivateButton();
    void DeactivateButton();

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void SetInteractable(bool on);
    links::RewardedLoadSubscription subscription_;
};

}  // namespace fl
