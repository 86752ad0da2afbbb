/*
 * Thin forwarding functions between the game manager and the sound, boot and ad services. Each
 * looks up its target at the moment of the call and quietly does nothing when that object is
 * absent, so callers need no checks of their own. Ad calls go through gm.MaxAds, which BindMaxAds
 * has to fill first from gm.AdsManager.
 */
#include "game_flow/game_links.h"

#include "game_flow/game_manager.h"
#include "game_flow/sound_manager.h"
#include "platform/ads.h"
#include "platform/services.h"
#include "services/max_ads_manager.h"
#include "startup/data.h"

namespace fl::links {

void PlayClip(const ClipRef& clip) {
    if (SoundManager* sm = SoundManager::Instance.get()) sm->Play(clip);
}
void PlayMusic(const ClipRef& clip) {
    if (SoundManager* sm = SoundManager::Instance.get()) sm->PlayMusic(clip);
}
void StopMusic() {
    if (SoundManager* sm = SoundManager::Instance.get()) sm->StopMusic();
}

GameObject* BootAdsManager() {
    if (!Data::HasInstance()) return nullptr;
    return Data::Instance()->AdsManager.get();
}

void BindMaxAds(GameManager& gm) {
    // Without an ads object the link is cleared, not left as it was, and the ad calls below then
    // become no-ops.
    gm.MaxAds = gm.AdsManager ? gm.AdsManager->GetComponent<MaxAdsManager>() : nullptr;
}

void StartLoadingSDKS() {
    if (Data::HasInstance()) Data::Instance()->StartLoadingSDKS();
}

bool AdSdkInitialized() { return Services::Ads().IsInitialized(); }
void ShowInterstitial(GameManager& gm) {
    if (MaxAdsManager* ads = gm.MaxAds.get()) ads->ShowInterstitial();
}
bool ShowRewarded(GameManager& gm, std::function<void()> reward) {
    MaxAdsManager* ads = gm.MaxAds.get();
    // With no ad manager the result is false and the reward callback is dropped without being run.
    return ads && ads->ShowRewardedAd(std::move(reward));
}
void ShowMrec(GameManager& gm) {
    if (MaxAdsManager* ads = gm.MaxAds.get()) ads->ShowMrec();
}
void HideMrec(GameManager& gm) {
    if (MaxAdsManager* ads = gm.MaxAds.get()) ads->HideMrec();
}
void ShowBanner(GameManager& gm) {
    if (MaxAdsManager* ads = gm.MaxAds.get()) ads->ShowBanner();
}
void HideBanner(GameManager& gm) {
    if (MaxAdsManager* ads = gm.MaxAds.get()) ads->HideBanner();
}

RewardedLoadSubscription SubscribeRewardedLoads(std::function<void()> loaded, std::function<void()> failed) {
    // Braced initialisers run left to right, so the ids land in the struct's order: loaded, then
    // failed. Each id is valid only for its own event.
    return {MaxAdsManager::OnAdsLoaded.Add(std::move(loaded)), MaxAdsManager::OnAdsLoadedFailed.Add(std::move(failed))};
}

void UnsubscribeRewardedLoads(const RewardedLoadSubscription& subscription) {
    MaxAdsManager::OnAdsLoaded.Remove(subscription.loaded);
    MaxAdsManager::OnAdsLoadedFailed.Remove(subscription.failed);
}

}  // namespace fl::links
