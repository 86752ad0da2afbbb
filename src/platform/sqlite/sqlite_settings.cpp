// The saved-settings store on SQLite: one table, one row per key, each row tagged with its type.
//
//   settings(key TEXT PRIMARY KEY, type 'int' | 'float' | 'text', value)
//
// Ints are stored as INTEGER, text as TEXT, floats as the INTEGER holding their 32-bit pattern:
// a REAL column would turn NaN into NULL and is not guaranteed to keep -0, and the player's
// values must come back exactly as written. The value column has no declared type, so SQLite
// applies no affinity and never turns the text "123" into a number. There is deliberately no
// CHECK on the type: the integrity check verifies CHECKs, so one hand-edited row would condemn
// the whole file; rows are validated as they are read instead.
//
// Durability: WAL journal with synchronous=FULL, every write its own autocommit transaction,
// so a write that returned true survives the process being killed (and power loss); a store
// opened with SettingsSync::None (a run's own temporary folder) runs synchronous=OFF and keeps
// only the first of those. A grouped
// write is one IMMEDIATE transaction: a kill before its COMMIT leaves a WAL tail that recovery
// discards, so none of its rows appear.
//
// Only proof of damage condemns a file. A full disk, a read-only file or folder, a missing
// permission or a busy lock say nothing about the file: the player's values are still in it.
// Such a store is copied into memory through a read-only connection (or, where SQLite cannot
// even set up its shared memory, a private one), so the game shows them, and left untouched.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <optional>
#include <set>

#include "platform/log.h"
#include "platform/saved_settings.h"
#include "platform/text_escape.h"

namespace fl {
namespace {

constexpr int kBusyTimeoutMs = 2000;

const char* TypeName(SettingType t) {
    switch (t) {
        case SettingType::Int: return "int";
        case SettingType::Float: return "float";
        case SettingType::Text: return "text";
    }
    return "?";
}

std::optional<SettingType> ParseType(sqlite3_stmt* st, int col) {
    if (sqlite3_column_type(st, col) != SQLITE_TEXT) return std::nullopt;
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    if (std::strcmp(t, "int") == 0) return SettingType::Int;
    if (std::strcmp(t, "float") == 0) return SettingType::Float;
    if (std::strcmp(t, "text") == 0) return SettingType::Text;
    return std::nullopt;
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool NonEmptyFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// "file:" URI of a path, for the connections that need URI parameters.
std::string FileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    return uri + "?" + query;
}

// rename() would silently replace an existing file; a broken store is evidence we keep.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // The file system cannot do it atomically; the caller already checked the name is free.
    if (Exists(to)) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

// Moves the store and its -wal/-shm companions to "<path>.broken-<YYYYmmdd-HHMMSS>" (a counter
// is added when that name is taken). Returns the new name, or nullopt with `why` set.
std::optional<std::string> MoveAside(const std::string& path, std::string& why) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    static constexpr const char* kCompanions[] = {"-wal", "-shm"};
    for (int attempt = 1; attempt <= 100; ++attempt) {
        // Appended piecewise: g++ 12 warns falsely (-Wrestrict) on the chained operator+.
        std::string target = path;
        target += ".broken-";
        target += stamp;
        if (attempt > 1) {
            target += '-';
            target += std::to_string(attempt);
        }
        bool taken = Exists(target);
        for (const char* c : kCompanions) taken = taken || Exists(target + c);
        if (taken) continue;
        if (!RenameNoReplace(path, target)) {
            if (errno == EEXIST) continue;
            why = std::strerror(errno);
            return std::nullopt;
        }
        // A stale -wal left beside the fresh store could be replayed into it, so the
        // companions go too, under names SQLite would pair with the moved file.
        for (const char* c : kCompanions) {
            std::string from = path + c;
            if (Exists(from) && !RenameNoReplace(from, target + c)) {
                why = "moved the store to '" + target + "' but not its '" + c +
                      "' file: " + std::strerror(errno);
                return std::nullopt;
            }
        }
        return target;
    }
    why = "every '.broken-' name for this second is taken";
    return std::nullopt;
}

struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// Resets a cached statement when the call leaves: a stepped SELECT left un-reset would hold
// its read snapshot open and keep the WAL from ever being checkpointed.
struct InUse {
    sqlite3_stmt* st;
    ~InUse() {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
};

// Why opening failed, and whether the file is proven damaged (then it is moved aside) or only
// cannot be used the way we asked (then it is left exactly as it is).
struct OpenError {
    std::string why;
    bool damaged = false;
};

// How a connection reaches the file. Only ReadWrite ever changes it; the others exist to copy a
// store that cannot be written into memory.
enum class Access {
    ReadWrite,
    ReadOnly,   // the usual read-only connection (needs the -shm file to exist or be creatable)
    Immutable,  // reads the main file alone; only used when there is no -wal content to miss
    Private,    // exclusive locking: SQLite keeps its WAL index in the heap, no -shm at all
};

class SqliteSettings final : public SavedSettings {
public:
    static std::unique_ptr<SqliteSettings> Open(const std::string& path, Access access, OpenError& err,
                                                SettingsSync sync = SettingsSync::Full) {
        std::unique_ptr<SqliteSettings> s(new SqliteSettings(path, sync));
        if (!s->Connect(access, err)) return nullptr;
        return s;
    }

