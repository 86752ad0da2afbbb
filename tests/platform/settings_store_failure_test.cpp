// The saved-settings store when the disk is full, the file or its folder is read-only, a write
// fails mid-run, or the file holds what the game never wrote. The faults come from a small
// SQLite file layer (installed as the default one for this suite) that passes everything to the
// real one unless told to fail, so no test needs root, a tiny disk or permissions it cannot undo.
#include <gtest/gtest.h>
#include <sqlite3.h>  // the fault layer and hand-made files
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/log.h"
#include "platform/saved_settings.h"
#include "support/game_test.h"
#include "support/temp_dir.h"

namespace fl {
namespace {

namespace fs = std::filesystem;

// ---- the fault layer ------------------------------------------------------------------------

enum class Fault {
    None,
    DiskFull,        // no byte can be added: writes fail, the shared-memory file cannot grow
    ReadOnlyFile,    // the database file opens for reading only; its folder is writable
    ReadOnlyFolder,  // nothing new can be made in the folder and every file there is read-only
};
Fault g_fault = Fault::None;
sqlite3_vfs* g_real = nullptr;

struct FaultFile {
    sqlite3_file base;
    sqlite3_file* real;
    std::string name;
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }
bool WritesBlocked() { return g_fault != Fault::None; }

int Close(sqlite3_file* f) {
    auto* ff = reinterpret_cast<FaultFile*>(f);
    int rc = ff->real->pMethods ? ff->real->pMethods->xClose(ff->real) : SQLITE_OK;
    sqlite3_free(ff->real);
    ff->name.~basic_string();
    return rc;
}
int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), b, n, o); }
int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    if (g_fault == Fault::DiskFull) return SQLITE_FULL;
    if (WritesBlocked()) return SQLITE_READONLY;
    return Real(f)->pMethods->xWrite(Real(f), b, n, o);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    if (WritesBlocked()) return SQLITE_IOERR_TRUNCATE;
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* s) { return Real(f)->pMethods->xFileSize(Real(f), s); }
int Lock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
int Unlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int CheckReserved(sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); }
int FileControl(sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    auto* ff = reinterpret_cast<FaultFile*>(f);
    // As on a full disk: SQLite writes a byte into every new page of the -shm file and fails.
    if (g_fault == Fault::DiskFull && extend) return SQLITE_IOERR_SHMSIZE;
    // As in a read-only folder: no -shm can be made, so there is no shared memory to set up.
    if (g_fault == Fault::ReadOnlyFolder && !fs::exists(ff->name + "-shm")) return SQLITE_READONLY_CANTINIT;
    return ff->real->pMethods->xShmMap(ff->real, page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int o, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), o, n, flags); }
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int del) { return Real(f)->pMethods->xShmUnmap(Real(f), del); }
int Fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return Real(f)->pMethods->xFetch(Real(f), o, n, p); }
int Unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); }

