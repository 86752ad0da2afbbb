#pragma once
// `frostaloo sim --autoplay --soak`: the bot plays thousands of levels in one process, and the run
// proves that nothing the game holds grows. The bot's play is varied from the seed (some levels
// thrown on purpose, some revives declined, ad loads and shows failing), so fails, revives, both
// endings, bonus levels and scene reloads all come round again and again.
//
// At every level's start screen it reads what the engine holds (SoakCounts), by active scene; every
// `reportEvery` levels won it prints one report: resident memory, the most of each count seen at a
// start screen since the last report, per scene, and the wall time. At the end `JudgeSoak` fails
// the run when resident memory after the first report (the warm-up) grew by more than 10 %, when
// a count kept rising from report to report, or when the run missed something it should cover.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/autoplay.h"

namespace fl {
class World;
}

namespace fl::app {

// What the engine holds at one moment.
struct SoakCounts {
    size_t objects = 0;  // game objects in the world
    size_t handles = 0;  // object-table slots naming a live object or component
    size_t handleSlots = 0;  // slots the table has grown to
    size_t behaviours = 0;  // behaviours the frame loop knows of
    size_t routines = 0;  // timed routines running
    size_t routineSlots = 0;  // routine records held, finished ones not yet compacted included
    size_t tweens = 0;
    size_t animators = 0;
    size_t colliders = 0;
    size_t pooled = 0;  // the object pool's list (copies alive or not)
};
SoakCounts ReadSoakCounts(const World& world);
// The figures by name, in report order.
std::vector<std::pair<const char*, size_t>> CountFields(const SoakCounts& c);

// Resident memory of this process in KiB (/proc/self/statm), 0 where it cannot be read.
long ReadRssKb();
// What the C heap has handed out and not had back, in KiB (glibc's mallinfo2; 0 elsewhere): with
// resident memory it tells a leak from memory the allocator keeps for reuse.
long ReadHeapInUseKb();

struct SoakReport {
    int levels = 0;  // levels won so far
    int attempts = 0;  // records closed so far (won and lost)
    long rssKb = 0;
    long heapKb = 0;
    double wallSeconds = 0;
    double clock = 0;  // the sim's clock
    // The most of each count seen at a start screen since the previous report, by active scene.
    std::map<int, SoakCounts> perScene;
};

// "soak: 500 levels (512 played), rss 61.2 MiB, 41.3 s wall, 18412 s clock | scene 1: objects
// 2317, handles 9120, ..."
std::string FormatSoakReport(const SoakReport& r);

// One line per figure that grew: resident memory more than `rssGrowth` over the first report,
// or a count that rose from report to report in at least three quarters of the spans after the
// first report (at least three spans), ending above where it started. A count that steps up once
// and stays is a plateau, not growth. Empty: nothing grew.
std::vector<std::string> JudgeSoak(const std::vector<SoakReport>& reports, double rssGrowth = 0.10);

// How the bot plays attempt `attempt` (0-based over the run) and what the ads do meanwhile, drawn
// from the seed alone (never from the game's generator, which the game's own draws must keep).
struct SoakChoice {
    AutoplayPlan plan;
    bool rewardedLoadFails = false;
    int rewardedShow = 0;  // 0 reward, 1 closed early, 2 display fails
    bool interstitialLoadFails = false;
    bool interstitialShowFails = false;
};
SoakChoice ChooseSoakPlay(uint64_t seed, int attempt, int lostInARow);

class Soak {
public:
    // `rssGrowth` is the share resident memory may grow after the first report (0.1: 10 %).
    Soak(World& world, uint64_t seed, int reportEvery, double rssGrowth, std::FILE* out);
    // Puts the process-wide windows (log, haptics) back, for a later run in the same process.
    ~Soak();
    Soak(const Soak&) = delete;
    Soak& operator=(const Soak&) = delete;
    // Takes over the bot's per-level hooks (its plan and its record callback).
    void Attach(Autoplay& bot);
    // The end of the run: the last report when one is due, what the run covered, the verdict.
    // 0 when the bot played every level asked for, nothing grew and everything was covered, else 1.
    int Finish(const Autoplay& bot);

    const std::vector<SoakReport>& reports() const { return reports_; }

    // The run's own records keep this many entries per list in a soak (record_window.h). The
    // slowest lists (an ad format's load requests, the remote fetches) gain about one entry a
    // level, so every list is full well before the warm-up ends and what grows after it is the
    // game's.
    static constexpr size_t kSoakRecordWindow = 200;

private:
    void ShrinkRecordWindows();
    AutoplayPlan OnLevelStart(const AutoplayLevel& level, int lostInARow);
    void OnRecord(const AutoplayLevel& level);
    void Report();

    World& world_;
    const uint64_t seed_;
    const int reportEvery_;
    const double rssGrowth_;
    std::FILE* out_;
    const std::chrono::steady_clock::time_point started_;
    int attempts_ = 0, won_ = 0;
    std::map<int, SoakCounts> window_;
    std::vector<SoakReport> reports_;
    // What the run covered.
    std::set<std::string> levelsWon_;
    int cake_ = 0, face_ = 0, fails_ = 0, revives_ = 0, bonus_ = 0, thrown_ = 0;
    int adFailsSet_ = 0;
    int sceneLoads_ = 0;
    uint64_t lastManager_ = 0;  // the game manager last seen, as its handle: one per gameplay scene
};

}  // namespace fl::app