    ~SqliteSettings() override {
        std::lock_guard lock(mutex_);
        // Statements first: sqlite3_close refuses a connection that still has any.
        get_.reset();
        put_.reset();
        del_.reset();
        clear_.reset();
        all_.reset();
        begin_.reset();
        commit_.reset();
        rollback_.reset();
        if (db_) sqlite3_close_v2(db_);
        db_ = nullptr;
    }

    int32_t GetInt(std::string_view key, int32_t def) override {
        std::lock_guard lock(mutex_);
        InUse use{get_.get()};
        if (!Lookup(key, SettingType::Int)) return def;
        if (auto v = IntValue(key)) return *v;
        return def;
    }

    float GetFloat(std::string_view key, float def) override {
        std::lock_guard lock(mutex_);
        InUse use{get_.get()};
        if (!Lookup(key, SettingType::Float)) return def;
        if (auto v = FloatValue(key)) return *v;
        return def;
    }

    std::string GetString(std::string_view key, std::string_view def) override {
        std::lock_guard lock(mutex_);
        InUse use{get_.get()};
        if (!Lookup(key, SettingType::Text)) return std::string(def);
        if (auto v = TextValue(get_.get(), 1, key)) return std::move(*v);
        return std::string(def);
    }

    bool SetInt(std::string_view key, int32_t value) override {
        std::lock_guard lock(mutex_);
        InUse use{put_.get()};
        sqlite3_bind_int(put_.get(), 3, value);
        SettingValue v;
        v.type = SettingType::Int;
        v.i = value;
        return Put(key, v);
    }

    bool SetFloat(std::string_view key, float value) override {
        std::lock_guard lock(mutex_);
        InUse use{put_.get()};
        sqlite3_bind_int(put_.get(), 3, std::bit_cast<int32_t>(value));
        SettingValue v;
        v.type = SettingType::Float;
        v.f = value;
        return Put(key, v);
    }

    bool SetString(std::string_view key, std::string_view value) override {
        std::lock_guard lock(mutex_);
        InUse use{put_.get()};
        sqlite3_bind_text(put_.get(), 3, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        SettingValue v;
        v.type = SettingType::Text;
        // Only a listener needs its own copy of the text.
        if (SavedSettings::writeListener()) v.s = value;
        return Put(key, v);
    }

    bool HasKey(std::string_view key) override {
        std::lock_guard lock(mutex_);
        InUse use{get_.get()};
        BindKey(get_.get(), key);
        int rc = sqlite3_step(get_.get());
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) ReportOnce("read", key, sqlite3_errmsg(db_));
        return rc == SQLITE_ROW;
    }

    bool DeleteKey(std::string_view key) override {
        std::lock_guard lock(mutex_);
        InUse use{del_.get()};
        BindKey(del_.get(), key);
        return Write(del_.get(), "delete", key, nullptr);
    }

