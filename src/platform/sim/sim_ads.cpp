/*
 * Simulates an ad SDK in memory: ads load after a set delay, succeed or fail as the settings say,
 * and full-screen ones appear as a countdown card built from the game's own UI objects. Requests
 * change the shared State under its mutex and hand a job to the Scheduler; when its delay is up,
 * the job records an event, copies the handler out and calls it with the mutex released. A job can
 * have a second part for the main thread, where the card's objects are made and destroyed.
 * InitializeSdk must finish before a load is accepted, and a full-screen show needs a finished
 * load for the same unit and uses that ad up. Banner and MREC views keep their ad while they are
 * shown and hidden.
 */
#include "platform/sim/sim_ads.h"

#include <algorithm>
#include <mutex>

#include <cmath>

#include "platform/record_window.h"
#include "platform/sim/sim_scheduler.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace fl::sim {

// These names are the keys of the per-format entries in Dump and the "format" field of events, so
// each format needs its own.
const char* ToString(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
        case AdFormat::AppOpen: return "app_open";
        case AdFormat::Banner: return "banner";
        case AdFormat::MRec: return "mrec";
    }
    // Reached for a value the switch does not handle. A new format left out above would share the
    // interstitial key in Dump and overwrite that entry.
    return "interstitial";
}

namespace {

// Sizes State::formats and bounds the loop in Dump, which casts 0 to 4 back to AdFormat. It has to
// grow with the enum, or F() would index past the array.
constexpr int kFormats = 5;
constexpr double kMinRetrySeconds = 1.0 / 60.0;  // one sim frame

// The tag handed to handlers inside AdInfo; it is separate from ToString, whose names go to the
// dump.
const char* FormatTag(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial: return "INTER";
        case AdFormat::Rewarded: return "REWARDED";
        case AdFormat::AppOpen: return "APPOPEN";
        case AdFormat::Banner: return "BANNER";
        case AdFormat::MRec: return "MREC";
    }
    return "INTER";
}

// One slot per format, not per unit: loading a second unit of the same format replaces the first
// one's ad once it succeeds.
struct FormatState {
    bool loading = false;
    // A full-screen show clears this, so the next show needs a new load. A banner or MREC leaves
    // it set. loadedUnit keeps its old value after a show and means something only while this is
    // true.
    bool loaded = false;
    std::string loadedUnit;
    // Counts accepted loads, the automatic retries included, and is never reset; refused requests
    // do not count. StartLoad compares it with failFirst.
    int attempts = 0;
    bool created = false;
    bool visible = false;
    // The unit named at creation. ShowView refuses any other unit, even if that one has been
    // loaded.
    std::string viewUnit;
    nlohmann::json requests = nlohmann::json::array();
    nlohmann::json shows = nlohmann::json::array();
};

}  // namespace

// Lock order: this mutex may be held while scheduling (the scheduler's lock is taken inside);
// the service thread never holds the scheduler's lock while running a job, and handlers are
// always called with this mutex released.
struct SimAds::State {
    // Not recursive. The helpers below (F, S, Full, View, Info, Event, TrimRecords) take no lock
    // themselves and expect the caller to hold it.
    mutable std::mutex mutex;
    AdsSettings settings;
    bool keySet = false;
    std::string userId;
    bool initializing = false;
    bool initialized = false;
    // Looked up when start-up completes, so it may be set after InitializeSdk is called, as long
    // as the start delay has not run out.
    std::function<void(const SdkConfiguration&)> initDone;
    FullscreenAdCallbacks fullscreen[3];  // interstitial, rewarded, app-open
    AdViewCallbacks views[2];             // banner, MREC
    FormatState formats[kFormats];
    // Set as soon as Show accepts and cleared when the close job runs, so it leads the visible
    // card objects, which follow in the main-thread part of those jobs.
    std::optional<AdCard> card;
    // Goes up by one for each card shown. Timed jobs carry the number of their own card, so one
    // left over from a closed card can tell that a later card is up and do nothing.
    uint64_t cardId = 0;
    // The card's UI objects; main thread only.
    Ref<GameObject> cardView;
    Ref<Text> countdownLabel;
    nlohmann::json events = nlohmann::json::array();

