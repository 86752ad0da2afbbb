// The wallet, the cash text format and the head's speed.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "game_flow/game_manager.h"
#include "movement/player_movement.h"
#include "platform/log.h"
#include "platform/ui.h"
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

void GameManager::UpdateBoostButtonUI() {
    scorePrice = ReadSaved(keys::ScorePrice, 40);
    speedPrice = ReadSaved(keys::SpeedPrice, 40);
    shieldPrice = ReadSaved(keys::ShieldPrice, 40);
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
        const bool cash = !(coins < b.price || b.price >= 60);
        *b.withCash = cash;
        if (cash)
            if (Text* t = b.label->get()) t->text = ScoreShow(b.price);
        if (*b.tag) (*b.tag)->SetActive(cash);
        if (*b.adMarker) (*b.adMarker)->SetActive(!cash);
    }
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