    bool DeleteAll() override {
        std::lock_guard lock(mutex_);
        InUse use{clear_.get()};
        return Write(clear_.get(), "delete every key", "", nullptr);
    }

    std::vector<SettingValue> All() override {
        std::lock_guard lock(mutex_);
        std::vector<SettingValue> out;
        if (empty_) return out;
        sqlite3_stmt* st = all_.get();
        InUse use{st};
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            std::string key(reinterpret_cast<const char*>(sqlite3_column_blob(st, 0)),
                            static_cast<size_t>(sqlite3_column_bytes(st, 0)));
            // The game's keys are plain names; a key that is not even UTF-8 was put there by hand
            // and nothing could ever read it by name.
            if (!IsUtf8(key)) {
                ReportOnce("read", key, "its key is not UTF-8");
                continue;
            }
            std::optional<SettingType> type = ParseType(st, 1);
            if (!type) {
                ReportOnce("read", key, "its type is not one of int, float, text");
                continue;
            }
            SettingValue v;
            v.key = key;
            v.type = *type;
            bool ok = false;
            switch (*type) {
                case SettingType::Int:
                    if (auto i = IntAt(st, 2, key)) v.i = *i, ok = true;
                    break;
                case SettingType::Float:
                    if (auto f = FloatAt(st, 2, key)) v.f = *f, ok = true;
                    break;
                case SettingType::Text:
                    if (auto s = TextValue(st, 2, key)) v.s = std::move(*s), ok = true;
                    break;
            }
            if (ok) out.push_back(std::move(v));
        }
        if (rc != SQLITE_DONE) ReportOnce("list", "", sqlite3_errmsg(db_));
        return out;
    }

    bool syncsToDisk() const override { return sync_ == SettingsSync::Full; }

    bool Write(const SettingsGroup& group) override {
        std::lock_guard lock(mutex_);
        if (group.empty()) return true;
        TellGroup(group, WriteStage::Begin);
        if (!StepOnce(begin_.get())) {
            Log::Errorf("Saved settings '{}': could not start a grouped write of {} keys (first '{}'): {}; "
                        "none of the group was saved",
                        path_, group.changes().size(), EscapeText(group.changes().front().key),
                        EscapeText(sqlite3_errmsg(db_), 200));
            TellGroup(group, WriteStage::Failed);
            return false;
        }
        size_t k = 0;
        for (const SettingsGroup::Change& c : group.changes()) {
            ++k;
            std::string why;
            if (const auto& fault = SavedSettings::groupFault(); fault && fault(k, c.key))
                why = "the write was made to fail";
            else if (!Apply(c))
                why = sqlite3_errmsg(db_);
            if (!why.empty()) {
                StepOnce(rollback_.get());
                Log::Errorf("Saved settings '{}': could not write key '{}' (change {} of {}): {}; "
                            "none of the group was saved",
                            path_, EscapeText(c.key), k, group.changes().size(), EscapeText(why, 200));
                TellGroup(group, WriteStage::Failed);
                return false;
            }
        }
        if (!StepOnce(commit_.get())) {
            std::string why = sqlite3_errmsg(db_);
            StepOnce(rollback_.get());
            Log::Errorf("Saved settings '{}': could not commit a grouped write of {} keys (first '{}'): {}; "
                        "none of the group was saved",
                        path_, group.changes().size(), EscapeText(group.changes().front().key), EscapeText(why, 200));
            TellGroup(group, WriteStage::Failed);
            return false;
        }
        TellGroup(group, WriteStage::Kept);
        return true;
    }

private:
    SqliteSettings(std::string path, SettingsSync sync) : path_(std::move(path)), sync_(sync) {}

    // A refusal that proves the file is not a sound store of ours.
    bool Damaged(OpenError& err, const std::string& why) {
        err.why = why;
        err.damaged = true;
        return false;
    }

    // SQLite's own verdict. Only "not a database" and "corrupt" are about the file; everything
    // else (I/O error, full, cannot open, read-only, permission, busy, out of memory) is about
    // the moment or the place.
    bool FailSqlite(OpenError& err, int rc) {
        int primary = rc & 0xff;
        err.why = EscapeText(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc), 200);
        err.damaged = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
        return false;
    }