const sqlite3_io_methods kMethods = {3,       Close,       Read,          Write,     Truncate,       Sync,
                                     FileSize, Lock,       Unlock,        CheckReserved, FileControl, SectorSize,
                                     DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap, Fetch, Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* ff = reinterpret_cast<FaultFile*>(file);
    ff->base.pMethods = nullptr;
    const bool exists = name && fs::exists(name);
    if (g_fault == Fault::ReadOnlyFolder && !exists && (flags & SQLITE_OPEN_CREATE)) return SQLITE_CANTOPEN;
    const bool readOnly = g_fault == Fault::ReadOnlyFolder || (g_fault == Fault::ReadOnlyFile && (flags & SQLITE_OPEN_MAIN_DB));
    if (readOnly && (flags & SQLITE_OPEN_READWRITE)) flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    ff->real = static_cast<sqlite3_file*>(sqlite3_malloc(g_real->szOsFile));
    std::memset(ff->real, 0, g_real->szOsFile);
    int rc = g_real->xOpen(g_real, name, ff->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        sqlite3_free(ff->real);
        return rc;
    }
    new (&ff->name) std::string(name ? name : "");
    ff->base.pMethods = &kMethods;
    return SQLITE_OK;
}
int Delete(sqlite3_vfs*, const char* name, int sync) {
    if (WritesBlocked() && g_fault != Fault::DiskFull) return SQLITE_IOERR_DELETE;
    return g_real->xDelete(g_real, name, sync);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    int rc = g_real->xAccess(g_real, name, flags, out);
    if (rc == SQLITE_OK && flags == SQLITE_ACCESS_READWRITE && g_fault == Fault::ReadOnlyFolder) *out = 0;
    return rc;
}
int FullPathname(sqlite3_vfs*, const char* n, int size, char* out) { return g_real->xFullPathname(g_real, n, size, out); }
void* DlOpen(sqlite3_vfs*, const char* n) { return g_real->xDlOpen(g_real, n); }
void DlError(sqlite3_vfs*, int n, char* m) { g_real->xDlError(g_real, n, m); }
void (*DlSym(sqlite3_vfs*, void* h, const char* s))(void) { return g_real->xDlSym(g_real, h, s); }
void DlClose(sqlite3_vfs*, void* h) { g_real->xDlClose(g_real, h); }
int Randomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int Sleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int CurrentTime(sqlite3_vfs*, double* t) { return g_real->xCurrentTime(g_real, t); }
int LastError(sqlite3_vfs*, int n, char* m) { return g_real->xGetLastError(g_real, n, m); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return g_real->xCurrentTimeInt64(g_real, t); }

// Installed once, as the default: the store opens its files through it.
void InstallFaultLayer() {
    static sqlite3_vfs vfs = [] {
        g_real = sqlite3_vfs_find(nullptr);
        sqlite3_vfs v{};
        v.iVersion = 2;
        v.szOsFile = sizeof(FaultFile);
        v.mxPathname = g_real->mxPathname;
        v.zName = "frostaloo-faults";
        v.xOpen = Open;
        v.xDelete = Delete;
        v.xAccess = Access;
        v.xFullPathname = FullPathname;
        v.xDlOpen = DlOpen;
        v.xDlError = DlError;
        v.xDlSym = DlSym;
        v.xDlClose = DlClose;
        v.xRandomness = Randomness;
        v.xSleep = Sleep;
        v.xCurrentTime = CurrentTime;
        v.xGetLastError = LastError;
        v.xCurrentTimeInt64 = CurrentTimeInt64;
        return v;
    }();
    static const bool installed = sqlite3_vfs_register(&vfs, 1) == SQLITE_OK;
    ASSERT_TRUE(installed);
}

// ---- helpers --------------------------------------------------------------------------------

std::string Bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Sql(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

std::vector<std::string> ErrorLines() {
    std::vector<std::string> out;
    for (const auto& l : Log::Lines())
        if (l.level == LogLevel::Error) out.push_back(l.text);
    return out;
}

// Stores moved aside (their -wal and -shm companions not counted).
int BrokenFiles(const std::string& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        n += name.starts_with("settings.sqlite.broken-") && !name.ends_with("-wal") && !name.ends_with("-shm");
    }
    return n;
}

// The base fixture keeps the log quiet and empty for each case.
class StoreFailureTest : public fl::testing::GameTest {
protected:
    void SetUp() override {
        InstallFaultLayer();
        g_fault = Fault::None;
    }
    void TearDown() override { g_fault = Fault::None; }

    // The player's store from earlier runs: 4321 coins at level 5, closed cleanly.
    void SeedStore() {
        auto store = OpenSqliteSettings(path);
        ASSERT_TRUE(store->SetInt("Coins", 4321));
        ASSERT_TRUE(store->SetInt("Level", 5));
    }
    // The same, then one more write left in the -wal by a process that died before closing.
    void SeedStoreWithJournal() {
        SeedStore();
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            auto store = OpenSqliteSettings(path);
            store->SetInt("Level", 7);
            _exit(0);  // no close: the write stays in the -wal
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_GT(fs::file_size(path + "-wal"), 0u);
    }

    fl::testing::TempDir tmp{"frostaloo-store-faults"};
    const std::string dir = tmp.path, path = tmp.File("settings.sqlite");
};

// ---- a store that cannot be written ---------------------------------------------------------

