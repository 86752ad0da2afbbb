#pragma once
// The saved-settings store: typed values under string keys that outlive the process.
// Every write is durable when the call returns; there is no explicit save.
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

    virtual void SetInt(std::string_view key, int32_t value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;

    virtual bool HasKey(std::string_view key) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;

    // Every stored value, sorted by key (the sim dump lists them).
    virtual std::vector<SettingValue> All() = 0;

    // Applies every change of `group` in order, all or none: true when all landed (durably,
    // like a single write), false when none did, with one error line naming the store and the
    // key that failed. A process killed during the call leaves either the whole group or
    // nothing of it.
    virtual bool Write(const SettingsGroup& group) = 0;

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
};

// An in-memory store with the same typing rules (tests and the fallback before start-up).
std::unique_ptr<SavedSettings> MakeMemorySettings();

// Opens (or creates) the SQLite store at `path`. A file that cannot be opened or is not a
// valid store is moved aside as "<path>.broken-<timestamp>", one error is logged, and a fresh
// empty store is used at `path`; if even that fails, an in-memory store is returned.
// A store that is only busy (held by another process) is left alone and the run keeps its
// settings in memory. An empty `path` means "no data folder": an in-memory store.
// Floats are kept as their exact 32-bit pattern, so every value (-0, NaN payloads) reads back
// bit-identical. A row whose stored value does not fit its type reads as the default and is
// reported once, naming the file and the key; it is never rewritten behind the player's back.
std::unique_ptr<SavedSettings> OpenSqliteSettings(const std::string& path);

}  // namespace fl
