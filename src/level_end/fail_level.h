#pragma once
// The fail screen on ui_levelFail. While a rewarded ad is ready it first offers a revive: a fill
// drains over about 5 s while the revive control is live. When the fill runs out, or with no ad
// ready from the start, the game-over panel (Restart) takes over and an interstitial is asked for.
#include "platform/game_object.h"

namespace fl {

class Image;
class Button;
class Animator;

class FailLevel : public Behaviour {
public:
    Ref<GameObject> revivePanel, gameOverPanel;
    Ref<Image> reviveFill;
    Ref<Button> reviveBtn;  // the button on its child 1 is the live one
    Ref<Animator> reviveBtnAnimator;
    // The countdown's state, for the dump.
    int timer = 5;
    float val = 1.0f;
    float tempval = 1.0f;

    void OnEnable() override;
    Routine ShowRetryButton();
    // The game-over panel without the offer (the countdown stops), with no interstitial.
    void ShowGameOver();

private:
    Button* LiveReviveButton() const;
};

}  // namespace fl
