/*
 * Turns a play session into a JSON text file, reads such a file back with strict checks, and runs
 * it again turn by turn. Recorder gathers the data: Begin takes the starting state, EndTurn closes
 * each turn with the input, callbacks and clock readings gathered since the last one, and End
 * keeps what was read afterwards. WriteRecording and LoadRecording are mirror images, so a key,
 * default or spelling changed in one must change in the other. ReplayTurns feeds the loaded turns
 * to a session, limiting callbacks and clock readings to the recorded ones, and notes where the
 * two disagree.
 */
#include "app/replay.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "app/run_session.h"
#include "content/level_files.h"
#include "platform/device.h"
#include "platform/input_actions.h"
#include "platform/json_input.h"
#include "platform/main_thread.h"
#include "platform/pointer_input.h"
#include "platform/text_escape.h"
#include "platform/world.h"

namespace fl::app {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// These words are the member names in the file, and both EventJson and ReadEvent take them from
// here, so changing one makes existing recordings unreadable.
const char* KindName(InputEvent::Kind k) {
    switch (k) {
        case InputEvent::Kind::Press: return "press";
        case InputEvent::Kind::Move: return "move";
        case InputEvent::Kind::Release: return "release";
        case InputEvent::Kind::Back: return "back";
        case InputEvent::Kind::Pause: return "pause";
        case InputEvent::Kind::Resize: return "resize";
    }
    // Reached only by a value outside the enum. Leaving default out of the switch lets compilers
    // warn when a new kind has no name.
    return "";
}

// Used for the file and for divergence messages. LoadRecording compares against its own literals
// instead of calling this, so the spellings must be kept equal by hand.
const char* TurnName(TurnKind k) {
    switch (k) {
        case TurnKind::Frame: return "frame";
        case TurnKind::Paused: return "paused";
        case TurnKind::Asleep: return "asleep";
    }
    return "";
}

// Gives an object with exactly one member, the shape ReadEvent insists on. A press at 12, 30
// becomes {"press":[12.0,30.0]} and a back press becomes {"back":true}.
json EventJson(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::Back:
        case InputEvent::Kind::Pause: return {{KindName(e.kind), e.flag}};
        // A resize is stored through the same float pair as the pointer events, with width in x
        // and height in y.
        default: return {{KindName(e.kind), {e.x, e.y}}};
    }
}

// The value's member name carries its type, so a float of 2 comes back as a float and not as an
// int. LoadRecording looks for these same three names.
json SavedJson(const SettingValue& v) {
    switch (v.type) {
        case SettingType::Int: return {{"key", v.key}, {"int", v.i}};
        case SettingType::Float: return {{"key", v.key}, {"float", v.f}};
        case SettingType::Text: return {{"key", v.key}, {"text", v.s}};
    }
    return nullptr;
}

// Thrown by the reading helpers with the place inside the file, such as "turns[3].dt: expected a
// number". LoadRecording catches it and puts the path in front, so it must not be thrown outside
// that try block.
struct Bad {
    std::string what;
};

// The caller passes the field's place as text, since the JSON value doesn't know where it sits in
// the file.
float Number(const json& v, const std::string& where) {
    if (!v.is_number()) throw Bad{where + ": expected a number"};
    // A number past the float range would reach the game as infinity.
    const std::optional<float> f = JsonFloat(v);
    if (!f) throw Bad{where + ": " + DescribeJson(v) + " does not fit a 32-bit float"};
    return *f;
}

// A whole number in lo..hi, read without the narrowing that would wrap a huge one into range.
int64_t WholeIn(const json& v, int64_t lo, int64_t hi, const std::string& where, const char* what) {
    const std::optional<int64_t> i = JsonInt64(v);
    // Both ends of the range are allowed: with 16 and 16384, the values 16 and 16384 pass while 15
    // and 16385 are refused. The same message covers a value that is no 64-bit whole number, as
    // the optional is empty then.
    if (!i || *i < lo || *i > hi) throw Bad{where + ": " + what + ", not " + DescribeJson(v)};
    return *i;
}

// The screen sizes a recording may name: the window's, and every resize in it.
constexpr int64_t kMinScreen = 16, kMaxScreen = 16384;

