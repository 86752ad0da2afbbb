/*
 * Watches a bot-driven run for growth in memory and engine counts, while a seed varies how the bot
 * plays and how the simulated ads behave. Attach hooks the bot; the plan hook then samples the
 * counts into window_ and draws the attempt's choices, and the record hook tallies the outcome and
 * turns window_ into a stored report at each reportEvery_-th win. Finish judges the stored reports
 * together with the coverage tallies and returns 0 or 1. The free functions do the reading,
 * drawing, formatting and judging and keep no state of their own.
 */
#include "app/soak.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <fmt/format.h>

#include "game_flow/game_manager.h"
#include "level/object_pool.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/haptics.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/sim/sim_ads.h"
#include "platform/sim/sim_analytics.h"
#include "platform/sim/sim_config.h"
#include "platform/sim/sim_remote.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace fl::app {
namespace {

// Under AddressSanitizer freed memory waits in its quarantine (256 MiB) before it is reused, so
// resident memory climbs for the first few hundred MiB whatever the game does, and the C heap's
// figures are the sanitizer's: memory is judged in the normal build only; the counts and the
// leak check at exit are what a sanitizer run shows.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// splitmix64: the soak's own draws, so the game's generator sees exactly the draws it would.
uint64_t Mix(uint64_t x) {
    // Unsigned overflow wraps by definition, so the same seed gives the same draws on every
    // platform.
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// A number in [0, 1) for draw `which` of attempt `attempt`.
double Draw(uint64_t seed, int attempt, int which) {
    // Sixteen numbers are set aside per attempt: attempt 2, draw 3 hashes 35. A `which` of 16 or
    // more would run into the next attempt's draws.
    const uint64_t h = Mix(Mix(seed) ^ Mix(static_cast<uint64_t>(attempt) * 16 + static_cast<uint64_t>(which)));
    // The shift leaves 53 bits, as many as a double holds exactly, so dividing by 2^53 can never
    // round up to 1.
    return static_cast<double>(h >> 11) / static_cast<double>(uint64_t{1} << 53);
}

// Hands over each field by reference in a fixed order, which KeepMost relies on to pair two
// structs by position. A new count has to be added here and in CountFields, or it is not kept or
// not reported.
template <class F>
void ForEachCount(SoakCounts& c, F&& f) {
    f(c.objects), f(c.handles), f(c.handleSlots), f(c.behaviours), f(c.routines), f(c.routineSlots), f(c.tweens),
        f(c.animators), f(c.colliders), f(c.pooled);
}

// Takes the maximum field by field, so the result may mix counts from different moments and need
// not match any single reading.
void KeepMost(SoakCounts& most, const SoakCounts& now) {
    SoakCounts n = now;
    std::vector<size_t> values;
    ForEachCount(n, [&](size_t& v) { values.push_back(v); });
    size_t i = 0;
    ForEachCount(most, [&](size_t& v) { v = std::max(v, values[i++]); });
}

}  // namespace

SoakCounts ReadSoakCounts(const World& world) {
    SoakCounts c;
    c.objects = world.objects().size();
    c.handles = ObjectTable::LiveCount();
    c.handleSlots = ObjectTable::SlotCount();
    c.behaviours = world.behaviourCount();
    c.routines = world.routineCount();
    c.routineSlots = world.routineSlots();
    // A runner, physics world or pool that does not exist leaves its count at 0.
    if (const TweenRunner* t = world.tweensIfMade()) c.tweens = t->count();
    if (const AnimatorRunner* a = world.animatorsIfMade()) c.animators = a->count();
    if (const Physics* p = world.physicsIfMade()) c.colliders = p->colliderCount();
    if (const ObjectPool* pool = ObjectPool::SharedInstance.get()) c.pooled = pool->pooledObjects.size();
    return c;
}

std::vector<std::pair<const char*, size_t>> CountFields(const SoakCounts& c) {
    return {{"objects", c.objects},       {"handles", c.handles},     {"handleSlots", c.handleSlots},
            {"behaviours", c.behaviours}, {"routines", c.routines},   {"routineSlots", c.routineSlots},
            {"tweens", c.tweens},         {"animators", c.animators}, {"colliders", c.colliders},
            {"pooled", c.pooled}};
}

long ReadRssKb() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long size = 0, resident = 0;
    const int n = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    if (n != 2) return 0;
    // statm counts in pages: with 4096-byte pages, 15000 resident pages are 60000 KiB.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long ReadHeapInUseKb() {
#if defined(__GLIBC__)
    const struct mallinfo2 m = mallinfo2();
    // glibc counts large blocks it maps separately in hblkhd, outside uordblks, so both are needed
    // for the total in use.
    return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
#else
    return 0;
#endif
}

