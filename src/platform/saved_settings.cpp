#include "platform/saved_settings.h"

#include <atomic>
#include <functional>
#include <map>

#include "platform/log.h"
#include "platform/text_escape.h"

namespace fl {

SettingsGroup& SettingsGroup::SetInt(std::string_view key, int32_t value) {
    Change c{Change::Kind::Write, std::string(key), SettingType::Int};
    c.i = value;
    changes_.push_back(std::move(c));
    return *this;
}

SettingsGroup& SettingsGroup::SetFloat(std::string_view key, float value) {
    Change c{Change::Kind::Write, std::string(key), SettingType::Float};
    c.f = value;
    changes_.push_back(std::move(c));
    return *this;
}

SettingsGroup& SettingsGroup::SetString(std::string_view key, std::string_view value) {
    Change c{Change::Kind::Write, std::string(key), SettingType::Text};
    c.s = value;
    changes_.push_back(std::move(c));
    return *this;
}

SettingsGroup& SettingsGroup::DeleteKey(std::string_view key) {
    changes_.push_back(Change{Change::Kind::Delete, std::string(key)});
    return *this;
}

namespace {

SavedSettings::GroupFault& FaultSlot() {
    static SavedSettings::GroupFault fault;
    return fault;
}

// The fallback store: same typing rules as the database, nothing survives the process.
class MemorySettings final : public SavedSettings {
public:
    // `unwritable`: the path of the file this store stands in for, when that file could not be
    // written (groups are then refused); empty for a plain memory store.
    explicit MemorySettings(std::vector<SettingValue> values, std::string unwritable = {})
        : unwritable_(std::move(unwritable)) {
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

    // Works on a copy and swaps it in at the end, so a change failing halfway leaves the
    // store exactly as it was.
    bool Write(const SettingsGroup& group) override {
        if (!unwritable_.empty()) {
            // A group pays for something (coins for an item, a day's claim for its prize); one
            // that cannot be kept must not be shown as done, so none of it lands.
            if (!group.empty())
                Log::Errorf("Saved settings '{}' cannot be written: a grouped write of {} keys (first '{}') was not "
                            "saved",
                            unwritable_, group.changes().size(), EscapeText(group.changes().front().key));
            return group.empty();
        }
        MemorySettings next({});
        next.values_ = values_;
        size_t k = 0;
        for (const SettingsGroup::Change& c : group.changes()) {
            ++k;
            if (const auto& fault = SavedSettings::groupFault(); fault && fault(k, c.key)) {
                Log::Errorf("Saved settings (memory): could not write key '{}' (change {} of {}); "
                            "none of the group was saved",
                            EscapeText(c.key), k, group.changes().size());
                return false;
            }
            if (c.kind == SettingsGroup::Change::Kind::Delete) {
                next.DeleteKey(c.key);
                continue;
            }
            switch (c.type) {
                case SettingType::Int: next.SetInt(c.key, c.i); break;
                case SettingType::Float: next.SetFloat(c.key, c.f); break;
                case SettingType::Text: next.SetString(c.key, c.s); break;
            }
        }
        values_.swap(next.values_);
        return true;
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
    std::string unwritable_;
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

std::unique_ptr<SavedSettings> MakeUnwritableSettings(std::string path, std::vector<SettingValue> values) {
    return std::make_unique<MemorySettings>(std::move(values), std::move(path));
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

void SavedSettings::SetGroupFault(GroupFault fault) { FaultSlot() = std::move(fault); }
const SavedSettings::GroupFault& SavedSettings::groupFault() { return FaultSlot(); }

void SavedSettings::Install(std::unique_ptr<SavedSettings> store) {
    if (g_holderGone) return;
    Holder& h = TheHolder();
    h.store = store ? std::move(store) : MakeMemorySettings();
}

}  // namespace fl
