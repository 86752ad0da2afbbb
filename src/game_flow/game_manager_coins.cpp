// The wallet, the cash text format and the head's speed.
#include <cmath>

#include <fmt/format.h>

#include "game_flow/game_manager.h"
#include "movement/player_movement.h"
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

void GameManager::UpdateCoins(int x) {
    const int balance = AddClamped(ReadSaved(keys::Coins, 100), x);
    if (Text* label = LabelOnChild(ui_coin, 1)) label->text = ScoreShow(balance);
    WriteSaved(keys::Coins, balance);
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