std::string FormatSoakReport(const SoakReport& r) {
    std::string line =
        fmt::format("soak: {} levels ({} played), rss {:.1f} MiB, heap {:.1f} MiB, {:.1f} s wall, {:.0f} s clock",
                    r.levels, r.attempts, static_cast<double>(r.rssKb) / 1024.0, static_cast<double>(r.heapKb) / 1024.0,
                    r.wallSeconds, r.clock);
    for (const auto& [scene, counts] : r.perScene) {
        line += fmt::format(" | scene {}:", scene);
        bool first = true;
        for (const auto& [name, value] : CountFields(counts)) {
            line += fmt::format("{} {} {}", first ? "" : ",", name, value);
            first = false;
        }
    }
    return line;
}

std::vector<std::string> JudgeSoak(const std::vector<SoakReport>& reports, double rssGrowth) {
    std::vector<std::string> out;
    // The first report is the baseline, so a run with fewer than two has nothing to compare and
    // yields no problems.
    if (reports.size() < 2) return out;
    const SoakReport& base = reports.front();
    long most = 0;
    int mostAt = 0;
    for (const SoakReport& r : reports)
        if (r.rssKb > most) most = r.rssKb, mostAt = r.levels;
    // Judges the peak rather than the last value, so a spike that fell back still counts. With a
    // base of 100 MiB and a limit of 0.10, only a peak above 110 MiB is reported. A base of 0
    // means the figure could not be read, and it would also be the divisor below.
    if (base.rssKb > 0 && static_cast<double>(most) > static_cast<double>(base.rssKb) * (1.0 + rssGrowth))
        out.push_back(fmt::format(
            "rss grew {:.1f} % after the warm-up: {:.1f} MiB at {} levels, {:.1f} MiB at {} levels (limit {:.0f} %)",
            100.0 * (static_cast<double>(most) / static_cast<double>(base.rssKb) - 1.0),
            static_cast<double>(base.rssKb) / 1024.0, base.levels, static_cast<double>(most) / 1024.0, mostAt,
            100.0 * rssGrowth));
    // Per scene and count: the values of the reports that saw that scene, in order.
    std::map<std::pair<int, std::string>, std::vector<std::pair<int, size_t>>> series;
    for (const SoakReport& r : reports)
        for (const auto& [scene, counts] : r.perScene)
            for (const auto& [name, value] : CountFields(counts)) series[{scene, name}].push_back({r.levels, value});
    for (const auto& [key, values] : series) {
        const size_t spans = values.size() - 1;
        // Four values make the three spans needed. A scene missing from some reports simply has a
        // shorter series, and its spans then bridge the gap.
        if (values.size() < 4) continue;
        size_t rises = 0;
        for (size_t i = 1; i < values.size(); ++i) rises += values[i].second > values[i - 1].second ? 1 : 0;
        // Three quarters in whole numbers: with 4 spans, 3 rises pass (12 >= 12); with 3 spans, 2
        // rises do not (8 < 9), so all three must rise.
        if (rises * 4 >= spans * 3 && values.back().second > values.front().second)
            out.push_back(fmt::format("scene {} {} kept rising: {} at {} levels, {} at {} levels ({} of {} reports up)",
                                      key.first, key.second, values.front().second, values.front().first,
                                      values.back().second, values.back().first, rises, spans));
    }
    return out;
}

