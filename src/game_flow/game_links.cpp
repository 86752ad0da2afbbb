#include "game_flow/game_links.h"

#include "game_flow/sound_manager.h"
#include "platform/analytics.h"
#include "platform/services.h"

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

bool FirstAnalyticsReady() { return false; }

void LogFirst(const std::string& event, const std::string& parameter, int value) {
    if (FirstAnalyticsReady()) Services::Analytics1().LogEvent(event, AnalyticsParameter(parameter, value));
}
void LogFirst(const std::string& event, const std::string& parameter, const std::string& value) {
    if (FirstAnalyticsReady()) Services::Analytics1().LogEvent(event, AnalyticsParameter(parameter, value));
}
void LogThirdCustom(const std::string& event, const std::string& value) {
    Services::Analytics3().CustomEvent(event, value);
}
void LogThirdProgression(int status, const std::string& environment, const std::string& stage) {
    const ProgressionStatus s = status == 0   ? ProgressionStatus::Started
                                : status == 1 ? ProgressionStatus::Completed
                                              : ProgressionStatus::Failed;
    Services::Analytics3().ProgressionEvent(s, environment, stage);
}

GameObject* BootAdsManager() { return nullptr; }
void BindMaxAds(GameManager&) {}
void StartLoadingSDKS() {}

bool AdSdkInitialized() { return false; }
void ShowInterstitial(GameManager&) {}
void ShowRewarded(GameManager&, std::function<void()>) {}
void ShowMrec(GameManager&) {}
void HideMrec(GameManager&) {}
void ShowBanner(GameManager&) {}
void HideBanner(GameManager&) {}

}  // namespace fl::links