    // Runs a one-row query and hands back its first column as text ("" when no row).
    int QueryText(const char* sql, std::string& out) {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql, -1, &raw, nullptr);
        Stmt st(raw);
        if (rc != SQLITE_OK) return rc;
        rc = sqlite3_step(st.get());
        out.clear();
        if (rc == SQLITE_ROW) {
            if (const unsigned char* t = sqlite3_column_text(st.get(), 0)) out = reinterpret_cast<const char*>(t);
            return SQLITE_OK;
        }
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // Checks the file before anything is written to it: a broken store must reach the
    // ".broken-" name byte for byte, so validation only reads (no journal-mode switch, no
    // checkpoint on close) until the file has proven to be ours. Only ReadWrite goes on to
    // write; the other kinds of access never change the file.
    bool Connect(Access access, OpenError& err) {
        int flags = SQLITE_OPEN_NOMUTEX;
        std::string name = path_;
        switch (access) {
            case Access::ReadWrite: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
            case Access::ReadOnly:
                flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
                name = FileUri(path_, "mode=ro");
                break;
            case Access::Immutable:
                flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
                name = FileUri(path_, "immutable=1");
                break;
            case Access::Private: flags |= SQLITE_OPEN_READWRITE; break;
        }
        int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) return FailSqlite(err, rc);
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        if (access == Access::Private &&
            (rc = sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr)) != SQLITE_OK)
            return FailSqlite(err, rc);

        std::string text;
        if ((rc = QueryText("PRAGMA quick_check(1)", text)) != SQLITE_OK) return FailSqlite(err, rc);
        // SQLite's report spans lines ("*** in database main ***\nPage 5: ..."); ours is one.
        if (text != "ok") return Damaged(err, "integrity check failed: " + EscapeText(text, 200));
        if (access == Access::ReadWrite && sqlite3_db_readonly(db_, "main") == 1) {
            err.why = "the file is read-only";
            return false;
        }

        bool fresh = false;
        if (!CheckSchema(err, fresh)) return false;
        if (access != Access::ReadWrite && fresh) {
            // Nothing to copy, and nothing to prepare statements against.
            empty_ = true;
            return true;
        }

        if (access == Access::ReadWrite) {
            // Before the switch to WAL, which on a fresh file is itself a write that would wait.
            const char* syncPragma =
                sync_ == SettingsSync::Full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF";
            if ((rc = sqlite3_exec(db_, syncPragma, nullptr, nullptr, nullptr)) != SQLITE_OK)
                return FailSqlite(err, rc);
            if ((rc = QueryText("PRAGMA journal_mode=WAL", text)) != SQLITE_OK) return FailSqlite(err, rc);
            if (text != "wal")
                Log::Infof("Saved settings '{}': WAL journal unavailable, using '{}' (still durable)", path_, text);
            if (fresh) {
                rc = sqlite3_exec(db_,
                                  "CREATE TABLE IF NOT EXISTS settings ("
                                  " key TEXT NOT NULL PRIMARY KEY,"
                                  " type TEXT NOT NULL,"
                                  " value"
                                  ") WITHOUT ROWID",
                                  nullptr, nullptr, nullptr);
                if (rc != SQLITE_OK) return FailSqlite(err, rc);
            }
        }

        struct {
            Stmt* slot;
            const char* sql;
        } statements[] = {
            {&get_, "SELECT type, value FROM settings WHERE key = ?1"},
            {&put_, "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3) "
                    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"},
            {&del_, "DELETE FROM settings WHERE key = ?1"},
            {&clear_, "DELETE FROM settings"},
            {&all_, "SELECT key, type, value FROM settings ORDER BY key"},
            // IMMEDIATE takes the write lock up front, so a busy database fails the group
            // before any of it is applied rather than at COMMIT.
            {&begin_, "BEGIN IMMEDIATE"},
            {&commit_, "COMMIT"},
            {&rollback_, "ROLLBACK"},
        };
        for (auto& st : statements) {
            sqlite3_stmt* raw = nullptr;
            rc = sqlite3_prepare_v3(db_, st.sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
            // The columns are right (checked above), so a statement that does not compile meets
            // a table of another make (no primary key on "key", for one).
            if ((rc & 0xff) == SQLITE_ERROR)
                return Damaged(err, "its settings table does not take the store's statements (" +
                                        EscapeText(sqlite3_errmsg(db_), 200) + ")");
            if (rc != SQLITE_OK) return FailSqlite(err, rc);
            st.slot->reset(raw);
        }
        // Proven ours: closing may now fold the WAL back into the file as usual.
        if (access == Access::ReadWrite) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return true;
    }

    // A store holds the settings table and, for a table with a rowid, its primary-key index;
    // nothing else. A trigger could eat every write and a view could answer in the table's
    // place, so a schema with anything more is not ours.
    bool CheckSchema(OpenError& err, bool& fresh) {
        std::string text;
        int rc;
        if ((rc = QueryText("SELECT count(*) FROM sqlite_schema", text)) != SQLITE_OK) return FailSqlite(err, rc);
        fresh = text == "0";
        if (fresh) return true;
        if ((rc = QueryText("SELECT group_concat(name, ',') FROM "
                            "(SELECT name FROM pragma_table_info('settings') ORDER BY cid)",
                            text)) != SQLITE_OK)
            return FailSqlite(err, rc);
        if (text != "key,type,value")
            return Damaged(err, text.empty() ? "it has no settings table"
                                             : "its settings table has columns (" + EscapeText(text) +
                                                   ") instead of (key,type,value)");
        if ((rc = QueryText("SELECT type || ' ' || quote(name) FROM sqlite_schema WHERE NOT ("
                            " (type = 'table' AND name = 'settings') OR"
                            " (type = 'index' AND tbl_name = 'settings' AND sql IS NULL)) LIMIT 1",
                            text)) != SQLITE_OK)
            return FailSqlite(err, rc);
        if (!text.empty()) return Damaged(err, "it holds more than the settings table: " + EscapeText(text));
        return true;
    }

    static void BindKey(sqlite3_stmt* st, std::string_view key) {
        // SQLITE_STATIC: the key outlives the step, and InUse clears the binding after it.
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    }

    // Steps the lookup; true when the key holds a row of `want`. Another type is not an error,
    // it simply reads as the default.
    bool Lookup(std::string_view key, SettingType want) {
        BindKey(get_.get(), key);
        int rc = sqlite3_step(get_.get());
        if (rc == SQLITE_DONE) return false;
        if (rc != SQLITE_ROW) {
            ReportOnce("read", key, sqlite3_errmsg(db_));
            return false;
        }
        std::optional<SettingType> type = ParseType(get_.get(), 0);
        if (!type) {
            ReportOnce("read", key, "its type is not one of int, float, text");
            return false;
        }
        return *type == want;
    }

    std::optional<int32_t> IntValue(std::string_view key) { return IntAt(get_.get(), 1, key); }
    std::optional<float> FloatValue(std::string_view key) { return FloatAt(get_.get(), 1, key); }

    std::optional<int32_t> IntAt(sqlite3_stmt* st, int col, std::string_view key) {
        if (sqlite3_column_type(st, col) != SQLITE_INTEGER) {
            ReportOnce("read", key, "its int value is not an integer");
            return std::nullopt;
        }
        sqlite3_int64 v = sqlite3_column_int64(st, col);
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
            ReportOnce("read", key, "its int value " + std::to_string(v) + " does not fit 32 bits");
            return std::nullopt;
        }
        return static_cast<int32_t>(v);
    }

    std::optional<float> FloatAt(sqlite3_stmt* st, int col, std::string_view key) {
        if (sqlite3_column_type(st, col) != SQLITE_INTEGER) {
            ReportOnce("read", key, "its float value is not a stored bit pattern");
            return std::nullopt;
        }
        sqlite3_int64 v = sqlite3_column_int64(st, col);
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
            ReportOnce("read", key, "its float value does not fit 32 bits");
            return std::nullopt;
        }
        return std::bit_cast<float>(static_cast<int32_t>(v));
    }

    std::optional<std::string> TextValue(sqlite3_stmt* st, int col, std::string_view key) {
        if (sqlite3_column_type(st, col) != SQLITE_TEXT) {
            ReportOnce("read", key, "its text value is not text");
            return std::nullopt;
        }
        // column_blob + bytes rather than column_text: text may hold NUL bytes.
        const void* p = sqlite3_column_blob(st, col);
        int n = sqlite3_column_bytes(st, col);
        std::string text(static_cast<const char*>(p), static_cast<size_t>(n));
        // The game only ever writes UTF-8; anything else was edited in and would break every
        // place that shows or writes it out (labels, the sim dump).
        if (!IsUtf8(text)) {
            ReportOnce("read", key, "its text value is not UTF-8");
            return std::nullopt;
        }
        return text;
    }

    bool Put(std::string_view key, SettingValue& value) {
        BindKey(put_.get(), key);
        sqlite3_bind_text(put_.get(), 2, TypeName(value.type), -1, SQLITE_STATIC);
        return Write(put_.get(), "write", key, &value);
    }

    // Steps one write and tells the listener what became of it.
    bool Write(sqlite3_stmt* st, const char* what, std::string_view key, const SettingValue* value) {
        WriteListener listener = SavedSettings::writeListener();
        if (listener) listener(WriteStage::Begin, key, value);
        bool kept = sqlite3_step(st) == SQLITE_DONE;
        if (listener) listener(kept ? WriteStage::Kept : WriteStage::Failed, key, value);
        if (!kept) ReportWrite(what, key);
        return kept;
    }

    // Steps the upsert whose value (?3) the caller bound.
    bool PutRow(std::string_view key, SettingType type) {
        BindKey(put_.get(), key);
        sqlite3_bind_text(put_.get(), 2, TypeName(type), -1, SQLITE_STATIC);
        return sqlite3_step(put_.get()) == SQLITE_DONE;
    }

    // One change of a grouped write, inside its transaction; the caller reports a failure.
    bool Apply(const SettingsGroup::Change& c) {
        if (c.kind == SettingsGroup::Change::Kind::Delete) {
            InUse use{del_.get()};
            BindKey(del_.get(), c.key);
            return sqlite3_step(del_.get()) == SQLITE_DONE;
        }
        InUse use{put_.get()};
        switch (c.type) {
            case SettingType::Int: sqlite3_bind_int(put_.get(), 3, c.i); break;
            case SettingType::Float: sqlite3_bind_int(put_.get(), 3, std::bit_cast<int32_t>(c.f)); break;
            case SettingType::Text:
                sqlite3_bind_text(put_.get(), 3, c.s.data(), static_cast<int>(c.s.size()), SQLITE_STATIC);
                break;
        }
        return PutRow(c.key, c.type);
    }

    // A group as the write listener hears it: every change begun before the transaction, and
    // every one kept (or failed) once it is settled, so a kill inside the group leaves all of its
    // changes under way, to land together or not at all.
    static void TellGroup(const SettingsGroup& group, WriteStage stage) {
        WriteListener listener = SavedSettings::writeListener();
        if (!listener) return;
        for (const SettingsGroup::Change& c : group.changes()) {
            if (c.kind == SettingsGroup::Change::Kind::Delete) {
                listener(stage, c.key, nullptr);
                continue;
            }
            SettingValue v;
            v.key = c.key;
            v.type = c.type;
            v.i = c.i;
            v.f = c.f;
            v.s = c.s;
            listener(stage, c.key, &v);
        }
    }

    bool StepOnce(sqlite3_stmt* st) {
        InUse use{st};
        return sqlite3_step(st) == SQLITE_DONE;
    }

    void ReportWrite(const char* what, std::string_view key) {
        // A failed write is a value the player will not get back, worth a line; on a full disk
        // every write fails, so each key gets its line once.
        std::string id = std::string("write") + '\0' + what + '\0' + std::string(key);
        if (!reported_.insert(id).second) return;
        Log::Errorf("Saved settings '{}': could not {} key {}, the change is not kept: {}", path_, what,
                    QuoteText(key), sqlite3_errmsg(db_));
    }

    // A bad row is read again and again (some keys every frame); one line per key is enough.
    void ReportOnce(const char* what, std::string_view key, const std::string& why) {
        std::string id = std::string(what) + '\0' + std::string(key);
        if (!reported_.insert(id).second) return;
        if (key.empty() && std::strcmp(what, "list") == 0)
            Log::Errorf("Saved settings '{}': could not list the keys: {}", path_, why);
        else
            Log::Errorf("Saved settings '{}': key '{}' reads as its default because {}", path_, EscapeText(key), why);
    }

    std::mutex mutex_;  // the game calls from the main thread; this only makes misuse harmless
    std::string path_;
    SettingsSync sync_;
    sqlite3* db_ = nullptr;
    Stmt get_, put_, del_, clear_, all_, begin_, commit_, rollback_;
    bool empty_ = false;  // a read-only connection to a file with no tables: nothing prepared
    std::set<std::string> reported_;
};

