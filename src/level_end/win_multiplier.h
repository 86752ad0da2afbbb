#pragma once
// The win screen: the first screen after a won level. It offers the level's cash three ways:
// as it is (GetCoins), times the zone under a swinging pointer (StopPointer), or times the zone
// after a rewarded ad (WatchVideo(true)). Whatever is taken goes into the wallet at the press,
// coin icons fly to the wallet's icon, and 2 s later the unlock panel takes over.
//
//   screen->UpdateCoins();   // after showing it: the offer is the level's cash (never below 0)
//   screen->StopPointer();   // pays multiplyVal x currentCoins at once
//
// The pointer's swing is content: an animator on `_pointer` moves `_imgPos` and reports each
// zone it enters through WinPointerCurved::Muptiplier.
#include <string>
#include <vector>

#include "platform/game_object.h"
#include "platform/math.h"

namespace fl {

class Image;
class Text;
class RectTransform;

class WinMultiplier : public Behaviour {
public:
    Ref<Image> _pointer;
    Ref<RectTransform> _imgPos;
    Color textColor = Color::white();
    int watchAdsCoins = 0;
    bool m_stop = false;
    bool once = false;
    int currentCoins = 133;
    Ref<Text> currentCoinsText, multiplyCoinsText;
    std::vector<Ref<GameObject>> cashParticles;
    Ref<GameObject> cash;
    Ref<GameObject> AdsManager;
    std::string buttonName = "unlock";
    int multiplyVal = 2;
    Ref<GameObject> cashPref;

    void Start() override;
    void OnEnable() override;
    void Update() override;

    // The offer is the level's cash; a level that lost more than it gained offers 0.
    void UpdateCoins();
    void GetCoins();
    void StopPointer();
    void WatchVideo(bool val);
    void GetRewardedCoins();
    // The multiplier of the zone under the pointer: k = |x - 450| / 130 cut toward zero.
    int CalculateMultiplier() const;
    static int MultiplierForAnchoredX(float x);
    void ShowUnlockPanel();
    void ShowInterAd();
    void Refresh();

    Routine GetCoinsAnimation();
    Routine RewardedCoinsWatchVideo(int a);

    // multiplyVal x currentCoins, held at the 32-bit limit.
    int OfferedAmount() const;
    // What the last payment of this screen paid (0 before one), for the dump and tests.
    int lastPaid() const { return lastPaid_; }

private:
    void FindSceneObjects();
    // Pays `amount` into the wallet now; with `counterWaits` the counter keeps the old balance
    // until the coin flight lands.
    void Pay(int amount, bool counterWaits);
    // Waits 0.5 s, flies `count` copies of the wallet's icon from `from`, then shows the balance.
    Routine CoinFlight(int count, Vec3 from, Ref<GameObject> parent);
    void ClearFlight();
    bool looked_ = false;
    int lastPaid_ = 0;
};

// On the pointer: its swing animation calls Muptiplier as it enters each zone.
class WinPointerCurved : public Behaviour {
public:
    Ref<WinMultiplier> _Pannel;
    // Listens for the swing's "Muptiplier" events on the animator of its object.
    void Awake() override;
    void Muptiplier(int a);
    // The colour the multiplied amount takes for a zone's multiplier.
    static Color ZoneColor(int multiplier);
};

}  // namespace fl
