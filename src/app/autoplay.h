#pragma once
// `frostaloo sim --autoplay`: a bot that plays level after level as a player would. Each frame,
// in the input phase where a script's steps fire, it looks at the game as it stands on screen:
//
// - on a level's start screen it waits half a second (the bonus offer comes up then), then makes
//   the first drag;
// - while the run is on it reads what stands on the track (positions, tags and boxes of the
//   shown objects, and how far a moving block or a swinging donut goes) and drags the head
//   towards the lane `ChooseLane` picks, with the same drag steps a script uses;
// - on the win screen it stops the pointer in its best zone; on the unlock panel it skips, or
//   claims a finished item while a rewarded ad can pay for it; it accepts a bonus offer an ad can
//   pay for; on the fail screen it revives when offered, else tries again. Every press is a
//   click through the UI driver, as a script's.
//
// It never reads a random draw ahead: only what is already on the track. One record per level
// played (and per lost attempt) says how it went.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/autoplay_steering.h"
#include "platform/object.h"
#include "platform/record_window.h"

namespace fl {
class World;
class GameObject;
class GameManager;
class SnakeController;
class BoxCollider;
class SnakeBody;
class UnicornScript;
class PickupMovement;
class Transform;
class SideMover;
}  // namespace fl

namespace fl::app {

// How many tags the bot reads what stands on the track by.
inline constexpr int kTaggedKinds = 9;

struct AutoplayLevel {
    int level = 0;        // the level number (saved "Level" as the level started)
    int index = -1;       // the child of Levels it played (m_levelActive)
    bool bonus = false;   // a child of BonusLevels
    std::string name;     // the level object's name
    std::string ending;   // "cake", "face", or "fail" for an attempt lost
    int joined = 0;       // donuts that joined the chain on the way (again after a cut)
    int lost = 0;         // donuts the chain lost on the way (cuts, thieves, stalls)
    int chainAtFinish = -1;  // donuts in the chain as the finish line was crossed
    int cashAtFinish = 0;    // the level's cash then
    int coinsPaid = 0;       // what the wallet gained from the start screen to the next level
    int revives = 0;
    double seconds = 0;   // sim clock from the start screen to leaving the last panel
};

// How the bot plays one attempt at a level. The default is how it always plays: to win, taking
// every revive it is offered. A soak run varies it from its seed (src/app/soak.h).
struct AutoplayPlan {
    // Head for the thieves until the level fails (a face level's thief fails it; elsewhere this
    // plays as usual, since nothing else fails a level), then play on as usual.
    bool lose = false;
    // Press Revive when the fail screen offers it; otherwise wait for its game-over panel.
    bool revive = true;
};

// "level 3 (Level03_StarDrift, index 2): cake, joined 19, lost 3, chain 12, cash 96 at the
// finish, coins paid 480, 24.95 s"
std::string FormatLevelLine(const AutoplayLevel& l);

class Autoplay {
public:
    Autoplay(World& world, int levelsToPlay);

    // Once per frame, in the input phase.
    void Tick();

    // Every level asked for was played, or the bot is stuck.
    bool finished() const { return stuck_ || won_ >= levelsToPlay_; }
    bool stuck() const { return stuck_; }
    const std::string& stuckReason() const { return stuckReason_; }
    const std::vector<AutoplayLevel>& records() const { return records_; }
    // The dump's "autoplay" section.
    nlohmann::json Summary() const;

    // Called as each record closes (won or lost).
    std::function<void(const AutoplayLevel&)> onRecord;
    // Called as each record opens, on the level's start screen, with the number of attempts at
    // this level number already lost in a row; none: the default plan.
    std::function<AutoplayPlan(const AutoplayLevel&, int lostInARow)> planLevel;
    // Keeps a rolling window of this many records for the dump (0, the default: all); what goes
    // is counted in the summary's "recordsDropped".
    void KeepRecords(size_t records) { recordsWindow_.limit = records; }

private:
    enum class Phase { Idle, StartScreen, Running, Finishing, Rewards, Failed };

    void OpenRecord(GameManager& gm);
    void CloseRecord(const std::string& ending);
    void Steer(GameManager& gm, SnakeController& snake);
    // Towards the nearest thief still ahead; false when there is none.
    bool SteerToThief(SnakeController& snake);
    void CountChain(SnakeController& snake);
    void Drag(float units);
    // Clicks `child` of `panel` when it is shown and interactable; false otherwise.
    bool Press(const GameObject* panel, const char* child);
    bool Pressable(const GameObject* panel, const char* child) const;
    void HandleRewards(GameManager& gm);
    void HandleFail(GameManager& gm);
    void Stuck(std::string why);
    void Watchdog(const char* where);
    // The shown objects of each tag the bot reads, walked for once per frame.
    const std::array<std::vector<GameObject*>, kTaggedKinds>& Tagged();

    World& world_;
    const int levelsToPlay_;
    int won_ = 0;
    Phase phase_ = Phase::Idle;
    std::vector<AutoplayLevel> records_;
    AutoplayLevel cur_;
    bool open_ = false;
    double openedAt_ = 0;      // clock
    double phaseSince_ = 0;    // clock
    double readySince_ = 0;    // game time the start screen was first seen
    int coinsAtStart_ = 0;
    int attempts_ = 0;         // lost attempts at the current level number
    int attemptsLevel_ = 0;
    float target_ = 0;
    // The panel pressed during its current showing (by name), so nothing is pressed twice while
    // its answer is on its way; forgotten once the panel is gone.
    std::vector<std::string> pressed_;
    // Game time of the press on the bonus offer and on the claim panel. An ad that closes early or
    // fails to show leaves its panel up: once it has stayed up that long after the press (game
    // time stands still under a card), the bot takes the panel's other way out.
    // The fail screen too: a revive whose ad closes early shows it again, now without the offer.
    double offerPressedAt_ = 0, claimPressedAt_ = 0, failPressedAt_ = 0;
    bool offerAdFailed_ = false, claimAdFailed_ = false, failAdFailed_ = false;
    // What the chain held and what lay loose last frame, to tell joins from losses.
    std::vector<ObjectId> chain_;
    std::vector<uint64_t> loose_;  // sorted keys of the loose donuts seen last frame
    std::vector<TrackThing> things_;  // what Steer read last, kept for its room
    int xCount_ = 1;  // the head's hand-over count last frame
    AutoplayPlan plan_;
    bool failedThisRecord_ = false;
    RecordWindow recordsWindow_{0};
    // The last click that found its control covered, and when.
    std::string covered_;
    double coveredAt_ = -1e9;
    bool stuck_ = false;
    std::string stuckReason_;
    std::array<std::vector<GameObject*>, kTaggedKinds> tagged_;
    bool taggedFresh_ = false;
    uint64_t taggedVersion_ = UINT64_MAX;  // World::structureVersion() when tagged_ was filled
    // The components the track reading looks at on each tagged object, found when tagged_ is
    // filled: which components an object has changes only with the structure count.
    struct ThingParts {
        int kind;  // index in the bot's tag list
        const BoxCollider* box;
        const SnakeBody* body;
        const UnicornScript* unicorn;
        const PickupMovement* swing;
        const Transform* parent;
        const SideMover* mover;
    };
    std::vector<ThingParts> thingParts_;
};

}  // namespace fl::app
