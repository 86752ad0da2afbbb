// A whole saved-settings store. The first byte picks what the rest is: the database file itself
// (any bytes: damaged, foreign, truncated), or rows written into a store of the right make (any
// key, any type tag, any SQLite value). The store is opened and listed as the game does, then
// the game boots on it (the gameplay scene reads the level, the counters and the wallet) and
// writes its dump.
#include <sqlite3.h>  // only to write the rows the store must cope with

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/log.h"
#include "platform/saved_settings.h"
#include "startup/saved_keys.h"
#include "support.h"

namespace {

// Reads the input front to back; past its end every read is zero.
struct Bytes {
    const uint8_t* p;
    size_t n;
    uint8_t U8() { return n ? (--n, *p++) : 0; }
    std::string Take(size_t len) {
        len = std::min(len, n);
        std::string s(reinterpret_cast<const char*>(p), len);
        p += len;
        n -= len;
        return s;
    }
    int64_t I64() {
        int64_t v = 0;
        std::string b = Take(8);
        std::memcpy(&v, b.data(), b.size());
        return v;
    }
};

void WriteRows(const std::string& path, Bytes in) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) __builtin_trap();
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; CREATE TABLE settings (key TEXT NOT NULL PRIMARY KEY,"
                 " type TEXT NOT NULL, value) WITHOUT ROWID; BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO settings VALUES (?1, ?2, ?3)", -1, &st, nullptr);
    static const char* const kTypes[] = {"int", "float", "text", "colour", ""};
    const auto keys = fl::AllSavedKeys();
    for (int row = 0; row < 64 && in.n > 0; ++row) {
        const uint8_t k = in.U8();
        // Mostly the game's own keys, so the values it reads get hit.
        std::string key = k & 0x80 ? std::string(keys[k % keys.size()].name) : in.Take(k % 24);
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        const uint8_t t = in.U8();
        if (t % 7 == 5) sqlite3_bind_null(st, 2);
        else if (t % 7 == 6) sqlite3_bind_int(st, 2, t);
        else sqlite3_bind_text(st, 2, kTypes[t % 7], -1, SQLITE_STATIC);
        switch (in.U8() % 6) {
            case 0: sqlite3_bind_int64(st, 3, in.I64()); break;
            case 1: sqlite3_bind_int64(st, 3, static_cast<int8_t>(in.U8()) * (int64_t{1} << (in.U8() % 40))); break;
            case 2: {
                int64_t bits = in.I64();
                double d;
                std::memcpy(&d, &bits, sizeof d);
                sqlite3_bind_double(st, 3, d);
                break;
            }
            case 3: {
                std::string s = in.Take(in.U8() % 40);
                sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
                break;
            }
            case 4: {
                std::string s = in.Take(in.U8() % 40);
                sqlite3_bind_blob(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
                break;
            }
            default: sqlite3_bind_null(st, 3);
        }
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fl::Log::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string folder = fl::fuzz::FreshFolder("store");
    const std::string path = folder + "/settings.sqlite";
    Bytes in{data + 1, size - 1};
    if (data[0] & 1) WriteRows(path, in);
    else fl::fuzz::WriteFile(path, in.Take(in.n));

    fl::Log::Clear();
    {
        std::unique_ptr<fl::SavedSettings> store = fl::OpenSqliteSettings(path);
        for (const fl::SettingValue& v : store->All()) {
            // What the list shows, reading by key must give back.
            switch (v.type) {
                case fl::SettingType::Int:
                    if (store->GetInt(v.key, v.i ^ 1) != v.i) __builtin_trap();
                    break;
                case fl::SettingType::Float: store->GetFloat(v.key, 0); break;
                case fl::SettingType::Text:
                    if (store->GetString(v.key, "?") != v.s) __builtin_trap();
                    break;
            }
        }
    }
    for (const fl::LogLine& l : fl::Log::Lines()) fl::fuzz::CheckErrorLine(l.text);
    fl::fuzz::SimRun run;
    run.seconds = 2.3;
    run.dataDir = folder;
    fl::fuzz::RunSim(run);
    return 0;
}