// Reads what EventJson wrote. Exactly one member is required because an object with two kinds
// would not say which came first, and the order of input matters to a replay.
InputEvent ReadEvent(const json& j, const std::string& where) {
    if (!j.is_object() || j.size() != 1)
        throw Bad{where + ": expected one of press, move, release, back, pause, resize"};
    const std::string key = j.begin().key();
    const json& v = j.begin().value();
    InputEvent e;
    // The key is matched by trying each kind's own name, so a new kind must be added to this list
    // as well as to KindName, or its events are written but refused on reading.
    for (InputEvent::Kind k : {InputEvent::Kind::Press, InputEvent::Kind::Move, InputEvent::Kind::Release,
                               InputEvent::Kind::Back, InputEvent::Kind::Pause, InputEvent::Kind::Resize}) {
        if (key != KindName(k)) continue;
        e.kind = k;
        if (k == InputEvent::Kind::Back || k == InputEvent::Kind::Pause) {
            if (!v.is_boolean()) throw Bad{where + "." + key + ": expected true or false"};
            e.flag = v.get<bool>();
        } else if (k == InputEvent::Kind::Resize) {
            // Whole pixels, as a window reports them; the game divides by them.
            if (!v.is_array() || v.size() != 2) throw Bad{where + "." + key + ": expected [width, height]"};
            // Every whole number up to 16384 is exact in a float, so the cast back to int in
            // ApplyInput gives the same size.
            e.x = static_cast<float>(WholeIn(v[0], kMinScreen, kMaxScreen, where + "." + key + "[0]", "expected a width of 16 to 16384"));
            e.y = static_cast<float>(WholeIn(v[1], kMinScreen, kMaxScreen, where + "." + key + "[1]", "expected a height of 16 to 16384"));
        } else {
            if (!v.is_array() || v.size() != 2) throw Bad{where + "." + key + ": expected [x, y]"};
            e.x = Number(v[0], where + "." + key + "[0]");
            e.y = Number(v[1], where + "." + key + "[1]");
        }
        return e;
    }
    // Reached when no kind matched. The key comes from the file, so it goes through QuoteText
    // before it is put in the message.
    throw Bad{where + ": unknown input " + QuoteText(key) + " (press, move, release, back, pause, resize)"};
}

// Times are stored as ISO 8601 text, which ReadReads parses again; the order is kept because
// playback hands the readings out in sequence.
json ReadsJson(const std::vector<DateTime>& reads) {
    json out = json::array();
    for (const DateTime& d : reads) out.push_back(FormatIso8601(d));
    return out;
}

std::vector<DateTime> ReadReads(const json& j, const std::string& where) {
    std::vector<DateTime> out;
    // Null stands for an absent key. WriteRecording leaves clock_reads out of a turn that read
    // nothing, so this has to mean an empty list and not an error.
    if (j.is_null()) return out;
    if (!j.is_array()) throw Bad{where + ": expected an array of times"};
    for (size_t i = 0; i < j.size(); ++i) {
        // The type is tested before get, so a number in the list gets the message below with its
        // index and not the JSON library's type error.
        const auto t = j[i].is_string() ? ParseIso8601(j[i].get<std::string>()) : std::nullopt;
        if (!t) throw Bad{fmt::format("{}[{}]: expected a time such as \"{}\"", where, i, DeviceClock::kDefaultStart)};
        out.push_back(*t);
    }
    return out;
}

// Folds bytes into a running hash, so calls can be chained by passing the last result as h. The
// char is taken as unsigned because a negative one would sign-extend and change the upper bits.
// The multiplier and the starting value in LevelSetHash are part of the format: changing either
// makes existing recordings fail their levels_hash check.
uint64_t Fnv(uint64_t h, const std::string& bytes) {
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

}  // namespace

// Pointer events go to the world's pointer queue, while back, pause and resize are set directly.
// ReplayTurns relies on that: it applies a turn's input first and then asks the world whether it
// is paused.
void ApplyInput(World& world, const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::Press: world.pointer().QueuePress({e.x, e.y}); break;
        case InputEvent::Kind::Move: world.pointer().QueueMove({e.x, e.y}); break;
        case InputEvent::Kind::Release: world.pointer().QueueRelease({e.x, e.y}); break;
        case InputEvent::Kind::Back: InputDevices::SetBack(e.flag); break;
        case InputEvent::Kind::Pause: world.SetApplicationPaused(e.flag); break;
        case InputEvent::Kind::Resize: Screen::SetSize(static_cast<int>(e.x), static_cast<int>(e.y)); break;
    }
}

