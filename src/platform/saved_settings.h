#pragma once
// The saved-settings store: typed values under string keys that outlive the process.
// A write that returns true is durable when the call returns; there is no explicit save. A write
// that returns false changed what this run reads but will not be there next time (the memory
// store, a store on a full disk or in a folder the game may not write).
// Keys are case-sensitive and taken byte for byte (quotes, spaces, SQL-looking text included).
// Writing a key with another type replaces both its type and its value.
// Called from the main thread; a store may be destroyed at any time after its last call.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fl {

enum class SettingType { Int, Float, Text };

// Several changes that must land together or not at all: coins paid and the item they bought,
// a prize and the claim that pays it. Built up by value, handed to SavedSettings::Write.
class SettingsGroup {
public:
    struct Change {
        enum class Kind { Write, Delete };
        Kind kind;
        std::string key;
        SettingType type = SettingType::Int;  // of a write
        int32_t i = 0;
        float f = 0.0f;
        std::string s;
    };

    SettingsGroup& SetInt(std::string_view key, int32_t value);
    SettingsGroup& SetFloat(std::string_view key, float value);
    SettingsGroup& SetString(std::string_view key, std::string_view value);
    SettingsGroup& DeleteKey(std::string_view key);

    const std::vector<Change>& changes() const { return changes_; }
    bool empty() const { return changes_.empty(); }

private:
    std::vector<Change> changes_;
};

struct SettingValue {
    std::string key;
    SettingType type;
    int32_t i = 0;
    float f = 0.0f;
    std::string s;
};

class SavedSettings {
public:
    virtual ~SavedSettings() = default;

    // A key that is absent, or was written with another type, reads as the caller's default.
    virtual int32_t GetInt(std::string_view key, int32_t def = 0) = 0;
    virtual float GetFloat(std::string_view key, float def = 0.0f) = 0;
    virtual std::string GetString(std::string_view key, std::string_view def = "") = 0;

    // True when the change is kept for the next run.
    virtual bool SetInt(std::string_view key, int32_t value) = 0;
    virtual bool SetFloat(std::string_view key, float value) = 0;
    virtual bool SetString(std::string_view key, std::string_view value) = 0;

    virtual bool HasKey(std::string_view key) = 0;
    virtual bool DeleteKey(std::string_view key) = 0;
    virtual bool DeleteAll() = 0;

    // Every stored value, sorted by key (the sim dump lists them).
    virtual std::vector<SettingValue> All() = 0;

    // Applies every change of `group` in order, all or none: true when all landed (durably in a
    // database store, like a single write that returns true; in memory in the memory store),
    // false when none did, with one error line naming the store and the key that failed. A
    // store standing in for a file that cannot be written lands no group at all. A process
    // killed during the call leaves either the whole group or nothing of it.
    virtual bool Write(const SettingsGroup& group) = 0;

    // True when a write that returns true has also been flushed to the disk, so it outlives a
    // power cut and not only the process (see SettingsSync).
    virtual bool syncsToDisk() const { return false; }

    // Fault injection for tests: while set, every store asks the hook before the k-th change
    // (1-based) of each group it writes; true makes that change fail, so the group is
    // abandoned halfway. A hook may also end the process there (a kill between statements).
    // Pass an empty function to remove it.
    using GroupFault = std::function<bool(size_t k, std::string_view key)>;
    static void SetGroupFault(GroupFault fault);
    static const GroupFault& groupFault();

    // The process-wide store the game reads and writes. Until one is installed, an in-memory
    // store serves (tests that never open a database still work). Installing replaces (and
    // closes) the previous store, so never keep the reference across an Install; installing
    // nullptr goes back to a fresh in-memory store.
    static SavedSettings& Current();
    static void Install(std::unique_ptr<SavedSettings> store);

    // Durability checks (the kill trials) listen to every write a database store makes: it is
    // told `Begin` before the write goes to the file and `Kept` once it is durable, or `Failed`.
    // `value` is null for a delete; a `DeleteAll` has an empty key. Null stops listening.
    enum class WriteStage { Begin, Kept, Failed };
    using WriteListener = void (*)(WriteStage stage, std::string_view key, const SettingValue* value);
    static void SetWriteListener(WriteListener listener);
    static WriteListener writeListener();
};

// An in-memory store with the same typing rules (tests and the fallback before start-up),
// optionally starting from `values`. Its single writes report false: nothing outlives the
// process; a grouped write lands in memory and reports true.
std::unique_ptr<SavedSettings> MakeMemorySettings(std::vector<SettingValue> values = {});

// The memory store OpenSqliteSettings falls back on when the file at `path` is there but cannot
// be written: it starts from `values` (what the file holds, or nothing when it could not even be
// read), single writes change what this run reads and report false, and a grouped write lands
// nothing and reports false with one error line naming `path`, so nothing that pays for
// something is shown as done when it will not be kept.
std::unique_ptr<SavedSettings> MakeUnwritableSettings(std::string path, std::vector<SettingValue> values = {});

// Opens (or creates) the SQLite store at `path`.
//  - Only proof of damage condemns a file: not a database, corrupt, a failed quick check, or a
//    schema that holds anything but the settings table (and its own index). Such a file is
//    moved aside as "<path>.broken-<timestamp>" (never replacing an earlier one), one error is
//    logged, and a fresh empty store is used at `path`; if even that fails, a memory store.
//  - A store that cannot be written now (a full disk, a read-only file or folder, no permission,
//    another process holding it, an I/O error) is left exactly as it is: its values are copied
//    into a memory store so the player still sees them, one error says that changes made this
//    run will not be kept, every write reports false and every grouped write is refused
//    (MakeUnwritableSettings). When it cannot even be read, the run starts from defaults in
//    such a store, the file still untouched.
// An empty `path` means "no data folder": an in-memory store.
// Floats are kept as their exact 32-bit pattern, so every value (-0, NaN payloads) reads back
// bit-identical. A row whose stored value does not fit its type (text that is not UTF-8
// included) reads as the default and is reported once, naming the file and the key; it is
// never rewritten behind the player's back.
// `sync`: Full waits for the disk on every write (the player's store, a named --data-dir, the
// kill trials); None leaves the flush to the operating system, which still keeps every write
// through a killed process but not through a power cut. Only for a store in a fresh temporary
// folder that is removed when the run ends, where waiting on the disk buys nothing.
enum class SettingsSync { Full, None };
std::unique_ptr<SavedSettings> OpenSqliteSettings(const std::string& path, SettingsSync sync = SettingsSync::Full);

}  // namespace fl
