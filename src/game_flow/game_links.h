#pragma once
// The few places where the game manager and the head reach services that other parts of the
// game own (sound, the boot controller, the ad manager, analytics). Kept in one file so each
// link is one line to follow.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/audio.h"

namespace fl {

class GameObject;
class GameManager;

namespace links {

// Sound effects and music through the sound manager.
void PlayClip(const ClipRef& clip);
void PlayMusic(const ClipRef& clip);
void StopMusic();

// The boot controller's ad-manager object and its start of the ad SDK.
GameObject* BootAdsManager();
// Sets gm.MaxAds to the ad manager on gm.AdsManager.
void BindMaxAds(GameManager& gm);
void StartLoadingSDKS();

// The ad manager's operations the game manager uses; each does nothing without gm.MaxAds.
bool AdSdkInitialized();
void ShowInterstitial(GameManager& gm);
// True when an ad went up (see MaxAdsManager::ShowRewardedAd).
bool ShowRewarded(GameManager& gm, std::function<void()> reward);
void ShowMrec(GameManager& gm);
void HideMrec(GameManager& gm);
void ShowBanner(GameManager& gm);
void HideBanner(GameManager& gm);

// The ad manager's reports of rewarded loads (it runs them on the main thread). A restart of the
// ad manager drops every subscription; unsubscribing one already dropped does nothing.
struct RewardedLoadSubscription {
    std::uint64_t loaded = 0, failed = 0;
};
RewardedLoadSubscription SubscribeRewardedLoads(std::function<void()> loaded, std::function<void()> failed);
void UnsubscribeRewardedLoads(const RewardedLoadSubscription& subscription);

}  // namespace links
}  // namespace fl