// Returns 16 hex digits built from each file's path relative to the folder and its contents.
// Because the paths are relative, a copy of the folder elsewhere hashes the same, while renaming a
// file changes the result.
std::string LevelSetHash(const std::string& levelsDir) {
    const std::string dir = levelsDir.empty() ? LevelFiles::DefaultDirectory() : levelsDir;
    // The files the game loads: the folder's and its bonus/ folder's, no deeper, so a recording
    // naming "/" cannot send the hash through the whole disk.
    std::vector<std::string> files;
    for (const char* sub : {"", "bonus"}) {
        // With an error code the iterator doesn't throw when the folder can't be opened but starts
        // at its end, so a set without bonus/ just adds no files.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(fs::path(dir) / sub, ec))
            if (e.is_regular_file() && e.path().extension() == ".json")
                files.push_back(fs::relative(e.path(), dir).string());
    }
    // Directory iteration has no defined order, so without the sort the same files could hash
    // differently on another machine.
    std::sort(files.begin(), files.end());
    uint64_t h = 14695981039346656037ull;
    for (const std::string& f : files) {
        // Through the reader of every outside file: at most its cap, never a device.
        std::string text;
        InputFileError unreadable;
        // A file that can't be read still counts: its error message is hashed in place of its
        // contents, so the result differs from that of a folder without the file.
        if (!ReadInputFile((fs::path(dir) / f).string(), text, unreadable)) text = unreadable.message;
        // The name is hashed before the text, with a newline between them to mark where the name
        // ends.
        h = Fnv(Fnv(h, f + '\n'), text);
    }
    return fmt::format("{:016x}", h);
}

// Builds the text in two parts, the settings as one object and the turns as separate lines, then
// joins them into a single JSON object. Returns false with a message in error when the stream
// reports a failure.
bool WriteRecording(const std::string& path, const Recording& r, std::string& error) {
    std::vector<std::string> turns;
    for (const RecordedTurn& t : r.turns) {
        // The ordered type keeps members as inserted, so dt comes first on each line. Members at
        // their default are left out to keep lines short: a plain frame without input, callbacks
        // or clock readings is just its dt.
        nlohmann::ordered_json turn{{"dt", t.dt}};
        if (t.kind != TurnKind::Frame) turn["kind"] = TurnName(t.kind);
        if (!t.input.empty()) {
            json in = json::array();
            for (const InputEvent& e : t.input) in.push_back(EventJson(e));
            turn["input"] = std::move(in);
        }
        if (t.handedOver) turn["handed_over"] = t.handedOver;
        if (!t.clockReads.empty()) turn["clock_reads"] = ReadsJson(t.clockReads);
        turns.push_back(turn.dump());
    }
    json saved = json::array();
    for (const SettingValue& v : r.saved) saved.push_back(SavedJson(v));
    // Ordered so that the format number leads the file and the settings keep this sequence.
    const nlohmann::ordered_json head{{"frostaloo_recording", Recording::kFormat},
                                      {"version", r.version},
                                      {"seed", r.seed},
                                      {"screen", {r.width, r.height}},
                                      {"memory_mb", r.memoryMB},
                                      {"levels", r.levelsDir},
                                      {"levels_hash", r.levelsHash},
                                      {"script", r.script},
                                      {"services", r.services},
                                      {"ads", r.ads},
                                      {"saved", saved},
                                      {"device_clock", r.systemClock ? "system" : "world"},
                                      {"clock_reads_at_end", ReadsJson(r.endClockReads)}};
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    // The settings first, then one turn a line, so a long recording stays readable and diffable.
    // A byte that is not UTF-8 (a level folder named in Latin-1) is replaced, not thrown on.
    std::string text = head.dump(-1, ' ', false, json::error_handler_t::replace);
    // Removes the closing brace of the settings object so that "turns" can be added as its last
    // member; the brace written after the loop closes it again. This works because the object is
    // never empty, so the comma that follows is valid.
    text.pop_back();
    f << text << ",\n\"turns\": [";
    // The separator comes before each turn, with no comma for the first, so the list has no
    // trailing comma and an empty one is still valid JSON.
    for (size_t i = 0; i < turns.size(); ++i) f << (i ? ",\n" : "\n") << turns[i];
    f << "\n]}\n";
    if (!f) {
        error = path + ": the recording cannot be written";
        return false;
    }
    return true;
}