TEST_F(StoreFailureTest, AStoreThatCannotBeWrittenShowsItsValuesKeepsThemAndReportsEveryWriteAsNotKept) {
    struct Case {
        const char* name;
        Fault fault;
        bool journal;  // a write still in the -wal
    } cases[] = {
        {"full disk", Fault::DiskFull, false},
        {"full disk, journal left by a killed run", Fault::DiskFull, true},
        {"read-only file", Fault::ReadOnlyFile, false},
        {"read-only file, journal left by a killed run", Fault::ReadOnlyFile, true},
        {"read-only folder", Fault::ReadOnlyFolder, false},
        {"read-only folder, journal left by a killed run", Fault::ReadOnlyFolder, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.journal ? SeedStoreWithJournal() : SeedStore();
        const int level = c.journal ? 7 : 5;
        const std::string fileBefore = Bytes(path), walBefore = Bytes(path + "-wal");

        g_fault = c.fault;
        Log::Clear();
        {
            auto store = OpenSqliteSettings(path);
            EXPECT_EQ(store->GetInt("Coins", 100), 4321);
            EXPECT_EQ(store->GetInt("Level", 1), level);
            std::vector<std::string> errors = ErrorLines();
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
            EXPECT_NE(errors[0].find("will not be kept"), std::string::npos) << errors[0];
            // The run sees its own changes, and is told none of them is kept.
            EXPECT_FALSE(store->SetInt("Coins", 10));
            EXPECT_FALSE(store->DeleteKey("Level"));
            EXPECT_EQ(store->GetInt("Coins", 100), 10);
            EXPECT_EQ(ErrorLines().size(), 1u);  // said once, at the start
            // A group pays for something: one that cannot be kept lands nothing and says so.
            EXPECT_FALSE(store->Write(SettingsGroup().SetInt("Coins", 20).SetString("Shapes", "012345")));
            EXPECT_EQ(store->GetInt("Coins", 100), 10);
            EXPECT_FALSE(store->HasKey("Shapes"));
            errors = ErrorLines();
            ASSERT_EQ(errors.size(), 2u);
            EXPECT_NE(errors[1].find(path), std::string::npos) << errors[1];
            EXPECT_NE(errors[1].find("was not saved"), std::string::npos) << errors[1];
        }
        EXPECT_EQ(BrokenFiles(dir), 0);
        EXPECT_EQ(Bytes(path), fileBefore);
        EXPECT_EQ(Bytes(path + "-wal"), walBefore);

        g_fault = Fault::None;  // space again, or the player fixed the permissions
        Log::Clear();
        auto store = OpenSqliteSettings(path);
        EXPECT_EQ(store->GetInt("Coins", 100), 4321);
        EXPECT_EQ(store->GetInt("Level", 1), level);
        EXPECT_TRUE(ErrorLines().empty());
    }
}

TEST_F(StoreFailureTest, WritesThatFailMidRunAreReportedNotKeptOncePerKeyAndTheLastKeptValueSurvives) {
    SeedStore();
    auto store = OpenSqliteSettings(path);
    ASSERT_TRUE(store->SetInt("Coins", 5000));
    g_fault = Fault::DiskFull;  // the disk fills while the game runs
    EXPECT_FALSE(store->SetInt("Coins", 6000));
    EXPECT_FALSE(store->SetInt("Coins", 7000));
    EXPECT_FALSE(store->SetString("PlayerName", "Frosty"));
    std::vector<std::string> errors = ErrorLines();
    ASSERT_EQ(errors.size(), 2u);  // one per key, not one per write
    EXPECT_NE(errors[0].find("\"Coins\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("\"PlayerName\""), std::string::npos) << errors[1];
    EXPECT_EQ(store->GetInt("Coins", 0), 5000);  // what the file holds, not what failed
    // A grouped write on the full disk fails whole, the store as it was.
    EXPECT_FALSE(store->Write(SettingsGroup().SetInt("Coins", 8000).SetInt("RewardDay", 3)));
    EXPECT_EQ(store->GetInt("Coins", 0), 5000);
    EXPECT_FALSE(store->HasKey("RewardDay"));
    store.reset();
    g_fault = Fault::None;
    store = OpenSqliteSettings(path);
    EXPECT_EQ(store->GetInt("Coins", 0), 5000);
    EXPECT_FALSE(store->HasKey("RewardDay"));
}

// ---- what proves a file damaged -------------------------------------------------------------

TEST_F(StoreFailureTest, OnlyASchemaOfOurOwnMakeIsAStore) {
    const std::string table = "CREATE TABLE settings (key TEXT NOT NULL PRIMARY KEY, type TEXT NOT NULL, value)";
    struct Case {
        const char* name;
        std::string sql;
        bool condemned;
    } cases[] = {
        {"a trigger that eats writes",
         table + " WITHOUT ROWID; CREATE TRIGGER eat AFTER INSERT ON settings BEGIN DELETE FROM settings; END",
         true},
        {"a view beside the table", table + " WITHOUT ROWID; CREATE VIEW coins AS SELECT * FROM settings", true},
        {"an index of its own", table + " WITHOUT ROWID; CREATE INDEX by_type ON settings (type)", true},
        {"a table the store's statements do not fit", "CREATE TABLE settings (key TEXT, type TEXT, value)", true},
        {"a table with a rowid and its key index", table, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        Sql(path, "PRAGMA journal_mode=WAL; " + c.sql + "; INSERT INTO settings VALUES ('Coins', 'int', 4321)");
        const std::string before = Bytes(path);
        Log::Clear();
        auto store = OpenSqliteSettings(path);
        EXPECT_EQ(ErrorLines().size(), c.condemned ? 1u : 0u);
        EXPECT_EQ(BrokenFiles(dir), c.condemned ? 1 : 0);
        EXPECT_EQ(store->GetInt("Coins", 100), c.condemned ? 100 : 4321);
        if (c.condemned) {
            // Set aside whole, under the name the error gives.
            const std::string moved = path + ".broken-";
            for (const auto& e : fs::directory_iterator(dir)) {
                if (e.path().string().rfind(moved, 0) == 0 && Log::Contains("'" + e.path().string() + "'")) {
                    EXPECT_EQ(Bytes(e.path()), before);
                }
            }
        }
    }
}

TEST_F(StoreFailureTest, TheIntegrityCheckReportIsOneLine) {
    {
        auto store = OpenSqliteSettings(path);
        for (int i = 0; i < 400; ++i) store->SetString("key" + std::to_string(i), std::string(100, 'x'));
    }
    // Scribble over an inner page of the table's tree.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(4096 * 2 + 8);
    const std::string junk(64, '\x7f');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    f.close();
    Log::Clear();
    OpenSqliteSettings(path);
    std::vector<std::string> errors = ErrorLines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].find('\n'), std::string::npos) << errors[0];
    EXPECT_EQ(BrokenFiles(dir), 1);
}

// ---- rows that are not UTF-8 ----------------------------------------------------------------

TEST_F(StoreFailureTest, TextOrKeysThatAreNotUtf8AreBadRowsReportedOnceWithTheBytesEscaped) {
    OpenSqliteSettings(path)->SetInt("Level", 3);
    // As if edited by hand: a name in Latin-1, and a key holding a newline and a stray byte.
    Sql(path, "INSERT INTO settings VALUES ('PlayerName', 'text', CAST(x'46726f7374e9' AS TEXT)),"
              " (CAST(x'4b65790a1b5b33316dff' AS TEXT), 'int', 1)");
    auto store = OpenSqliteSettings(path);
    Log::Clear();
    EXPECT_EQ(store->GetString("PlayerName", "Player"), "Player");
    EXPECT_EQ(store->GetString("PlayerName", "Player"), "Player");
    std::vector<SettingValue> all = store->All();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].key, "Level");
    std::vector<std::string> errors = ErrorLines();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("'PlayerName'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("not UTF-8"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("Key\\n\\x1b[31m\\xff"), std::string::npos) << errors[1];
    EXPECT_TRUE(store->HasKey("PlayerName"));  // kept for the player, never rewritten
}

}  // namespace
}  // namespace fl
