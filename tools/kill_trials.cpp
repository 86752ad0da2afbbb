// frostaloo_kill_trials: kills the game with SIGKILL while it writes its saved settings, then
// checks the store it left: it must open without a single error (nothing moved aside, nothing
// unreadable) and hold every write the store acknowledged, with the one write under way at the
// kill (a single key, or every change of a grouped write together) landed or not. `make kill-trials` runs 100 trials; docs/reliability.md explains.
//
//   frostaloo_kill_trials [--trials N] [--seed S] [--keep]
//
// Trials take turns among three moments:
//   boot     the sim from its first frame; killed during the boot's writes (remote values, ads)
//   mid-run  a sim that plays on with drags, writing the wallet and the level between frames
//            (posted to the main thread, as the game's own handlers write); killed during one
//   store    the store alone, writing, rewriting and deleting random keys as fast as it can,
//            now and then several of them as one grouped write
// Each trial kills the process right after a chosen write has begun, plus a random few
// microseconds, so the kill lands before, inside or just after SQLite's commit.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/app_options.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/saved_settings.h"
#include "platform/world.h"

namespace {

namespace fs = std::filesystem;
using fl::SavedSettings;
using fl::SettingType;
using fl::SettingValue;

// One write as the child saw it, sent through a pipe. Records stay well under PIPE_BUF, so each
// arrives whole even when the kill comes in the middle of the next one.
enum class Op : uint8_t { Set, Delete, DeleteAll };
struct RecordHead {
    uint8_t stage;  // SavedSettings::WriteStage
    Op op;
    uint8_t type;   // SettingType, for Set
    uint8_t pad = 0;
    int32_t i;
    uint32_t fbits;
    uint16_t keyLen;
    uint16_t textLen;
};

int g_pipe = -1;

void Send(SavedSettings::WriteStage stage, std::string_view key, const SettingValue* value) {
    RecordHead h{};
    h.stage = static_cast<uint8_t>(stage);
    h.op = value ? Op::Set : key.empty() ? Op::DeleteAll : Op::Delete;
    if (value) {
        h.type = static_cast<uint8_t>(value->type);
        h.i = value->i;
        h.fbits = std::bit_cast<uint32_t>(value->f);
    }
    std::string_view text = value ? std::string_view(value->s) : std::string_view();
    h.keyLen = static_cast<uint16_t>(std::min<size_t>(key.size(), 1024));
    h.textLen = static_cast<uint16_t>(std::min<size_t>(text.size(), 2048));
    char buf[sizeof h + 1024 + 2048];
    std::memcpy(buf, &h, sizeof h);
    std::memcpy(buf + sizeof h, key.data(), h.keyLen);
    std::memcpy(buf + sizeof h + h.keyLen, text.data(), h.textLen);
    const size_t n = sizeof h + h.keyLen + h.textLen;
    if (::write(g_pipe, buf, n) != static_cast<ssize_t>(n)) _exit(3);
}

struct Record {
    SavedSettings::WriteStage stage;
    Op op;
    std::string key;
    SettingValue value;
};

bool ReadExactly(int fd, void* out, size_t n) {
    auto* p = static_cast<char*>(out);
    while (n > 0) {
        ssize_t got = ::read(fd, p, n);
        if (got <= 0) return false;
        p += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

std::optional<Record> Receive(int fd) {
    RecordHead h;
    if (!ReadExactly(fd, &h, sizeof h)) return std::nullopt;
    Record r;
    r.stage = static_cast<SavedSettings::WriteStage>(h.stage);
    r.op = h.op;
    r.key.resize(h.keyLen);
    std::string text(h.textLen, '\0');
    if (!ReadExactly(fd, r.key.data(), h.keyLen) || !ReadExactly(fd, text.data(), h.textLen)) return std::nullopt;
    r.value.key = r.key;
    r.value.type = static_cast<SettingType>(h.type);
    r.value.i = h.i;
    r.value.f = std::bit_cast<float>(h.fbits);
    r.value.s = std::move(text);
    return r;
}

using Store = std::map<std::string, SettingValue>;

bool Same(const SettingValue& a, const SettingValue& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
        case SettingType::Int: return a.i == b.i;
        case SettingType::Float: return std::bit_cast<uint32_t>(a.f) == std::bit_cast<uint32_t>(b.f);
        case SettingType::Text: return a.s == b.s;
    }
    return false;
}

void Apply(Store& s, const Record& r) {
    switch (r.op) {
        case Op::Set: s[r.key] = r.value; break;
        case Op::Delete: s.erase(r.key); break;
        case Op::DeleteAll: s.clear(); break;
    }
}

bool Equal(const Store& a, const std::vector<SettingValue>& b) {
    if (a.size() != b.size()) return false;
    for (const SettingValue& v : b) {
        auto it = a.find(v.key);
        if (it == a.end() || !Same(it->second, v)) return false;
    }
    return true;
}

enum class Moment { Boot, MidRun, Store };
const char* Name(Moment m) { return m == Moment::Boot ? "boot" : m == Moment::MidRun ? "mid-run" : "store"; }

// The child: never returns.
[[noreturn]] void RunChild(Moment m, const std::string& dir, uint64_t seed) {
    SavedSettings::SetWriteListener(&Send);
    if (m == Moment::Store) {
        auto store = fl::OpenSqliteSettings(dir + "/settings.sqlite");
        std::mt19937_64 rng(seed);
        for (;;) {
            std::string key = std::to_string(rng() % 40);
            key.insert(key.begin(), 'k');
            switch (rng() % 9) {
                case 0: store->DeleteKey(key); break;
                case 8: {
                    // A group lands whole or not at all: a kill inside it must leave none of it.
                    fl::SettingsGroup group;
                    const int n = 2 + static_cast<int>(rng() % 4);
                    for (int k = 0; k < n; ++k) {
                        std::string gk = "g" + std::to_string(rng() % 40);
                        if (rng() % 5 == 0) group.DeleteKey(gk);
                        else group.SetInt(gk, static_cast<int32_t>(rng()));
                    }
                    store->Write(group);
                    break;
                }
                case 1: store->SetFloat(key, std::bit_cast<float>(static_cast<uint32_t>(rng()))); break;
                case 2: store->SetString(key, std::string(rng() % 300, static_cast<char>('a' + rng() % 26))); break;
                default: store->SetInt(key, static_cast<int32_t>(rng())); break;
            }
        }
    }
    fl::app::AppOptions o;
    o.dataDir = dir;
    o.seed = seed;
    o.seconds = m == Moment::Boot ? 4.0 : 600.0;
    std::thread writer;
    if (m == Moment::MidRun) {
        // Drags that keep the head moving, so the run plays on.
        o.scriptPath = dir + "/script.json";
        std::ofstream(o.scriptPath) << R"({"steps": [{"at": 3.0, "drag": 1.5, "over": 0.3},)"
                                       R"({"at": 6.0, "drag": -3.0, "over": 0.5}, {"at": 9.0, "drag": 2.0}]})";
        // Writes handed to the main thread land between the frame's phases, the way the game's
        // service handlers write; only once the boot is over, so these are mid-run writes.
        writer = std::thread([] {
            for (int32_t n = 0;; ++n) {
                fl::MainThread::Post([n] {
                    if (!fl::World::HasCurrent() || fl::World::Current().clock() < 2.5) return;
                    SavedSettings& store = SavedSettings::Current();
                    store.SetInt("Coins", 4321 + n);
                    if (n % 3 == 0) store.SetInt("Level", 3 + n / 3);
                    if (n % 5 == 0) store.SetString("PlayerName", "player " + std::to_string(n));
                });
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
    }
    int status = fl::app::RunSim(o);
    _exit(status == 0 ? 0 : 4);
}

struct Outcome {
    bool intact = false;
    bool killed = false;
    size_t acknowledged = 0;
    std::string problem;
};

Outcome Trial(Moment m, const std::string& dir, std::mt19937_64& rng) {
    Outcome out;
    fs::create_directories(dir);
    const std::string path = dir + "/settings.sqlite";
    // A player's store from earlier runs: acknowledged long ago, it must survive whatever follows.
    Store expected;
    {
        auto seed = fl::OpenSqliteSettings(path);
        for (auto [key, value] : {std::pair{"Coins", 4321}, std::pair{"Level", 3}}) {
            if (!seed->SetInt(key, value)) {
                out.problem = "could not seed the store";
                return out;
            }
            SettingValue v;
            v.key = key;
            v.type = SettingType::Int;
            v.i = value;
            expected[key] = v;
        }
    }

    int fds[2];
    if (::pipe(fds) != 0) {
        out.problem = "no pipe";
        return out;
    }
    const uint64_t childSeed = rng();
    pid_t pid = ::fork();
    if (pid < 0) {
        out.problem = "no fork";
        return out;
    }
    if (pid == 0) {
        ::close(fds[0]);
        g_pipe = fds[1];
        RunChild(m, dir, childSeed);
    }
    ::close(fds[1]);

    // Which write the kill follows: one of the boot's first writes, one of those after the boot,
    // or one deep into the store's burst.
    const size_t killAfter = m == Moment::Boot ? 1 + rng() % 13 : m == Moment::MidRun ? 14 + rng() % 60 : 20 + rng() % 400;
    const auto delay = std::chrono::microseconds(rng() % 400);
    size_t begun = 0;
    std::vector<Record> records;
    while (std::optional<Record> r = Receive(fds[0])) {
        records.push_back(std::move(*r));
        if (records.back().stage == SavedSettings::WriteStage::Begin && ++begun == killAfter && !out.killed) {
            const auto until = std::chrono::steady_clock::now() + delay;
            while (std::chrono::steady_clock::now() < until) {
            }
            ::kill(pid, SIGKILL);
            out.killed = true;
        }
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!out.killed || !WIFSIGNALED(status)) {
        // The run ended (or died) before the chosen write: not a kill trial at all.
        out.problem = "the run ended after " + std::to_string(begun) + " writes, before the chosen write " +
                      std::to_string(killAfter);
        out.killed = false;
        return out;
    }

    // A single write is told Begin then Kept or Failed; a group every change's Begin, then every
    // change's Kept or Failed in the same order. What has begun and is not settled was under way.
    std::vector<Record> inFlight;
    for (const Record& r : records) {
        if (r.stage == SavedSettings::WriteStage::Begin) {
            inFlight.push_back(r);
        } else {
            if (r.stage == SavedSettings::WriteStage::Kept) {
                Apply(expected, r);
                ++out.acknowledged;
            }
            if (!inFlight.empty()) inFlight.erase(inFlight.begin());
        }
    }

    fl::Log::Clear();
    auto store = fl::OpenSqliteSettings(path);
    for (const fl::LogLine& l : fl::Log::Lines())
        if (l.level == fl::LogLevel::Error) out.problem = "opening it logged: " + l.text;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".broken-") != std::string::npos)
            out.problem = "a broken store was moved aside: " + e.path().string();
    if (!out.problem.empty()) return out;
    std::vector<SettingValue> all = store->All();
    Store withFlight = expected;
    for (const Record& r : inFlight) Apply(withFlight, r);
    if (!Equal(expected, all) && !Equal(withFlight, all)) {
        out.problem = "it holds " + std::to_string(all.size()) + " keys, not the " + std::to_string(expected.size()) +
                      " acknowledged ones";
        return out;
    }
    out.intact = true;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    int trials = 100;
    uint64_t seed = 1;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--trials" && i + 1 < argc) trials = std::atoi(argv[++i]);
        else if (a == "--seed" && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--keep") keep = true;
        else {
            std::fprintf(stderr, "usage: frostaloo_kill_trials [--trials N] [--seed S] [--keep]\n");
            return 2;
        }
    }
    fl::Log::SetEcho(false);
    char templ[] = "/tmp/frostaloo-kill-trials-XXXXXX";
    if (!::mkdtemp(templ)) {
        std::perror("frostaloo_kill_trials: mkdtemp");
        return 2;
    }
    const std::string base = templ;
    std::mt19937_64 rng(seed);
    struct Tally {
        int trials = 0, intact = 0;
        size_t acknowledged = 0;
    } tally[3];
    int failed = 0, notKilled = 0;
    for (int t = 0; t < trials; ++t) {
        const Moment m = static_cast<Moment>(t % 3);
        const std::string dir = base + "/trial-" + std::to_string(t);
        Outcome o = Trial(m, dir, rng);
        Tally& k = tally[t % 3];
        k.trials += 1;
        if (!o.killed) {
            ++notKilled;
            std::printf("trial %d (%s): %s\n", t, Name(m), o.problem.c_str());
            continue;
        }
        k.acknowledged += o.acknowledged;
        if (o.intact) {
            k.intact += 1;
            if (!keep) fs::remove_all(dir);
        } else {
            ++failed;
            std::printf("trial %d (%s): store in %s is NOT intact: %s\n", t, Name(m), dir.c_str(), o.problem.c_str());
        }
    }
    int intact = 0;
    size_t acknowledged = 0;
    for (int i = 0; i < 3; ++i) {
        std::printf("%-8s %3d trials, %3d intact, %zu acknowledged writes checked\n", Name(static_cast<Moment>(i)),
                    tally[i].trials, tally[i].intact, tally[i].acknowledged);
        intact += tally[i].intact;
        acknowledged += tally[i].acknowledged;
    }
    std::printf("%d of %d stores intact after SIGKILL, holding every acknowledged write (%zu checked)\n", intact,
                trials, acknowledged);
    if (failed == 0 && notKilled == 0 && !keep) fs::remove_all(base);
    return failed == 0 && notKilled == 0 ? 0 : 1;
}