    FormatState& F(AdFormat f) { return formats[static_cast<int>(f)]; }
    AdFormatSettings& S(AdFormat f) {
        switch (f) {
            case AdFormat::Interstitial: return settings.interstitial;
            case AdFormat::Rewarded: return settings.rewarded;
            case AdFormat::AppOpen: return settings.appOpen;
            case AdFormat::Banner: return settings.banner;
            case AdFormat::MRec: return settings.mrec;
        }
        return settings.interstitial;
    }
    // Has three slots only, indexed by the enum value: passing Banner or MRec would read past the
    // array. Callers that handle both kinds test IsFullscreen first.
    FullscreenAdCallbacks& Full(AdFormat f) { return fullscreen[static_cast<int>(f)]; }
    // Anything but Banner lands in the MREC slot, so a full-screen format passed here would
    // silently get the MREC callbacks.
    AdViewCallbacks& View(AdFormat f) { return views[f == AdFormat::Banner ? 0 : 1]; }

    // Network and revenue are read from the settings at the time of the call, so a ChangeSettings
    // between load and show alters what the later reports carry.
    AdInfo Info(AdFormat f, const std::string& unit) {
        return AdInfo{S(f).network, unit, FormatTag(f), S(f).revenue};
    }

    // Time stamps: game time and the clock the delay counted on. Service-thread events run while
    // the main thread waits in its hand-over phase, so game time is stable then.
    nlohmann::json Stamp() const { return {{"time", Time::timeAsDouble()}, {"clock", Scheduler::Instance().Now()}}; }

    void Event(AdFormat f, const char* what, const std::string& unit, nlohmann::json extra = {}) {
        nlohmann::json e = Stamp();
        e["format"] = ToString(f);
        e["event"] = what;
        e["unit"] = unit;
        // The default extra is a JSON null, not an empty object, and is skipped here. Extra fields
        // are merged last, so one named "unit" or "time" would replace the standard field.
        if (extra.is_object())
            for (auto it = extra.begin(); it != extra.end(); ++it) e[it.key()] = it.value();
        events.push_back(std::move(e));
        TrimRecords();
    }

    // The requests, shows and events are kept for the dump only: a long run keeps a rolling
    // window of each list (record_window.h).
    void TrimRecords() {
        window.Trim(events);
        for (FormatState& fs : formats) window.Trim(fs.requests), window.Trim(fs.shows);
    }
    // One window serves all the lists, so RecordsDropped reports a single figure for requests,
    // shows and events together.
    RecordWindow window{kAdRecordWindow};
};