// Checks the format and version before the rest, so a file from another game version is refused
// for that reason and not for some field it lacks. The result is built in a local Recording.
bool LoadRecording(const std::string& path, Recording& out, std::string& error) {
    // The one reader of outside JSON: a regular file under its cap, numbers in range, no key
    // twice, nesting bounded; its line names the file.
    json j;
    if (!ReadJsonFile(path, j, error)) return false;
    try {
        if (!j.is_object()) throw Bad{"not a recording (not a JSON object)"};
        if (!j.contains("frostaloo_recording")) throw Bad{"not a recording (no \"frostaloo_recording\")"};
        if (j["frostaloo_recording"] != Recording::kFormat)
            throw Bad{fmt::format("frostaloo_recording: format {} is not this game's format {}",
                                  DescribeJson(j["frostaloo_recording"]), Recording::kFormat)};
        Recording r;
        // A missing version reads as empty text and is then refused by the comparison, just like a
        // different one.
        r.version = j.value("version", "");
        if (r.version != Application::version())
            throw Bad{"version: recorded by frostaloo " + EscapeText(r.version) + ", this is frostaloo " +
                      Application::version() +
                      "; a replay on another version of the game would not play the same, so it is refused"};
        // Only a non-negative whole number parses as unsigned, so -1 and 1.0 are refused, while
        // the full 64-bit range is kept.
        if (!j.contains("seed") || !j["seed"].is_number_unsigned()) throw Bad{"seed: expected a whole number"};
        r.seed = j["seed"].get<uint64_t>();
        // value returns a copy, which the const reference keeps alive for the rest of the block. A
        // missing key gives null, which fails the array test and so gets the same message.
        const json& screen = j.value("screen", json());
        if (!screen.is_array() || screen.size() != 2 || !screen[0].is_number_integer() ||
            !screen[1].is_number_integer())
            throw Bad{"screen: expected [width, height]"};
        // Checked as 64-bit numbers: narrowed first, 4294967312 would pass as 16.
        r.width = static_cast<int>(WholeIn(screen[0], kMinScreen, kMaxScreen, "screen", "not a screen size"));
        r.height = static_cast<int>(WholeIn(screen[1], kMinScreen, kMaxScreen, "screen", "not a screen size"));
        const json& memory = j.value("memory_mb", json());
        // A number above the signed 64-bit range turns negative in get and is caught by the first
        // test. The upper limit of 16777216 then makes the narrowing to int below harmless.
        if (!memory.is_number_integer() || memory.get<int64_t>() <= 0 || memory.get<int64_t>() > (1 << 24))
            throw Bad{"memory_mb: expected a whole number of megabytes"};
        r.memoryMB = memory.get<int>();
        r.levelsDir = j.value("levels", "");
        r.levelsHash = j.value("levels_hash", "");
        // Hashes the folder as it is now. A recording without levels_hash reads as empty text,
        // which never equals the 16 digits, so it is refused too.
        if (const std::string now = LevelSetHash(r.levelsDir); now != r.levelsHash)
            throw Bad{"levels_hash: the level files in " +
                      (r.levelsDir.empty() ? LevelFiles::DefaultDirectory() : r.levelsDir) +
                      " are not the ones recorded (recorded " + r.levelsHash + ", now " + now +
                      "); a replay on other levels would not play the same, so it is refused"};
        // These three are kept as raw JSON, null when absent; nothing here looks inside them.
        r.script = j.value("script", json());
        r.services = j.value("services", json());
        r.ads = j.value("ads", json());
        const json& saved = j.value("saved", json::array());
        for (size_t i = 0; i < saved.size(); ++i) {
            const json& s = saved[i];
            const std::string where = fmt::format("saved[{}]", i);
            // contains has to come before the index, because indexing a const JSON object with a
            // missing key is undefined behaviour.
            if (!s.is_object() || !s.contains("key") || !s["key"].is_string())
                throw Bad{where + ": expected {key, int|float|text}"};
            SettingValue v;
            v.key = s["key"];
            // The first of int, float and text that is present with a fitting type wins. An int
            // holding 1.5 is passed over here and ends in the error below unless another member
            // fits.
            if (s.contains("int") && s["int"].is_number_integer()) {
                const std::optional<int32_t> i = JsonInt32(s["int"]);
                if (!i) throw Bad{where + ".int: " + DescribeJson(s["int"]) + " is not a 32-bit integer"};
                v.type = SettingType::Int, v.i = *i;
            } else if (s.contains("float") && s["float"].is_number()) {
                v.type = SettingType::Float, v.f = Number(s["float"], where + ".float");
            } else if (s.contains("text") && s["text"].is_string()) {
                v.type = SettingType::Text, v.s = s["text"];
            } else {
                throw Bad{where + ": expected one of int, float, text"};
            }
            r.saved.push_back(std::move(v));
        }
        const std::string clock = j.value("device_clock", "world");
        if (clock != "system" && clock != "world") throw Bad{"device_clock: " + QuoteText(clock) + " is not system or world"};
        r.systemClock = clock == "system";
        r.endClockReads = ReadReads(j.value("clock_reads_at_end", json()), "clock_reads_at_end");
        const json& turns = j.value("turns", json());
        if (!turns.is_array()) throw Bad{"turns: expected an array"};
        for (size_t i = 0; i < turns.size(); ++i) {
            const json& t = turns[i];
            const std::string where = fmt::format("turns[{}]", i);
            if (!t.is_object()) throw Bad{where + ": expected an object"};
            RecordedTurn turn;
            turn.dt = Number(t.value("dt", json()), where + ".dt");
            // Written as a negated range so that a NaN, for which both comparisons are false,
            // would be refused as well.
            if (!(turn.dt >= 0 && turn.dt <= 1)) throw Bad{where + ".dt: expected 0 to 1 s"};
            // The default must match what WriteRecording leaves out, which is the kind of a plain
            // frame.
            const std::string kind = t.value("kind", "frame");
            if (kind == "paused")
                turn.kind = TurnKind::Paused;
            else if (kind == "asleep")
                turn.kind = TurnKind::Asleep;
            else if (kind != "frame")
                throw Bad{where + ".kind: " + QuoteText(kind) + " is not frame, paused or asleep"};
            if (t.contains("input")) {
                if (!t["input"].is_array()) throw Bad{where + ".input: expected an array"};
                for (size_t k = 0; k < t["input"].size(); ++k)
                    turn.input.push_back(ReadEvent(t["input"][k], fmt::format("{}.input[{}]", where, k)));
            }
            const json& handed = t.value("handed_over", json(0));
            // Allows 0 to 1000000. The range is checked on the 64-bit value, so 4294967297 is
            // refused here and can't wrap to 1 in the uint32_t below.
            if (!handed.is_number_integer() || handed.get<int64_t>() < 0 || handed.get<int64_t>() > 1000000)
                throw Bad{where + ".handed_over: expected a whole number"};
            turn.handedOver = handed.get<uint32_t>();
            turn.clockReads = ReadReads(t.value("clock_reads", json()), where + ".clock_reads");
            r.turns.push_back(std::move(turn));
        }
        // Assigned only after all checks have passed, so a refused file leaves the caller's
        // recording as it was.
        out = std::move(r);
        return true;
    } catch (const Bad& b) {
        error = path + ": " + b.what;
        return false;
    } catch (const json::exception& e) {
        // Catches a wrong type met by value or get, for example "levels": 5 where text is asked
        // for, so these files also end in false and one line of error.
        error = path + ": not a recording (" + JsonLibraryError(e) + ")";
        return false;
    }
}