// Copies a store that cannot be opened for writing into memory, trying the connections that
// never change the file from the most to the least ordinary. Returns nullopt with `err` set (and
// `err.damaged` when one of them proved the file broken).
std::optional<std::vector<SettingValue>> ReadCopy(const std::string& path, OpenError& err) {
    std::vector<Access> tries = {Access::ReadOnly};
    // An immutable connection reads the main file alone: right only when no -wal holds writes.
    if (!NonEmptyFile(path + "-wal")) tries.push_back(Access::Immutable);
    tries.push_back(Access::Private);
    for (Access access : tries) {
        OpenError attempt;
        if (auto store = SqliteSettings::Open(path, access, attempt)) return store->All();
        if (attempt.damaged) {
            err = attempt;
            return std::nullopt;
        }
        if (err.why.empty()) err = attempt;  // the first reason is the telling one
    }
    return std::nullopt;
}

}  // namespace

std::unique_ptr<SavedSettings> OpenSqliteSettings(const std::string& path, SettingsSync sync) {
    if (path.empty()) {
        Log::Info("Saved settings: no data folder, this run keeps settings in memory only");
        return MakeMemorySettings();
    }
    // From here on every fallback stands in for a file the run cannot write: it refuses groups.
    OpenError err;
    if (auto store = SqliteSettings::Open(path, Access::ReadWrite, err, sync)) return store;

    if (!err.damaged) {
        if (!Exists(path)) {
            Log::Errorf("Saved settings '{}' cannot be opened ({}); this run keeps settings in memory only", path,
                        err.why);
            return MakeUnwritableSettings(path);
        }
        OpenError readErr;
        if (std::optional<std::vector<SettingValue>> values = ReadCopy(path, readErr)) {
            Log::Errorf("Saved settings '{}' cannot be written ({}); the game shows what it holds ({} {}), "
                        "but changes made this run will not be kept",
                        path, err.why, values->size(), values->size() == 1 ? "key" : "keys");
            return MakeUnwritableSettings(path, std::move(*values));
        }
        if (!readErr.damaged) {
            Log::Errorf("Saved settings '{}' cannot be opened ({}) nor read ({}); the file is left untouched and "
                        "this run keeps settings in memory only",
                        path, err.why, readErr.why);
            return MakeUnwritableSettings(path);
        }
        err = readErr;
    }

    std::string moveWhy;
    std::optional<std::string> moved = MoveAside(path, moveWhy);
    if (!moved) {
        Log::Errorf("Saved settings '{}' is unusable ({}) and could not be moved aside ({}); "
                    "the file is left untouched and this run keeps settings in memory only",
                    path, err.why, moveWhy);
        return MakeUnwritableSettings(path);
    }
    OpenError freshErr;
    if (auto store = SqliteSettings::Open(path, Access::ReadWrite, freshErr, sync)) {
        Log::Errorf("Saved settings '{}' is unusable ({}); moved it to '{}' and started an empty store",
                    path, err.why, *moved);
        return store;
    }
    Log::Errorf("Saved settings '{}' is unusable ({}); moved it to '{}', but a fresh store could not be "
                "created ({}); this run keeps settings in memory only",
                path, err.why, *moved, freshErr.why);
    return MakeUnwritableSettings(path);
}

}  // namespace fl