namespace {

using StatePtr = std::shared_ptr<SimAds::State>;

// Without a current world there is nothing to pause and the card still runs its course on the
// scheduler's clock.
void PauseApp(bool paused) {
    if (World::HasCurrent()) World::Current().SetApplicationPaused(paused);
}

bool IsFullscreen(AdFormat f) { return f == AdFormat::Interstitial || f == AdFormat::Rewarded || f == AdFormat::AppOpen; }

// Loads one ad of a format after its delay; banner and MREC try again by themselves.
void StartLoad(const StatePtr& s, AdFormat f, const std::string& unit) {
    double delay;
    bool fails;
    {
        std::lock_guard lock(s->mutex);
        FormatState& fs = s->F(f);
        nlohmann::json req = s->Stamp();
        req["unit"] = unit;
        // The first matching reason wins. An accepted request is recorded without a "result"
        // field, and the absence of that field is what lets the load go on.
        if (!s->initialized) {
            req["result"] = "sdk_not_started";
        } else if (fs.loading) {
            req["result"] = "already_loading";
        } else if (fs.loaded && fs.loadedUnit == unit) {
            req["result"] = "already_loaded";
        }
        bool refused = req.contains("result");
        fs.requests.push_back(req);
        s->TrimRecords();
        // Only a load before start-up is answered, with a failure. One that is already loading or
        // loaded is recorded and gets no callback of its own, so callers should not wait for one.
        if (refused) {
            if (!s->initialized) {
                // The SDK answers a load before start-up with a failure, like a real one.
                Scheduler::Instance().Schedule(0.0, [s, f, unit] {
                    AdErrorHandler h;
                    {
                        std::lock_guard lock(s->mutex);
                        s->Event(f, "load_failed", unit, {{"reason", "sdk_not_started"}});
                        h = IsFullscreen(f) ? s->Full(f).OnAdLoadFailedEvent : s->View(f).OnAdLoadFailedEvent;
                    }
                    if (h) h(unit, AdErrorInfo{-5, "SDK not started"});
                });
            }
            return;
        }
        // Set under the same lock as the test above, so two calls at once cannot both start a load
        // for this format.
        fs.loading = true;
        ++fs.attempts;
        const AdFormatSettings& set = s->S(f);
        // Decided now, not when the delay ends: changing loadFails meanwhile affects only later
        // loads. The attempt is already counted, so failFirst = 2 fails attempts 1 and 2 and lets
        // attempt 3 succeed.
        fails = set.loadFails || fs.attempts <= set.failFirst;
        delay = set.loadSeconds;
    }
    Scheduler::Instance().Schedule(delay, [s, f, unit, fails] {
        // Handlers are copied under the lock and called after it is released. A handler commonly
        // calls back into the SDK, for example to load again, and would deadlock on the mutex if
        // it were still held.
        AdInfoHandler loaded;
        AdErrorHandler failed;
        AdInfoHandler revenue;
        AdInfo info;
        // Negative means no retry. Only a failed banner or MREC load sets it; after a failed
        // full-screen load the caller has to ask again.
        double retry = -1;
        {
            std::lock_guard lock(s->mutex);
            FormatState& fs = s->F(f);
            fs.loading = false;
            info = s->Info(f, unit);
            if (fails) {
                s->Event(f, "load_failed", unit, {{"attempt", fs.attempts}});
                failed = IsFullscreen(f) ? s->Full(f).OnAdLoadFailedEvent : s->View(f).OnAdLoadFailedEvent;
                if (!IsFullscreen(f)) retry = s->S(f).refreshSeconds;
            } else {
                fs.loaded = true;
                fs.loadedUnit = unit;
                s->Event(f, "loaded", unit, {{"attempt", fs.attempts}});
                loaded = IsFullscreen(f) ? s->Full(f).OnAdLoadedEvent : s->View(f).OnAdLoadedEvent;
                // A view already on screen starts earning as soon as it has an ad.
                if (!IsFullscreen(f) && fs.visible) {
                    s->Event(f, "revenue", unit, {{"revenue", info.Revenue}});
                    revenue = s->View(f).OnAdRevenuePaidEvent;
                }
            }
        }
        if (failed) failed(unit, AdErrorInfo{-1, "no fill"});
        if (loaded) loaded(unit, info);
        if (revenue) revenue(unit, info);
        // At least a frame apart: settings built in code may say 0, and a load that fails at once
        // and retries at once would never let the frame end.
        if (retry >= 0)
            Scheduler::Instance().Schedule(std::max(retry, kMinRetrySeconds), [s, f, unit] { StartLoad(s, f, unit); });
    });
}

// Does not look at whether a card is up, so a show can still be refused with "another_ad_showing"
// right after this returned true.
bool Ready(const StatePtr& s, AdFormat f, const std::string& unit) {
    std::lock_guard lock(s->mutex);
    const FormatState& fs = s->F(f);
    return s->initialized && fs.loaded && fs.loadedUnit == unit;
}

// Show calls this while holding the mutex, which is why the report is scheduled and not made here.
// For full-screen formats only. The job keeps the bare reason pointer, so pass a string literal.
void DisplayFailed(const StatePtr& s, AdFormat f, const std::string& unit, const char* reason) {
    Scheduler::Instance().Schedule(0.0, [s, f, unit, reason] {
        AdDisplayFailedHandler h;
        AdInfo info;
        {
            std::lock_guard lock(s->mutex);
            s->Event(f, "display_failed", unit, {{"reason", reason}});
            h = s->Full(f).OnAdDisplayFailedEvent;
            info = s->Info(f, unit);
        }
        if (h) h(unit, AdErrorInfo{-23, reason}, info);
    });
}

const char* CardTitle(AdFormat f) {
    switch (f) {
        case AdFormat::Rewarded: return "Rewarded ad";
        case AdFormat::AppOpen: return "Welcome back ad";
        default: return "Ad";
    }
}

void SetCountdown(const StatePtr& s, double secondsLeft) {
    // Rounds up, so the label reads 1 during the last second and not 0. The small subtraction
    // keeps a rounding error from adding a second: 3.0000000001 left shows 3, not 4.
    if (Text* t = s->countdownLabel.get()) t->text = std::to_string(static_cast<int>(std::ceil(secondsLeft - 1e-6)));
}

void CloseCard(const StatePtr& s);

// Main thread: the full-screen card on top of every canvas, with its countdown and a close
// button (a rewarded card closed early grants nothing).
void OpenCardView(const StatePtr& s, AdFormat f, double seconds) {
    if (!World::HasCurrent()) return;
    World& w = World::Current();
    // Removes a card view that is still around, so no two are on screen together.
    if (GameObject* old = s->cardView.get()) w.Destroy(old);
    GameObject* root = w.CreateGameObject("AdCard");
    // A scene change while the ad is up must not take the card away; CloseCardView is what removes
    // it.
    w.DontDestroyOnLoad(root);
    Canvas* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = 32000;
    root->AddComponent<RectTransform>()->SetAnchorsAndOffsets({0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto element = [&](const char* name, Vec2 pos, Vec2 size, GameObject* parent = nullptr) {
        GameObject* go = w.CreateGameObject(name, &(parent ? parent : root)->transform());
        RectTransform* rt = go->AddComponent<RectTransform>();
        rt->sizeDelta = size;
        rt->SetAnchoredPosition(pos);
        return go;
    };
    GameObject* panel = element("Panel", {0, 0}, {1080, 1920});
    panel->AddComponent<Image>()->color = Color(0.05f, 0.05f, 0.08f, 0.92f);
    Text* title = element("Title", {0, 200}, {900, 160})->AddComponent<Text>();
    title->text = CardTitle(f);
    title->fontSize = 96;
    Text* countdown = element("Countdown", {0, -100}, {400, 200})->AddComponent<Text>();
    countdown->fontSize = 140;
    GameObject* close = element("Close", {440, 860}, {140, 140});
    close->AddComponent<Image>()->color = Color(0.9f, 0.9f, 0.9f, 1.0f);
    Text* x = element("Label", {0, 0}, {140, 140}, close)->AddComponent<Text>();
    x->text.assign(1, 'X');  // (a one-letter literal trips a false GCC 12 warning)
    x->color = Color::black();
    // The button lives in the scene, so it holds the state weakly: a card left there does not keep
    // the state alive, and a press after the state is gone does nothing.
    std::weak_ptr<SimAds::State> weak = s;
    close->AddComponent<Button>()->onClick.AddListener([weak] {
        if (auto st = weak.lock()) CloseCard(st);
    });
    s->cardView = root;
    s->countdownLabel = countdown;
    // Written at once because the first tick comes a full second later.
    SetCountdown(s, seconds);
}

void CloseCardView(const StatePtr& s) {
    if (GameObject* v = s->cardView.get())
        if (World::HasCurrent()) World::Current().Destroy(v);
    s->cardView.reset();
    s->countdownLabel.reset();
}

// Closes card `id` if it is still the one up. `early` is the close button before its time.
void CloseCardNow(const StatePtr& s, uint64_t id, bool early) {
    // These two flags carry the outcome from the first part of the job to the main-thread part.
    // Without closedHere, a late job for a card already closed would destroy the view of the next
    // card and unpause the app.
    auto closedHere = std::make_shared<bool>(false);
    auto pauses = std::make_shared<bool>(false);
    Scheduler::Instance().Schedule(
        0.0,
        [s, id, early, closedHere, pauses] {
            AdInfoHandler hidden;
            AdRewardHandler reward;
            AdInfo info;
            std::string unit;
            {
                std::lock_guard lock(s->mutex);
                // Normal for a card closed by its button: card 7 closed after 2 of its 5 seconds
                // still gets its timer job at 5, which finds no card, or card 8, and leaves it
                // alone.
                if (!s->card || s->cardId != id) return;  // already closed
                AdCard card = *s->card;
                // Cleared before the handlers run, so a show called from the hidden handler is not
                // refused because of this card.
                s->card.reset();
                *closedHere = true;
                *pauses = card.format != AdFormat::AppOpen;
                unit = card.unit;
                info = s->Info(card.format, unit);
                // Two ways to lose the reward: the card was set up without one, or it was closed
                // by the button before its timer.
                bool grant = card.grantsReward && !early;
                if (grant) {
                    s->Event(card.format, "reward", unit, {{"label", "Reward"}, {"amount", 1}});
                    reward = s->Full(card.format).OnAdReceivedRewardEvent;
                }
                s->Event(card.format, "hidden", unit);
                hidden = s->Full(card.format).OnAdHiddenEvent;
            }
            // The reward always comes before the hidden report: the game relies on that order.
            if (reward) reward(unit, AdReward{"Reward", 1}, info);
            if (hidden) hidden(unit, info);
        },
        [s, closedHere, pauses] {
            if (!*closedHere) return;
            CloseCardView(s);
            if (*pauses) PauseApp(false);
        });
}

// Both the card's button and SimAds::CloseCard come here, and both count as early, so a rewarded
// card closed this way grants nothing. The lock is let go before CloseCardNow schedules its job.
// No card up means nothing to do.
void CloseCard(const StatePtr& s) {
    uint64_t id;
    {
        std::lock_guard lock(s->mutex);
        if (!s->card) return;
        id = s->cardId;
    }
    CloseCardNow(s, id, true);
}

// Checks and claims the ad under the lock, then schedules the card's whole life: the display
// reports and view at once, a countdown tick per second, a possible click, and the close. A
// refusal is reported through DisplayFailed.
void Show(const StatePtr& s, AdFormat f, const std::string& unit) {
    uint64_t id;
    double close;
    double click;
    bool pauses = f != AdFormat::AppOpen;
    {
        std::lock_guard lock(s->mutex);
        FormatState& fs = s->F(f);
        nlohmann::json show = s->Stamp();
        show["unit"] = unit;
        const char* refused = nullptr;
        if (!s->initialized || !fs.loaded || fs.loadedUnit != unit)
            refused = "not_ready";
        else if (s->card)
            refused = "another_ad_showing";
        const AdFormatSettings& set = s->S(f);
        // Tested only when nothing else refused the show, so an ad is used up by a failure only if
        // it was ready and no other card was up.
        if (!refused && set.show == ShowOutcome::Fail) {
            fs.loaded = false;  // the SDK used up the ad trying
            refused = "display_failed";
        }
        show["result"] = refused ? refused : "shown";
        fs.shows.push_back(show);
        s->TrimRecords();
        if (refused) {
            DisplayFailed(s, f, unit, refused);
            return;
        }
        fs.loaded = false;
        double now = Scheduler::Instance().Now();
        // ClosedEarly matters for rewarded ads only; another format with that setting runs its
        // full time. With closeSeconds 2 and cardSeconds 5 the card closes at 2 without a reward;
        // with closeSeconds 9 it closes at 5, still without one.
        bool early = f == AdFormat::Rewarded && set.show == ShowOutcome::ClosedEarly;
        close = early ? std::min(set.closeSeconds, set.cardSeconds) : set.cardSeconds;
        click = set.clickSeconds;
        id = ++s->cardId;
        // Both times are on the scheduler's clock: opened at 10 with 5 seconds to run, it is due
        // to close at 15.
        s->card = AdCard{f, unit, now, now + close, f == AdFormat::Rewarded && !early};
    }
    // The displayed and revenue handlers run first; the card view and the pause follow in the
    // main-thread part.
    Scheduler::Instance().Schedule(
        0.0,
        [s, f, unit] {
            AdInfoHandler displayed, revenue;
            AdInfo info;
            {
                std::lock_guard lock(s->mutex);
                info = s->Info(f, unit);
                s->Event(f, "displayed", unit);
                s->Event(f, "revenue", unit, {{"revenue", info.Revenue}});
                displayed = s->Full(f).OnAdDisplayedEvent;
                revenue = s->Full(f).OnAdRevenuePaidEvent;
            }
            if (displayed) displayed(unit, info);
            if (revenue) revenue(unit, info);
        },
        [s, f, pauses, close] {
            OpenCardView(s, f, close);
            if (pauses) PauseApp(true);
        });
    // The countdown ticks on the clock, so it runs on while the app is paused.
    for (int k = 1; k < static_cast<int>(std::ceil(close)); ++k) {
        // Only a main-thread part, since it touches the label. With close = 2.5 the label opens at
        // 3 and ticks at 1 and 2 seconds, showing 2 (1.5 left) and 1 (0.5 left); the close job
        // then takes the card down.
        Scheduler::Instance().Schedule(k, {}, [s, id, close, k] {
            bool up;
            {
                std::lock_guard lock(s->mutex);
                up = s->card && s->cardId == id;
            }
            if (up) SetCountdown(s, close - k);
        });
    }
    // A negative clickSeconds means no click, and one due at or after the close is dropped. The
    // job checks the card again because the button may have closed it sooner.
    if (click >= 0 && click < close) {
        Scheduler::Instance().Schedule(click, [s, f, unit, id] {
            AdInfoHandler clicked;
            AdInfo info;
            {
                std::lock_guard lock(s->mutex);
                if (!s->card || s->cardId != id) return;
                s->Event(f, "clicked", unit);
                clicked = s->Full(f).OnAdClickedEvent;
                info = s->Info(f, unit);
            }
            if (clicked) clicked(unit, info);
        });
    }
    // Passes early as false even for a ClosedEarly card: that card was already marked as granting
    // no reward when it was set up.
    Scheduler::Instance().Schedule(close, [s, id] { CloseCardNow(s, id, false); });
}

// Serves show and hide alike. It never loads anything: a view shown without an ad stays marked
// visible, and StartLoad pays its revenue when the ad arrives.
void ShowView(const StatePtr& s, AdFormat f, const std::string& unit, bool visible) {
    bool payNow = false;
    double click = -1;
    {
        std::lock_guard lock(s->mutex);
        FormatState& fs = s->F(f);
        if (!fs.created || fs.viewUnit != unit) {
            s->Event(f, visible ? "show_refused" : "hide_refused", unit, {{"reason", "not_created"}});
            return;
        }
        nlohmann::json show = s->Stamp();
        show["unit"] = unit;
        show["result"] = visible ? "shown" : "hidden";
        fs.shows.push_back(show);
        s->TrimRecords();
        // Has to be worked out before fs.visible changes. Revenue is paid on each change from
        // hidden to visible with an ad loaded: show, show, hide, show pays twice, not three times.
        payNow = visible && !fs.visible && fs.loaded;
        fs.visible = visible;
        s->Event(f, visible ? "show" : "hide", unit);
        click = visible ? s->S(f).clickSeconds : -1;
    }
    if (payNow) {
        Scheduler::Instance().Schedule(0.0, [s, f, unit] {
            AdInfoHandler h;
            AdInfo info;
            {
                std::lock_guard lock(s->mutex);
                info = s->Info(f, unit);
                s->Event(f, "revenue", unit, {{"revenue", info.Revenue}});
                h = s->View(f).OnAdRevenuePaidEvent;
            }
            if (h) h(unit, info);
        });
    }
    if (click >= 0) {
        Scheduler::Instance().Schedule(click, [s, f, unit] {
            AdInfoHandler h;
            AdInfo info;
            {
                std::lock_guard lock(s->mutex);
                // A view hidden by the time the click is due gets none.
                if (!s->F(f).visible) return;
                s->Event(f, "clicked", unit);
                h = s->View(f).OnAdClickedEvent;
                info = s->Info(f, unit);
            }
            if (h) h(unit, info);
        });
    }
}

}  // namespace

SimAds::SimAds(AdsSettings settings) : state_(std::make_shared<State>()) { state_->settings = std::move(settings); }
// Jobs already scheduled hold their own shared pointer to the state, so they still run and call
// the installed handlers after this object is gone. What those handlers capture has to live that
// long.
SimAds::~SimAds() = default;

void SimAds::SetSdkKey(const std::string& sdkKey) {
    std::lock_guard lock(state_->mutex);
    state_->keySet = !sdkKey.empty();  // kept as a yes/no: the key itself goes nowhere
}

void SimAds::SetUserId(const std::string& userId) {
    std::lock_guard lock(state_->mutex);
    state_->userId = userId;
}

void SimAds::SetInitializedCallback(std::function<void(const SdkConfiguration&)> done) {
    std::lock_guard lock(state_->mutex);
    state_->initDone = std::move(done);
}

// Calling it again during or after start-up does nothing, so the initialized callback runs at most
// once for an object.
void SimAds::InitializeSdk() {
    auto s = state_;
    double delay;
    {
        std::lock_guard lock(s->mutex);
        if (s->initializing || s->initialized) return;
        s->initializing = true;
        nlohmann::json e = s->Stamp();
        e["event"] = "initialize";
        e["sdk_key_set"] = s->keySet;
        // Pushed directly because Event needs a format and a unit, which start-up does not have.
        s->events.push_back(e);
        delay = s->settings.startSeconds;
    }
    Scheduler::Instance().Schedule(delay, [s] {
        std::function<void(const SdkConfiguration&)> done;
        {
            std::lock_guard lock(s->mutex);
            s->initializing = false;
            s->initialized = true;
            nlohmann::json e = s->Stamp();
            e["event"] = "initialized";
            s->events.push_back(e);
            done = s->initDone;
        }
        if (done) done(SdkConfiguration{true});
    });
}

bool SimAds::IsInitialized() {
    std::lock_guard lock(state_->mutex);
    return state_->initialized;
}

// Each setter replaces the format's whole set of callbacks. Scheduled jobs look handlers up when
// they run, so a new set also receives the results of loads already under way.
#define FL_SIM_FULLSCREEN(Name, Format)                                                              \
    void SimAds::Set##Name##Callbacks(FullscreenAdCallbacks callbacks) {                               \
        std::lock_guard lock(state_->mutex);                                                           \
        state_->Full(Format) = std::move(callbacks);                                                   \
    }

FL_SIM_FULLSCREEN(Interstitial, AdFormat::Interstitial)
FL_SIM_FULLSCREEN(Rewarded, AdFormat::Rewarded)
FL_SIM_FULLSCREEN(AppOpen, AdFormat::AppOpen)
#undef FL_SIM_FULLSCREEN

void SimAds::LoadInterstitial(const std::string& u) { StartLoad(state_, AdFormat::Interstitial, u); }
bool SimAds::IsInterstitialReady(const std::string& u) { return Ready(state_, AdFormat::Interstitial, u); }
void SimAds::ShowInterstitial(const std::string& u) { Show(state_, AdFormat::Interstitial, u); }
void SimAds::LoadRewardedAd(const std::string& u) { StartLoad(state_, AdFormat::Rewarded, u); }
bool SimAds::IsRewardedAdReady(const std::string& u) { return Ready(state_, AdFormat::Rewarded, u); }
void SimAds::ShowRewardedAd(const std::string& u) { Show(state_, AdFormat::Rewarded, u); }
void SimAds::LoadAppOpenAd(const std::string& u) { StartLoad(state_, AdFormat::AppOpen, u); }
bool SimAds::IsAppOpenAdReady(const std::string& u) { return Ready(state_, AdFormat::AppOpen, u); }
void SimAds::ShowAppOpenAd(const std::string& u) { Show(state_, AdFormat::AppOpen, u); }

void SimAds::SetBannerCallbacks(AdViewCallbacks callbacks) {
    std::lock_guard lock(state_->mutex);
    state_->View(AdFormat::Banner) = std::move(callbacks);
}

// The inner block ends the lock before StartLoad, which takes the same mutex and would deadlock
// otherwise. Called before start-up, the banner is still created, but its load is refused and has
// to be asked for again.
void SimAds::CreateBanner(const std::string& unit, AdViewPosition position) {
    {
        std::lock_guard lock(state_->mutex);
        FormatState& fs = state_->F(AdFormat::Banner);
        fs.created = true;
        fs.viewUnit = unit;
        state_->Event(AdFormat::Banner, "create", unit, {{"position", static_cast<int>(position)}});
    }
    StartLoad(state_, AdFormat::Banner, unit);  // a banner loads and refreshes by itself
}

// Only recorded as an event; nothing is drawn.
void SimAds::SetBannerBackgroundColor(const std::string& unit, Rgba c) {
    std::lock_guard lock(state_->mutex);
    state_->Event(AdFormat::Banner, "background", unit, {{"rgba", {c.r, c.g, c.b, c.a}}});
}

void SimAds::ShowBanner(const std::string& u) { ShowView(state_, AdFormat::Banner, u, true); }
void SimAds::HideBanner(const std::string& u) { ShowView(state_, AdFormat::Banner, u, false); }

void SimAds::SetMRecCallbacks(AdViewCallbacks callbacks) {
    std::lock_guard lock(state_->mutex);
    state_->View(AdFormat::MRec) = std::move(callbacks);
}

// Unlike CreateBanner this starts no load: the MREC gets its ad through StartMRecAutoRefresh.
void SimAds::CreateMRec(const std::string& unit, AdViewPosition position) {
    std::lock_guard lock(state_->mutex);
    FormatState& fs = state_->F(AdFormat::MRec);
    fs.created = true;
    fs.viewUnit = unit;
    state_->Event(AdFormat::MRec, "create", unit, {{"position", static_cast<int>(position)}});
}

void SimAds::StartMRecAutoRefresh(const std::string& unit) {
    {
        std::lock_guard lock(state_->mutex);
        state_->Event(AdFormat::MRec, "auto_refresh", unit);
    }
    StartLoad(state_, AdFormat::MRec, unit);
}

void SimAds::ShowMRec(const std::string& u) { ShowView(state_, AdFormat::MRec, u, true); }
void SimAds::HideMRec(const std::string& u) { ShowView(state_, AdFormat::MRec, u, false); }

// Returns a copy, so the caller can keep it after the card has closed.
std::optional<AdCard> SimAds::CurrentCard() const {
    std::lock_guard lock(state_->mutex);
    return state_->card;
}

// The full name is needed: inside the class a plain CloseCard would find this method and not the
// free function.
void SimAds::CloseCard() { fl::sim::CloseCard(state_); }

bool SimAds::IsViewVisible(AdFormat f) const {
    std::lock_guard lock(state_->mutex);
    return state_->F(f).visible;
}

// The change runs with the mutex held, so it must not call back into this object. A card already
// up keeps the closing time it was given, while later reports read the new values.
void SimAds::ChangeSettings(const std::function<void(AdsSettings&)>& change) {
    std::lock_guard lock(state_->mutex);
    change(state_->settings);
}

uint64_t SimAds::RecordsDropped() const {
    std::lock_guard lock(state_->mutex);
    return state_->window.dropped;
}

// Sets the limit only; the lists are trimmed when the next request, show or ad event is recorded.
void SimAds::SetRecordWindow(size_t entries) {
    std::lock_guard lock(state_->mutex);
    state_->window.limit = entries;
}

// Builds a copy under the lock, so the result is one consistent moment. "card" is present in
// either case, null when no card is up, so a reader need not test for the key.
nlohmann::json SimAds::Dump() const {
    std::lock_guard lock(state_->mutex);
    nlohmann::json out;
    out["sdk"] = {{"initialized", state_->initialized},
                  {"sdk_key_set", state_->keySet},
                  {"user_id", state_->userId}};
    for (int i = 0; i < kFormats; ++i) {
        const FormatState& fs = state_->formats[i];
        out[ToString(static_cast<AdFormat>(i))] = {{"requests", fs.requests}, {"shows", fs.shows}};
    }
    if (state_->card)
        out["card"] = {{"format", ToString(state_->card->format)},
                       {"unit", state_->card->unit},
                       {"opened_clock", state_->card->openedClock},
                       {"closes_clock", state_->card->closesClock}};
    else
        out["card"] = nullptr;
    out["events"] = state_->events;
    return out;
}

}  // namespace fl::sim
