#include "app/autoplay.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "chain/pickup_movement.h"
#include "chain/side_mover.h"
#include "chain/snake_body.h"
#include "chain/unicorn_script.h"
#include "game_flow/game_manager.h"
#include "level_end/win_multiplier.h"
#include "movement/player_movement.h"
#include "movement/snake_controller.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/pointer_input.h"
#include "platform/time.h"
#include "platform/touch_translate.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "startup/game_constants.h"
#include "startup/saved_keys.h"

namespace fl::app {
namespace {

// Seconds a player looks at a fresh start screen before the first drag; the bonus offer comes
// up in its first frame, so it is on screen by then.
constexpr double kStartPause = 0.5;
// Longest the win screen waits for the pointer to swing into its best zone (a swing takes 2.2 s).
constexpr double kPointerPatience = 3.0;
// A level number lost this many times in a row is one the bot cannot win: it stops there.
constexpr int kMaxAttempts = 3;
// No phase of a level lasts this long on the sim's clock when the game works: a run is a few
// hundred units at 20 a second plus an ad card or two, each panel a few seconds.
constexpr double kPhaseLimit = 180.0;
// Seconds before a click that found its control covered is tried again.
constexpr double kCoveredRetry = 0.5;
// Game seconds a bonus offer or claim panel may stay up after its ad button was pressed before the
// ad counts as failed.
constexpr double kAdAnswer = 2.0;
// Sideways errors below this are not worth a drag.
constexpr float kDeadband = 0.05f;

bool Shown(const Ref<GameObject>& g) { return g && g->activeInHierarchy(); }

uint64_t Key(ObjectId id) { return (static_cast<uint64_t>(id.generation) << 32) | id.index; }

std::vector<ObjectId> LiveChain(const SnakeController& snake) {
    std::vector<ObjectId> out;
    for (const Ref<GameObject>& d : snake.BodyParts)
        if (GameObject* g = d.get()) out.push_back(g->instanceId());
    return out;
}

// The tags the bot reads, in the order it reads them; the loose donuts come first.
struct TagKind {
    const char* tag;
    ThingKind kind;
};
constexpr TagKind kTags[kTaggedKinds] = {{"Coin", ThingKind::Donut},      {"Cash", ThingKind::Cash},
                                         {"Magnet", ThingKind::Magnet},   {"Unicorn_Button", ThingKind::Unicorn},
                                         {"Obstacle", ThingKind::Hazard}, {"Drop", ThingKind::Hazard},
                                         {"Thief", ThingKind::Hazard},    {"Shop", ThingKind::Hazard},
                                         {"Sell", ThingKind::Seller}};
constexpr int kCoinTag = 0, kThiefTag = 6;

// What stands on the track, as boxes on the floor. A swinging donut covers its whole swing and a
// moving block its whole sweep: that is what a player sees of them over the seconds the chain
// takes to pass.
template <class Parts>
void ReadThings(const std::vector<Parts>& things, std::vector<TrackThing>& out) {
    for (const Parts& p : things) {
        const BoxCollider* box = p.box && p.box->enabled() ? p.box : nullptr;
        if (!box) continue;
        const TagKind& tk = kTags[p.kind];
        if (tk.kind == ThingKind::Donut && p.body && p.body->is_attached) continue;
        if (tk.kind == ThingKind::Unicorn && p.unicorn && p.unicorn->fired) continue;
        const Bounds b = box->bounds();
        TrackThing t{tk.kind, b.min().x, b.max().x, b.min().z, b.max().z};
        if (const PickupMovement* swing = p.swing; swing && swing->m_stop) {
            const float half = b.extents.x;
            t.x0 = std::min(swing->posX, swing->posX + swing->l) - half;
            t.x1 = std::max(swing->posX, swing->posX + swing->l) + half;
        }
        if (p.parent && p.mover) {
            const float half = b.extents.x;
            const float mid = p.parent->position().x;
            const float r = std::max(p.mover->range, 0.0f);
            t.x0 = std::min(t.x0, mid - r - half);
            t.x1 = std::max(t.x1, mid + r + half);
        }
        out.push_back(t);
    }
}

}  // namespace

std::string FormatLevelLine(const AutoplayLevel& l) {
    const std::string where = l.bonus ? fmt::format("{}, bonus", l.name) : fmt::format("{}, index {}", l.name, l.index);
    std::string line = fmt::format("level {} ({}): {}, joined {}, lost {}", l.level, where, l.ending, l.joined, l.lost);
    if (l.chainAtFinish >= 0)
        line += fmt::format(", chain {}, cash {} at the finish", l.chainAtFinish, l.cashAtFinish);
    line += fmt::format(", coins paid {}", l.coinsPaid);
    if (l.revives > 0) line += fmt::format(", revived {}", l.revives);
    line += fmt::format(", {:.2f} s", l.seconds);
    return line;
}

Autoplay::Autoplay(World& world, int levelsToPlay) : world_(world), levelsToPlay_(std::max(levelsToPlay, 0)) {}

void Autoplay::Tick() {
    if (finished()) return;
    taggedFresh_ = false;
    GameManager* gm = GameManager::inst.get();
    SnakeController* snake = gm ? gm->PlayerController.get() : nullptr;
    if (!gm || !snake) {
        // Between scenes (a reload after level 10, a bonus level or a lost level): nothing to do
        // but wait, within reason.
        Watchdog("between scenes");
        return;
    }
    const bool fail = Shown(gm->ui_levelFail);
    const bool win = Shown(gm->ui_winMultiplier), unlock = Shown(gm->ui_unlockShape), claim = Shown(gm->ui_claimDonut);
    const bool offer = Shown(gm->ui_BonusPlayUI);
    // A fresh scene's game manager has no level before its first frame prepares one.
    const bool startScreen = Shown(gm->activeLevel) && !GameConstants::IsPlayerMoving && Shown(gm->ui_swipe) && !fail && !win && !unlock &&
                             !claim && !offer && !snake->finishlineCrossed && snake->runningSequence.empty();
    // A panel pressed during an earlier showing may be pressed again now.
    std::erase_if(pressed_, [&](const std::string& p) {
        return (p == "win" && !win) || (p == "unlock" && !unlock) || (p == "claim" && !claim) ||
               (p == "offer" && !offer) || (p == "fail" && !fail);
    });
    if (!offer) offerAdFailed_ = false;
    if (!claim) claimAdFailed_ = false;
    if (!fail) failAdFailed_ = false;
    const double now = Time::timeAsDouble();
    auto adAnswered = [&](const char* panel, double pressedAt, bool& failed) {
        auto it = std::find(pressed_.begin(), pressed_.end(), panel);
        if (it == pressed_.end() || failed || now - pressedAt < kAdAnswer) return;
        failed = true;
        pressed_.erase(it);
    };
    if (offer) adAnswered("offer", offerPressedAt_, offerAdFailed_);
    if (claim) adAnswered("claim", claimPressedAt_, claimAdFailed_);
    if (fail) adAnswered("fail", failPressedAt_, failAdFailed_);

    switch (phase_) {
        case Phase::Idle:
            if (offer) {
                HandleRewards(*gm);
                Watchdog("on the bonus offer");
            } else if (startScreen) {
                OpenRecord(*gm);
            } else {
                Watchdog("waiting for a start screen");
            }
            break;
        case Phase::StartScreen:
            if (offer) {
                // Taking or leaving the offer prepares a level afresh: this one starts over.
                open_ = false;
                phase_ = Phase::Idle;
                HandleRewards(*gm);
            } else if (GameConstants::IsPlayerMoving) {
                phase_ = Phase::Running;
                phaseSince_ = world_.clock();
            } else if (startScreen && Time::timeAsDouble() - readySince_ >= kStartPause &&
                       !world_.pointer().dragInProgress()) {
                Steer(*gm, *snake);
                // The first drag starts the run; one that asks for no move still has to move the
                // head off its start.
                if (!world_.pointer().dragInProgress()) Drag(target_ >= snake->transform().position().x ? 0.05f : -0.05f);
            } else {
                Watchdog("on the start screen");
            }
            break;
        case Phase::Running:
            CountChain(*snake);
            if (fail) {
                phase_ = Phase::Failed;
                phaseSince_ = world_.clock();
                failedThisRecord_ = true;
                HandleFail(*gm);
            } else if (snake->finishlineCrossed) {
                cur_.cashAtFinish = SnakeController::m_cash;
                cur_.chainAtFinish = static_cast<int>(chain_.size());
                cur_.ending = snake->cakeEnding ? "cake" : "face";
                phase_ = Phase::Finishing;
                phaseSince_ = world_.clock();
            } else {
                if (GameConstants::IsPlayerMoving) Steer(*gm, *snake);
                Watchdog("running");
            }
            break;
        case Phase::Finishing:
            if (fail) {
                phase_ = Phase::Failed;
                phaseSince_ = world_.clock();
                failedThisRecord_ = true;
            } else if (win) {
                phase_ = Phase::Rewards;
                phaseSince_ = world_.clock();
                HandleRewards(*gm);
            } else {
                Watchdog("in the ending");
            }
            break;
        case Phase::Rewards:
            if (win || unlock || claim) {
                HandleRewards(*gm);
                Watchdog("on the reward screens");
            } else {
                ++won_;
                CloseRecord(cur_.ending);
            }
            break;
        case Phase::Failed:
            if (fail) {
                HandleFail(*gm);
                Watchdog("on the fail screen");
            } else if (GameConstants::IsPlayerMoving) {
                // Revived: the run goes on.
                ++cur_.revives;
                chain_ = LiveChain(*snake);
                xCount_ = snake->xCount;
                phase_ = Phase::Running;
                phaseSince_ = world_.clock();
            } else {
                Watchdog("after the fail screen");
            }
            break;
    }
}

void Autoplay::OpenRecord(GameManager& gm) {
    cur_ = AutoplayLevel{};
    cur_.level = gm.m_currentLevel;
    cur_.index = gm.m_levelActive;
    cur_.bonus = gm.isBonusLevel;
    cur_.name = gm.activeLevel ? gm.activeLevel->name : std::string();
    coinsAtStart_ = ReadSaved(keys::Coins, 100);
    open_ = true;
    openedAt_ = phaseSince_ = world_.clock();
    readySince_ = Time::timeAsDouble();
    target_ = 0.0f;
    chain_.clear();
    loose_.clear();
    xCount_ = 1;
    failedThisRecord_ = false;
    plan_ = planLevel ? planLevel(cur_, attemptsLevel_ == cur_.level ? attempts_ : 0) : AutoplayPlan{};
    phase_ = Phase::StartScreen;
}

bool Autoplay::SteerToThief(SnakeController& snake) {
    const Vec3 head = snake.transform().position();
    const GameObject* best = nullptr;
    float bestZ = 0;
    for (GameObject* g : Tagged()[kThiefTag]) {
        const float z = g->transform().position().z;
        if (z > head.z && (!best || z < bestZ)) best = g, bestZ = z;
    }
    if (!best) return false;
    target_ = best->transform().position().x;
    float pending = 0;
    if (const TouchTranslate* drag = snake.GetComponent<TouchTranslate>()) pending = drag->remaining();
    const float error = target_ - (head.x + pending);
    if (std::abs(error) > kDeadband) Drag(error);
    return true;
}

void Autoplay::CloseRecord(const std::string& ending) {
    phase_ = Phase::Idle;
    phaseSince_ = world_.clock();
    if (!open_) return;
    open_ = false;
    cur_.ending = ending;
    cur_.coinsPaid = ReadSaved(keys::Coins, 100) - coinsAtStart_;
    cur_.seconds = world_.clock() - openedAt_;
    records_.push_back(cur_);
    recordsWindow_.Trim(records_);
    if (onRecord) onRecord(records_.back());
}

void Autoplay::CountChain(SnakeController& snake) {
    std::vector<ObjectId> now = LiveChain(snake);
    int joined = 0;
    for (const ObjectId& id : now)
        if (std::find(chain_.begin(), chain_.end(), id) == chain_.end() &&
            std::binary_search(loose_.begin(), loose_.end(), Key(id)))
            ++joined;
    // The finish's stations count their hand-overs in the head's xCount (the front donuts reach
    // them while the head is still short of the finish line).
    const int delivered = std::max(0, snake.xCount - xCount_);
    xCount_ = snake.xCount;
    // What else left the chain without being a swap (a shape gate swaps a donut for its copy,
    // which keeps the count) was lost: cut off, stolen or swallowed.
    const int lost = static_cast<int>(chain_.size()) + joined - delivered - static_cast<int>(now.size());
    cur_.joined += joined;
    if (lost > 0) cur_.lost += lost;
    chain_ = std::move(now);
    // A sorted list, refilled in place: a hash set rebuilt every frame was a node allocated and
    // freed per loose donut per frame.
    loose_.clear();
    for (GameObject* g : Tagged()[kCoinTag]) loose_.push_back(Key(g->instanceId()));
    std::sort(loose_.begin(), loose_.end());
}

// One search for every tag the bot reads, through the shown part of the tree only: the scene
// keeps the levels it has shown, all but one hidden, and a walk of all its objects per tag was
// most of a sim run's time. Most frames make, destroy, re-tag, move and show nothing, and then
// the last search's lists still hold, so the walk is only made after such a change.
const std::array<std::vector<GameObject*>, kTaggedKinds>& Autoplay::Tagged() {
    if (taggedFresh_) return tagged_;
    taggedFresh_ = true;
    if (taggedVersion_ == World::structureVersion()) return tagged_;
    taggedVersion_ = World::structureVersion();
    static const auto kNames = [] {
        std::array<std::string_view, kTaggedKinds> names;
        for (int k = 0; k < kTaggedKinds; ++k) names[k] = kTags[k].tag;
        return names;
    }();
    world_.FindGameObjectsWithTags(kNames, tagged_);
    thingParts_.clear();
    for (int k = 0; k < kTaggedKinds; ++k)
        for (GameObject* g : tagged_[k]) {
            const Transform* parent = g->transform().parent();
            thingParts_.push_back({k, g->GetComponent<BoxCollider>(), g->GetComponent<SnakeBody>(),
                                   g->GetComponent<UnicornScript>(), g->GetComponent<PickupMovement>(), parent,
                                   parent ? parent->gameObject().GetComponent<SideMover>() : nullptr});
        }
    return tagged_;
}

void Autoplay::Steer(GameManager& gm, SnakeController& snake) {
    if (world_.pointer().dragInProgress()) return;
    if (plan_.lose && !failedThisRecord_ && !snake.cakeEnding && SteerToThief(snake)) return;
    SteerView view;
    const Vec3 head = snake.transform().position();
    view.headX = head.x;
    view.headZ = head.z;
    if (const TouchTranslate* drag = snake.GetComponent<TouchTranslate>()) view.pendingX = drag->remaining();
    if (const PlayerMovement* pm = gm.PlayerMovement.get()) {
        view.xLimit = pm->xLimit;
        view.speed = pm->playerSpeed;
    }
    for (const Ref<GameObject>& d : snake.BodyParts)
        if (GameObject* g = d.get()) {
            ++view.chainCount;
            view.chainFront = std::max(view.chainFront, g->transform().position().z - head.z);
        }
    view.things = std::move(things_);  // its room kept from frame to frame
    view.things.clear();
    Tagged();
    ReadThings(thingParts_, view.things);
    target_ = ChooseLane(view, target_).x;
    things_ = std::move(view.things);
    const float error = target_ - (view.headX + view.pendingX);
    if (std::abs(error) > kDeadband) Drag(error);
}

void Autoplay::Drag(float units) {
    const TouchTranslate* drag = nullptr;
    if (GameManager* gm = GameManager::inst.get())
        if (SnakeController* s = gm->PlayerController.get()) drag = s->GetComponent<TouchTranslate>();
    std::optional<float> px = drag ? drag->ScreenDistanceFor(units) : std::nullopt;
    if (!px) return;
    // Press where the whole stroke stays on the screen, in the lower third, as a thumb would.
    const float w = static_cast<float>(Screen::width());
    const Vec2 from(std::clamp(w * 0.5f - *px * 0.5f, 0.0f, w), static_cast<float>(Screen::height()) * 5.0f / 6.0f);
    std::string error;
    // One frame per stroke: the next frame releases it, and the head eases the rest of the way.
    if (!StartScriptedDrag(world_, units, 1.0f / 60.0f, from, &error) &&
        !StartScriptedDrag(world_, units, 1.0f / 60.0f, std::nullopt, &error))
        Stuck("cannot drag: " + error);
}

bool Autoplay::Pressable(const GameObject* panel, const char* child) const {
    if (!panel) return false;
    GameObject* g = UiDriver::Find(world_, UiDriver::PathOf(*panel) + "/" + child);
    if (!g || !g->activeInHierarchy()) return false;
    const Button* b = g->GetComponent<Button>();
    return b && b->IsInteractable();
}

bool Autoplay::Press(const GameObject* panel, const char* child) {
    if (!Pressable(panel, child)) return false;
    const std::string path = UiDriver::PathOf(*panel) + "/" + child;
    // Something lies over the control (an ad card that is about to open, a banner): a player
    // waits and tries again, not every frame.
    if (path == covered_ && world_.clock() - coveredAt_ < kCoveredRetry) return false;
    UiClickResult r = UiDriver::Click(world_, path);
    if (r == UiClickResult::Covered) {
        covered_ = path;
        coveredAt_ = world_.clock();
        return false;
    }
    if (r != UiClickResult::Clicked) {
        Stuck(fmt::format("click \"{}\": {}", path, ToString(r)));
        return false;
    }
    return true;
}

void Autoplay::HandleRewards(GameManager& gm) {
    auto once = [&](const char* panel) { return std::find(pressed_.begin(), pressed_.end(), panel) == pressed_.end(); };
    auto mark = [&](const char* panel) { pressed_.emplace_back(panel); };
    if (Shown(gm.ui_BonusPlayUI) && once("offer")) {
        // An offer an ad can pay for is taken: a bonus level is a level like any other to win.
        if ((!offerAdFailed_ && Press(gm.ui_BonusPlayUI.get(), "WatchAd")) || Press(gm.ui_BonusPlayUI.get(), "Skip")) {
            mark("offer");
            offerPressedAt_ = Time::timeAsDouble();
        }
        return;
    }
    if (Shown(gm.ui_claimDonut) && once("claim")) {
        if ((!claimAdFailed_ && Press(gm.ui_claimDonut.get(), "ClaimButton")) ||
            Press(gm.ui_claimDonut.get(), "SkipButton")) {
            mark("claim");
            claimPressedAt_ = Time::timeAsDouble();
        }
        return;
    }
    if (Shown(gm.ui_unlockShape) && !Shown(gm.ui_claimDonut) && once("unlock")) {
        // The skip button comes up once this level's progress has been shown.
        if (Press(gm.ui_unlockShape.get(), "skipButton")) mark("unlock");
        return;
    }
    if (Shown(gm.ui_winMultiplier) && once("win")) {
        const WinMultiplier* wm = gm.ui_winMultiplier->GetComponent<WinMultiplier>();
        const bool best = wm && wm->multiplyVal == 5 && wm->CalculateMultiplier() == 5;
        if ((best || world_.clock() - phaseSince_ >= kPointerPatience) && Press(gm.ui_winMultiplier.get(), "StopPointer"))
            mark("win");
    }
}

void Autoplay::HandleFail(GameManager& gm) {
    if (std::find(pressed_.begin(), pressed_.end(), "fail") != pressed_.end()) return;
    GameObject* panel = gm.ui_levelFail.get();
    if (plan_.revive && !failAdFailed_ && Press(panel, "revivePanel/reviveBtn/Revive")) {
        pressed_.emplace_back("fail");
        failPressedAt_ = Time::timeAsDouble();
        return;
    }
    if (!Pressable(panel, "gameOverPanel/Restart")) return;
    const int level = cur_.level;
    if (Press(panel, "gameOverPanel/Restart")) {
        pressed_.emplace_back("fail");
        failPressedAt_ = Time::timeAsDouble();
        attempts_ = attemptsLevel_ == level ? attempts_ + 1 : 1;
        attemptsLevel_ = level;
        CloseRecord("fail");
        if (attempts_ >= kMaxAttempts) Stuck(fmt::format("level {} lost {} times in a row", level, attempts_));
    }
}

void Autoplay::Watchdog(const char* where) {
    if (world_.clock() - phaseSince_ <= kPhaseLimit) return;
    std::string why = fmt::format("level {}: {} for {:.0f} s", cur_.level, where, world_.clock() - phaseSince_);
    if (!covered_.empty() && world_.clock() - coveredAt_ < 2.0 * kCoveredRetry)
        why += fmt::format(" (a click on \"{}\" is covered)", covered_);
    Stuck(std::move(why));
}

void Autoplay::Stuck(std::string why) {
    if (stuck_) return;
    stuck_ = true;
    stuckReason_ = std::move(why);
    Log::Error("autoplay: " + stuckReason_);
}

nlohmann::json Autoplay::Summary() const {
    using json = nlohmann::json;
    json levels = json::array();
    for (const AutoplayLevel& l : records_)
        levels.push_back({{"level", l.level},
                          {"index", l.index},
                          {"bonus", l.bonus},
                          {"name", l.name},
                          {"ending", l.ending},
                          {"joined", l.joined},
                          {"lost", l.lost},
                          {"chainAtFinish", l.chainAtFinish},
                          {"cashAtFinish", l.cashAtFinish},
                          {"coinsPaid", l.coinsPaid},
                          {"revives", l.revives},
                          {"seconds", l.seconds}});
    const int lostAttempts = static_cast<int>(records_.size() + recordsWindow_.dropped) - won_;
    json out{{"levelsToPlay", levelsToPlay_},
             {"won", won_},
             {"lost", lostAttempts},
             {"stuck", stuck_ ? json(stuckReason_) : json(nullptr)},
             {"levels", levels}};
    if (recordsWindow_.dropped > 0) out["recordsDropped"] = recordsWindow_.dropped;
    return out;
}

}  // namespace fl::app
