#include "platform/saved_settings.h"

#include <atomic>
#include <functional>
#include <map>

namespace fl {
namespace {

// The fallback store: same typing rules as the database, nothing survives the process.
class MemorySettings final : public SavedSettings {
public:
    explicit MemorySettings(std::vector<SettingValue> values) {
        for (SettingValue& v : values) {
            std::string key = v.key;
            values_.insert_or_assign(std::move(key), std::move(v));
        }
    }

    int32_t GetInt(std::string_view key, int32_t def) override {
        const SettingValue* v = Find(key, SettingType::Int);
        return v ? v->i : def;
    }
    float GetFloat(std::string_view key, float def) override {
        const SettingValue* v = Find(key, SettingType::Float);
        return v ? v->f : def;
    }
    std::string GetString(std::string_view key, std::string_view def) override {
        const SettingValue* v = Find(key, SettingType::Text);
        return v ? v->s : std::string(def);
    }

    bool SetInt(std::string_view key, int32_t value) override {
        Slot(key, SettingType::Int).i = value;
        return false;
    }
    bool SetFloat(std::string_view key, float value) override {
        Slot(key, SettingType::Float).f = value;
        return false;
    }
    bool SetString(std::string_view key, std::string_view value) override {
        Slot(key, SettingType::Text).s = value;
        return false;
    }

    bool HasKey(std::string_view key) override { return values_.find(key) != values_.end(); }
    bool DeleteKey(std::string_view key) override {
        auto it = values_.find(key);
        if (it != values_.end()) values_.erase(it);
        return false;
    }
    bool DeleteAll() override {
        values_.clear();
        return false;
    }

    std::vector<SettingValue> All() override {
        std::vector<SettingValue> out;
        out.reserve(values_.size());
        for (const auto& [key, value] : values_) out.push_back(value);
        return out;
    }

private:
    const SettingValue* Find(std::string_view key, SettingType type) const {
        auto it = values_.find(key);
        return it != values_.end() && it->second.type == type ? &it->second : nullptr;
    }

    // A write replaces the old row whole, so a key rewritten with another type keeps no stale
    // value of the old one (All() would otherwise show it).
    SettingValue& Slot(std::string_view key, SettingType type) {
        auto it = values_.find(key);
        if (it == values_.end()) it = values_.emplace(std::string(key), SettingValue{}).first;
        SettingValue& v = it->second;
        v = SettingValue{};
        v.key = it->first;
        v.type = type;
        return v;
    }

    // std::less<> compares bytes like SQLite's BINARY collation, so All() lists keys in the
    // same order whichever store serves.
    std::map<std::string, SettingValue, std::less<>> values_;
};

// Holds the installed store. Its destructor runs during static destruction; a late caller
// (another static's destructor saving something) then gets a leaked memory store instead of a
// dangling one.
bool g_holderGone = false;
struct Holder {
    std::unique_ptr<SavedSettings> store;
    ~Holder() {
        store.reset();
        g_holderGone = true;
    }
};

Holder& TheHolder() {
    static Holder holder;
    return holder;
}

}  // namespace

std::unique_ptr<SavedSettings> MakeMemorySettings(std::vector<SettingValue> values) {
    return std::make_unique<MemorySettings>(std::move(values));
}

namespace {
std::atomic<SavedSettings::WriteListener> g_writeListener{nullptr};
}

void SavedSettings::SetWriteListener(WriteListener listener) { g_writeListener = listener; }
SavedSettings::WriteListener SavedSettings::writeListener() { return g_writeListener; }

SavedSettings& SavedSettings::Current() {
    if (g_holderGone) {
        static SavedSettings* late = MakeMemorySettings().release();
        return *late;
    }
    Holder& h = TheHolder();
    if (!h.store) h.store = MakeMemorySettings();
    return *h.store;
}

void SavedSettings::Install(std::unique_ptr<SavedSettings> store) {
    if (g_holderGone) return;
    Holder& h = TheHolder();
    h.store = store ? std::move(store) : MakeMemorySettings();
}

}  // namespace fl
