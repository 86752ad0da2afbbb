#pragma once
// The saved-settings store: typed values under string keys that outlive the process.
// Every write is durable when the call returns; there is no explicit save.
// Keys are case-sensitive and taken byte for byte (quotes, spaces, SQL-looking text included).
// Writing a key with another type replaces both its type and its value.
// Called from the main thread; a store may be destroyed at any time after its last call.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fl {

enum class SettingType { Int, Float, Text };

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