// Must run before the first turn, since EndTurn measures from the callback count and clock
// readings set up here. A previous recording held by this object is dropped.
void Recorder::Begin(const RunSession& session, uint64_t seed, int width, int height, const std::string& levelsDir,
                     const std::string& scriptPath) {
    rec_ = Recording{};
    rec_.version = Application::version();
    rec_.seed = seed;
    rec_.width = width, rec_.height = height;
    rec_.memoryMB = SystemInfo::systemMemorySize();
    // Made absolute so that a replay started from another working directory finds the same folder.
    // Empty stays empty and stands for the default folder when the recording is loaded.
    rec_.levelsDir = levelsDir.empty() ? "" : fs::absolute(levelsDir).string();
    rec_.levelsHash = LevelSetHash(levelsDir);
    if (!scriptPath.empty()) {
        // The session has read and accepted it already.
        std::string unused;
        if (!ReadJsonFile(scriptPath, rec_.script, unused)) rec_.script = nullptr;
    }
    rec_.services = session.servicesConfig();
    rec_.ads = session.adsConfig();
    rec_.saved = SavedSettings::Current().All();
    rec_.systemClock = DeviceClock::usesSystemClock();
    reads_.clear();
    // The observer holds this, so the Recorder must stay alive and in place until End takes the
    // observer away. On the world's clock nothing is collected, and the recording's clock lists
    // stay empty.
    if (rec_.systemClock) DeviceClock::ObserveSystemReads([this](const DateTime& t) { reads_.push_back(t); });
    // HandedOver is a running total. Taking it here keeps callbacks handed over during startup out
    // of the first turn.
    handed_ = MainThread::HandedOver();
}