SoakChoice ChooseSoakPlay(uint64_t seed, int attempt, int lostInARow) {
    SoakChoice c;
    // A level lost once is played to win next time: the bot gives up after three in a row. Only a
    // face level with a thief can be lost at all, so half the levels are tried that way.
    c.plan.lose = lostInARow == 0 && Draw(seed, attempt, 0) < 0.5;
    c.plan.revive = Draw(seed, attempt, 1) < 0.6;
    c.rewardedLoadFails = Draw(seed, attempt, 2) < 0.2;
    const double show = Draw(seed, attempt, 3);
    // One draw split three ways: 0.5 gives 0, 0.85 gives 1, 0.95 gives 2.
    c.rewardedShow = show < 0.8 ? 0 : show < 0.9 ? 1 : 2;
    c.interstitialLoadFails = Draw(seed, attempt, 4) < 0.2;
    c.interstitialShowFails = Draw(seed, attempt, 5) < 0.1;
    return c;
}

Soak::Soak(World& world, uint64_t seed, int reportEvery, double rssGrowth, std::FILE* out)
    : world_(world),
      seed_(seed),
      reportEvery_(std::max(reportEvery, 1)),
      rssGrowth_(rssGrowth),
      out_(out),
      started_(std::chrono::steady_clock::now()) {}

Soak::~Soak() {
    Log::SetWindow(Log::kWindow);
    Haptics::SetPulseWindow(Haptics::kPulseWindow);
}

void Soak::ShrinkRecordWindows() {
    Log::SetWindow(kSoakRecordWindow);
    Haptics::SetPulseWindow(kSoakRecordWindow);
    // The services below are adjusted only if they exist now, so Attach has to come after they are
    // set up; one created later keeps its own window.
    if (SilentAudio* audio = CurrentSilentAudio()) audio->SetEventWindow(kSoakRecordWindow);
    if (sim::AnalyticsLog* analytics = sim::CurrentAnalytics()) analytics->SetWindow(kSoakRecordWindow);
    if (sim::SimAds* ads = sim::CurrentAds()) ads->SetRecordWindow(kSoakRecordWindow);
    if (sim::SimRemoteConfig* remote = sim::CurrentRemote()) remote->SetFetchWindow(kSoakRecordWindow);
}

void Soak::Attach(Autoplay& bot) {
    ShrinkRecordWindows();
    // Both hooks capture `this`, so the Soak must stay alive for as long as the bot may call them.
    bot.planLevel = [this](const AutoplayLevel& l, int lostInARow) { return OnLevelStart(l, lostInARow); };
    bot.onRecord = [this](const AutoplayLevel& l) { OnRecord(l); };
    // The bot's own records are the soak's too.
    bot.KeepRecords(kSoakRecordWindow);
}

AutoplayPlan Soak::OnLevelStart(const AutoplayLevel& level, int lostInARow) {
    (void)level;
    KeepMost(window_[world_.activeScene()], ReadSoakCounts(world_));
    if (const GameManager* gm = GameManager::inst.get()) {
        // Generation in the high half, index in the low: generation 2, index 5 becomes
        // 0x200000005. A new manager that reuses an old slot therefore still counts as a new scene
        // load.
        const uint64_t id = (static_cast<uint64_t>(gm->instanceId().generation) << 32) | gm->instanceId().index;
        if (id != lastManager_) ++sceneLoads_;
        lastManager_ = id;
    }
    // attempts_ goes up only when a record closes, so here it is the 0-based index of the attempt
    // about to be played.
    const SoakChoice c = ChooseSoakPlay(seed_, attempts_, lostInARow);
    if (sim::SimAds* ads = sim::CurrentAds())
        ads->ChangeSettings([&](sim::AdsSettings& s) {
            s.rewarded.loadFails = c.rewardedLoadFails;
            s.rewarded.show = c.rewardedShow == 0   ? sim::ShowOutcome::Shown
                              : c.rewardedShow == 1 ? sim::ShowOutcome::ClosedEarly
                                                    : sim::ShowOutcome::Fail;
            s.interstitial.loadFails = c.interstitialLoadFails;
            s.interstitial.show = c.interstitialShowFails ? sim::ShowOutcome::Fail : sim::ShowOutcome::Shown;
        });
    // Counts the attempt once, however many of its ad outcomes are set to fail.
    adFailsSet_ +=
        (c.rewardedLoadFails || c.rewardedShow != 0 || c.interstitialLoadFails || c.interstitialShowFails) ? 1 : 0;
    thrown_ += c.plan.lose ? 1 : 0;
    return c.plan;
}

