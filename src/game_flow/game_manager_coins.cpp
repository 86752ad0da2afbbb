// The wallet, the cash text format, the pre-level boosts and the head's speed.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "game_flow/game_links.h"
#include "game_flow/game_manager.h"
#include "game_flow/haptic_feedback.h"
#include "movement/player_movement.h"
#include "movement/snake_controller.h"
#include "platform/log.h"
#include "platform/render_components.h"
#include "platform/ui.h"
#include "services/analytics_events.h"
#include "startup/game_constants.h"
#include "startup/saved_keys.h"

namespace fl {

namespace {
Text* LabelOnChild(const Ref<GameObject>& g, int index) {
    if (!g) return nullptr;
    Transform* c = g->transform().GetChild(index);
    return c ? c->gameObject().GetComponent<Text>() : nullptr;
}
}  // namespace

int GameManager::BalanceAfter(int x) const {
    // Worked out in 64 bits: a big win on a full wallet stops at the 32-bit limit instead of
    // wrapping into a debt.
    std::int64_t saved = ReadSaved(keys::Coins, 100);
    if (saved < 0) {
        // Only an edited or damaged store holds a debt; the wallet starts again from nothing.
        Log::Errorf("saved \"Coins\" is {}, below 0: the wallet counts it as 0", saved);
        saved = 0;
    }
    std::int64_t balance = saved + x;
    if (balance < 0) {
        // Every caller checks the price against the balance first, so this is a bug there.
        Log::Errorf("UpdateCoins: paying {} from a wallet of {}; the wallet stops at 0", -static_cast<std::int64_t>(x),
                    saved);
        assert(false && "UpdateCoins: a payment above the balance; check affordability before paying");
        balance = 0;
    }
    balance = std::min<std::int64_t>(balance, std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(balance);
}

void GameManager::ShowBalance(int balance) {
    if (Text* label = LabelOnChild(ui_coin, 1)) label->text = ScoreShow(balance);
}

void GameManager::UpdateCoins(int x) {
    const int stored = BalanceAfter(x);
    ShowBalance(stored);
    WriteSaved(keys::Coins, stored);
}

std::string GameManager::ScoreShow(int p_coins) {
    static const char* const kSuffix[] = {"", "k", "M", "B", "T"};
    double v = static_cast<double>(static_cast<float>(p_coins));
    int i = 0;
    if (p_coins >= 999) {
        // 999 already counts as a thousand, and the scaling cuts rather than rounds.
        do {
            i += 1;
            v = std::floor(v / 100.0) / 10.0;
            // Four scalings at most, so the index stays on the table's last suffix ("T"); a 32-bit
            // amount needs three, so the bound never changes what is shown.
        } while (i < 4 && v >= 999.0);
    }
    const std::string number = v == std::floor(v) ? fmt::format("{}", static_cast<long long>(v)) : fmt::format("{:.1f}", v);
    return number + kSuffix[i];
}

namespace {
constexpr int kBoostStartPrice = 40;

// A price below the first one is an edited store (a negative one would pay the player).
int ReadBoostPrice(IntKey key) {
    const int saved = ReadSaved(key, kBoostStartPrice);
    if (saved >= kBoostStartPrice) return saved;
    Log::Errorf("saved \"{}\" is {}, below the first price {}: the boost asks {}", key.name, saved, kBoostStartPrice,
                kBoostStartPrice);
    return kBoostStartPrice;
}

// Whether a boost is sold for coins: only its first price, and only while the wallet holds it.
bool SoldForCoins(int price, int coins) { return !(coins < price || price >= 60); }
}  // namespace

void GameManager::UpdateBoostButtonUI() {
    scorePrice = ReadBoostPrice(keys::ScorePrice);
    speedPrice = ReadBoostPrice(keys::SpeedPrice);
    shieldPrice = ReadBoostPrice(keys::ShieldPrice);
    struct Boost {
        int price;
        bool* withCash;
        Ref<GameObject>* tag;
        Ref<Text>* label;
        Ref<GameObject>* adMarker;
    };
    const Boost boosts[] = {
        {scorePrice, &UpdateScoreWithCash, &PriceScore, &priceScoreText, &scoreAdButton},
        {speedPrice, &UpdateSpeedWithCash, &PriceSpeed, &priceSpeedText, &speedAdButton},
        {shieldPrice, &UpdateShieldWithCash, &PriceShield, &priceShieldText, &shieldAdButton},
    };
    for (const Boost& b : boosts) {
        const int coins = ReadSaved(keys::Coins, 100);
        const bool cash = SoldForCoins(b.price, coins);
        *b.withCash = cash;
        if (cash)
            if (Text* t = b.label->get()) t->text = ScoreShow(b.price);
        if (*b.tag) (*b.tag)->SetActive(cash);
        if (*b.adMarker) (*b.adMarker)->SetActive(!cash);
    }
}

void GameManager::BuyBoost(Boost boost) {
    struct Row {
        const char* name;
        bool withCash;
        int price;
        IntKey key;
        void (GameManager::*effect)();
        const std::function<void()>* reward;
    };
    const Row r = boost == Boost::Speed   ? Row{"speed", UpdateSpeedWithCash, speedPrice, keys::SpeedPrice,
                                                &GameManager::IncreaseSpeed, &speedReward_}
                  : boost == Boost::Score ? Row{"score", UpdateScoreWithCash, scorePrice, keys::ScorePrice,
                                                &GameManager::IncreaseScore, &scoreReward_}
                                          : Row{"shield", UpdateShieldWithCash, shieldPrice, keys::ShieldPrice,
                                                &GameManager::IncreaseShield, &shieldReward_};
    if (r.withCash) {
        // The button was set when the prices were last loaded; the wallet or the saved price may
        // have changed since (a store unlock, an edited store), so both are checked again.
        const int price = ReadBoostPrice(r.key);
        const int coins = std::max(0, ReadSaved(keys::Coins, 100));
        if (!SoldForCoins(price, coins)) {
            Log::Infof("Boost {}: {} coins and the price {}: not sold for coins; the button now offers an ad", r.name,
                       coins, price);
            UpdateBoostButtonUI();
            return;
        }
        UpdateCoins(-price);
        WriteSaved(r.key, price * 2);
        (this->*r.effect)();
        return;
    }
    if (!ShowRewardedAds(*r.reward)) Log::Infof("Boost {}: no rewarded ad could be shown; nothing happens", r.name);
}

void GameManager::UpdateSpeed() { BuyBoost(Boost::Speed); }
void GameManager::UpdateScore() { BuyBoost(Boost::Score); }
void GameManager::UpdateShield() { BuyBoost(Boost::Shield); }

void GameManager::GetMagnetReward() {
    if (ReadSaved(keys::Coin, 100) > 60 && ReadSaved(keys::FirstMagnet, 1) == 1) {
        GetMagnet();
        WriteSaved(keys::FirstMagnet, 0);
        return;
    }
    GameConstants::revive = false;
    if (!ShowRewardedAds(magnetReward_)) Log::Info("Boost magnet: no rewarded ad could be shown; nothing happens");
}

namespace {
void BoostFeedback(const GameManager& gm) {
    links::PlayClip(gm.s_stackAdd);
    HapticFeedback::Pulse(HapticKind::MediumImpact);
}
void PlayParticle(const Ref<ParticleSystem>& p) {
    if (ParticleSystem* ps = p.get()) ps->Play();
}
}  // namespace

void GameManager::IncreaseSpeed() {
    BoostFeedback(*this);
    AnalyticsEvents::UnlockSpeed();
    PlayParticle(speedParticle);
    if (fl::PlayerMovement* pm = PlayerMovement.get()) {
        if (pm->playerSpeed <= 25.0f)
            SetPlayerSpeed(pm->playerSpeed + 0.5f);
        else
            Log::Infof("Boost speed: the head already runs at {}, above 25; no gain", pm->playerSpeed);
    }
    UpdateBoostButtonUI();
}

void GameManager::IncreaseScore() {
    BoostFeedback(*this);
    AnalyticsEvents::UnlockScore();
    PlayParticle(scoreParticle);
    GameConstants::scoreToAdd += 1;
    UpdateBoostButtonUI();
}

void GameManager::IncreaseShield() {
    BoostFeedback(*this);
    PlayParticle(shieldParticle);
    GameConstants::shieldTime += 3.0f;
    GetShield();
    UpdateBoostButtonUI();
}

void GameManager::GetShield() {
    GameConstants::shieldRecieved = true;
    if (SnakeController* snake = PlayerController.get()) snake->ShowShieldImage();
    AnalyticsEvents::UnlockShield();
}

void GameManager::GetMagnet() {
    BoostFeedback(*this);
    GameConstants::magnetRecieved = true;
    if (ui_magnetButton) ui_magnetButton->SetActive(false);
    if (SnakeController* snake = PlayerController.get()) snake->ShowMagnetImage();
    AnalyticsEvents::UnlockMagnet();
}

void GameManager::SetPlayerSpeed(float m_Speed) {
    if (fl::PlayerMovement* pm = PlayerMovement.get()) {
        pm->playerSpeed = m_Speed;
        pm->bodySpeed = m_Speed;
    }
}

void GameManager::LevelFinishReward() {
    if (!Levels) return;
    Transform* level = Levels->transform().GetChild(m_levelActive);
    Transform* c0 = level ? level->GetChild(0) : nullptr;
    Transform* c00 = c0 ? c0->GetChild(0) : nullptr;
    if (c00) c00->gameObject().SetActive(true);
}

}  // namespace fl