void Recorder::End() {
    // Readings made after the last EndTurn, the dump's among them, are still in reads_ and go
    // here. Called before the dump, this would leave the replay's dump without its readings.
    rec_.endClockReads = std::move(reads_);
    reads_.clear();
    DeviceClock::ObserveSystemReads(nullptr);
}

void Recorder::EndTurn(float dt, TurnKind kind) {
    const uint64_t now = MainThread::HandedOver();
    // Stores the callbacks as a difference: with 40 at the last turn's end and 43 now, the turn
    // gets 3. Input and readings are moved out, and the clear calls below are needed because a
    // moved-from vector has no guaranteed contents.
    rec_.turns.push_back({dt, kind, std::move(pending_), static_cast<uint32_t>(now - handed_), std::move(reads_)});
    pending_.clear();
    reads_.clear();
    handed_ = now;
}

// Each turn applies its input, queues its clock readings, runs as a frame or paused tick, and then
// compares what happened with the recording. A difference is noted but doesn't stop the run.
bool ReplayTurns(RunSession& session, const Recording& r, std::string& divergence) {
    World& world = session.world();
    size_t current = 0;
    // Each turn hands over no more callbacks than it did when recorded; one that is due but was
    // handed over later in play waits for its turn.
    MainThread::SetHandOverLimit([&] { return static_cast<size_t>(r.turns[current].handedOver); });
    int diverged = 0;
    double start = 0;  // the clock as the turn begins
    auto note = [&](size_t turn, const std::string& what) {
        // Only the first five differences are written out, since one early difference tends to
        // cause many more; later ones just raise the count.
        if (++diverged <= 5) divergence += fmt::format("turn {} (clock {:.3f} s): {}\n", turn, start, what);
    };
    // The session read the phone's own clock: it gets back exactly what it read, turn by turn.
    if (r.systemClock) DeviceClock::PlayBack({});
    for (; current < r.turns.size() && !session.failed() && !Application::quitRequested(); ++current) {
        const RecordedTurn& t = r.turns[current];
        for (const InputEvent& e : t.input) ApplyInput(world, e);
        // The missed count is taken as a baseline so that the check after the turn sees only
        // readings missed during it.
        const size_t missed = r.systemClock ? DeviceClock::playbackMissed() : 0;
        if (r.systemClock) DeviceClock::PlayBack(t.clockReads);
        const uint64_t before = MainThread::HandedOver();
        start = world.clock();
        const bool paused = world.applicationPaused();
        if (paused != (t.kind != TurnKind::Frame))
            note(current, std::string("the recording ran ") + TurnName(t.kind) + ", the replay is " +
                              (paused ? "paused" : "running"));
        // The world's own pause state picks the branch, not the recorded kind, so after a pause
        // mismatch the replay follows the game as it now is.
        if (paused) {
            session.TickPaused(t.dt);
            // With an ad card up, play lets the card's buttons take presses between ticks.
            if (t.kind == TurnKind::Paused) world.pointer().ApplyQueued();
        } else {
            world.RunFrame(t.dt);
        }
        const uint64_t handed = MainThread::HandedOver() - before;
        if (handed != t.handedOver)
            note(current, fmt::format("handed over {} service callbacks, the recording {}", handed, t.handedOver));
        if (r.systemClock && (DeviceClock::playbackLeft() > 0 || DeviceClock::playbackMissed() > missed)) {
            // The count is the recorded readings that were used plus those asked for beyond the
            // list. With 2 recorded and 3 asked for, that is 2 - 0 + 1 = 3; with only 1 asked for,
            // it is 2 - 1 + 0 = 1.
            note(current,
                 fmt::format("read the device clock {} times, the recording {}",
                             t.clockReads.size() - DeviceClock::playbackLeft() + DeviceClock::playbackMissed() - missed,
                             t.clockReads.size()));
        }
    }
    // Queued after the loop so that the dump, which runs once this has returned, gets the readings
    // the recorded dump got.
    if (r.systemClock) DeviceClock::PlayBack(r.endClockReads);
    MainThread::SetHandOverLimit(nullptr);
    if (diverged > 5) divergence += fmt::format("... {} turns in all left the recording\n", diverged);
    return diverged == 0;
}

}  // namespace fl::app