void Soak::OnRecord(const AutoplayLevel& level) {
    ++attempts_;
    revives_ += level.revives;
    if (level.ending == "fail") {
        ++fails_;
    } else {
        ++won_;
        // A set of names, so winning the same level again adds nothing to the coverage.
        levelsWon_.insert(level.name);
        (level.ending == "cake" ? cake_ : face_) += 1;
        bonus_ += level.bonus ? 1 : 0;
        // Checked only on a win; after a loss the count would be unchanged and the same report
        // could come twice.
        if (won_ % reportEvery_ == 0) Report();
    }
}

void Soak::Report() {
    SoakReport r;
    r.levels = won_;
    r.attempts = attempts_;
    r.rssKb = ReadRssKb();
    r.heapKb = ReadHeapInUseKb();
    r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    r.clock = world_.clock();
    r.perScene = std::move(window_);
    // A moved-from map has no guaranteed contents, so it is cleared to start the next window
    // empty.
    window_.clear();
    std::fprintf(out_, "%s\n", FormatSoakReport(r).c_str());
    // Flushed so that the reports so far survive if the run dies later.
    std::fflush(out_);
    reports_.push_back(std::move(r));
}

int Soak::Finish(const Autoplay& bot) {
    if (kSanitized) std::fprintf(out_, "soak: memory not judged under AddressSanitizer (its quarantine holds freed memory)\n");
    // The huge limit switches off the resident memory check only; the counts are judged as usual.
    std::vector<std::string> problems = JudgeSoak(reports_, kSanitized ? 1e9 : rssGrowth_);
    if (bot.stuck())
        problems.push_back("the bot got stuck: " + bot.stuckReason());
    else if (!bot.finished())
        problems.push_back("the run ended before the last level");
    int shipped = 0;
    if (const GameManager* gm = GameManager::inst.get()) {
        if (gm->Levels) shipped += gm->Levels->transform().childCount();
        if (gm->BonusLevels) shipped += gm->BonusLevels->transform().childCount();
    }
    std::fprintf(out_,
                 "soak: covered %zu of %d levels; endings cake %d, face %d; %d attempts lost (%d thrown on purpose), "
                 "%d revives, %d bonus levels, %d scene loads, %d levels with an ad set to fail\n",
                 levelsWon_.size(), shipped, cake_, face_, fails_, thrown_, revives_, bonus_, sceneLoads_, adFailsSet_);
    if (shipped > 0 && static_cast<int>(levelsWon_.size()) < shipped)
        problems.push_back(fmt::format("only {} of the {} levels were won", levelsWon_.size(), shipped));
    // A run too short for a single report is not held to these, as it may not have met every case.
    if (won_ >= reportEvery_) {
        if (cake_ == 0 || face_ == 0) problems.push_back("one of the two endings never came");
        if (fails_ + revives_ == 0) problems.push_back("no level was lost");
        if (revives_ == 0) problems.push_back("no level was revived");
        if (bonus_ == 0) problems.push_back("no bonus level was played");
    }
    for (const std::string& p : problems) std::fprintf(out_, "soak: FAILED: %s\n", p.c_str());
    if (problems.empty()) std::fprintf(out_, "soak: passed: nothing grew\n");
    std::fflush(out_);
    return problems.empty() ? 0 : 1;
}

}  // namespace fl::app
