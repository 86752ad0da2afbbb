#pragma once
// The unlock panel after the win screen: level by level it reveals the picture of the next hand
// (then, once every hand is owned, the next donut shape). Each won level uncovers about 40 % more;
// while a rewarded ad is ready a bonus band pulses about 20 points above the new progress, and an
// ad locks in what the band shows. At 100 % the claim panel offers the item for an ad.
//
//   gm->ShowUnlockPanel();   // shows the panel and calls SetButton
//
// Progress lives in saved "Render" (1 = nothing shown, 0 or less = complete), a 32-bit float.
#include <string>
#include <vector>

#include "platform/game_object.h"

namespace fl {

class Image;
class Text;
class RectTransform;
class Store;

class UnlockShape : public Behaviour {
public:
    Ref<Image> shapeImage, renderImage, claimImage;
    Ref<GameObject> Shape3D, Hand3D, Image3D;
    Ref<RectTransform> startLine, endLine;
    std::vector<std::string> shapes, shapesHand, shapesBorder, shapesHandBorder;
    Ref<GameObject> unlockButton, skipButton;
    Ref<Text> shapePercentText, buttonPercenttext;
    Ref<GameObject> ui_ClaimPanel;
    Ref<Store> tempStore;
    bool m_stop = false;
    float renderValue = 1.0f;
    int shapeIndex = 0;
    int unlockingHand = 1;
    int recallCounter = 0;

    void OnEnable() override;

    void SetButton();
    void StartDonutUnlock();
    void WatchVideo();
    void GetReward();
    void ClaimReward();
    void GetUnlockReward();
    void StartNextLevel();
    void NextLevel(bool changeShape);

    Routine UnlockDounut();
    Routine BonusUnlock();
    Routine ShakeButton();

    // "40%": the number rounded half away from zero, then "%".
    static std::string PercentText(float p);
    // The claim table: a picture's sprite name to the value saved as "Hand" / "Shape" (0 to 5).
    static int ClaimValue(const std::string& spriteName);

private:
    void ShowPercent(float p);
    void OpenClaimPanel();
    // The picture index of each track's next item (5: nothing left).
    int TrackIndex(bool hands);
};

}  // namespace fl
