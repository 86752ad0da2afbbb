/*
 * Runs the same typing, key and group checks against a memory store and an SQLite store, then puts
 * the SQLite store through reopening, killed processes, damaged files and hand-edited rows. The
 * parameterised cases get their store from a factory, while the database cases open one on a path
 * inside a temporary folder, often several times in a row to prove what reached the disk. Error
 * counts come from the shared log, so cases clear it just before the step they measure. The group
 * fault hook and the current store are static state, and a case that sets them in the test process
 * must reset them.
 */
#include "platform/saved_settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>  // only to craft files the store must cope with
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>

#include "platform/data_dir.h"
#include "platform/log.h"
#include "support/game_test.h"
#include "support/temp_dir.h"

namespace fl {
namespace {

namespace fs = std::filesystem;

using fl::testing::TempDir;

std::string SettingsIn(const TempDir& dir) { return SettingsPathIn(dir.path); }

// A file that cannot be opened reads as an empty string, so callers that must tell absent from
// empty check for existence separately.
std::string ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Goes straight to SQLite, past the store, and creates the file if it is absent. The ASSERT leaves
// just this helper when opening fails, so the calling test runs on. On success err stays null,
// which sqlite3_free accepts.
void Sql(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

using fl::testing::ErrorLines;

// Values at the edges of each type; floats are compared by bit pattern.
const uint32_t kFloatBits[] = {0x80000000u /* -0 */, 0x00000001u /* smallest denormal */,
                               0x7f800000u /* +inf */, 0x7fc12345u /* NaN with a payload */,
                               std::bit_cast<uint32_t>(0.1f), std::bit_cast<uint32_t>(FLT_MAX)};
const int32_t kInts[] = {INT32_MIN, -1, 0, INT32_MAX};
// The explicit length 10 keeps the bytes after the embedded zero; built from the bare literal, the
// string would stop at "nul". "012345" would lose its leading zero if it were ever stored as a
// number.
const std::string kTexts[] = {"", std::string("nul\0inside", 10), "Frostaloo \xe2\x9d\x84 donut", "012345"};

// Keys are a type letter plus the array index (f0, i0, s0 and so on). ExpectSamples rebuilds the
// same names, so the two must change together.
void WriteSamples(SavedSettings& s) {
    for (size_t i = 0; i < std::size(kFloatBits); ++i)
        s.SetFloat(fmt::format("f{}", i), std::bit_cast<float>(kFloatBits[i]));
    for (size_t i = 0; i < std::size(kInts); ++i) s.SetInt(fmt::format("i{}", i), kInts[i]);
    for (size_t i = 0; i < std::size(kTexts); ++i) s.SetString(fmt::format("s{}", i), kTexts[i]);
}

// Floats are compared as bits because NaN never equals itself and -0 equals 0, so a plain
// comparison would fail on one and miss the other. The defaults 9.0f, 9 and "?" are not among the
// samples, so a lost key cannot pass as a stored one.
void ExpectSamples(SavedSettings& s) {
    for (size_t i = 0; i < std::size(kFloatBits); ++i)
        EXPECT_EQ(std::bit_cast<uint32_t>(s.GetFloat(fmt::format("f{}", i), 9.0f)), kFloatBits[i]) << i;
    for (size_t i = 0; i < std::size(kInts); ++i) EXPECT_EQ(s.GetInt(fmt::format("i{}", i), 9), kInts[i]);
    for (size_t i = 0; i < std::size(kTexts); ++i) EXPECT_EQ(s.GetString(fmt::format("s{}", i), "?"), kTexts[i]);
}

// --- Typing rules, shared by the memory store and the database --------------------------------

struct StoreKind {
    const char* name;
    // Gets the test's folder so that a file-backed store can live in it; the memory factory
    // ignores the argument.
    std::function<std::unique_ptr<SavedSettings>(const TempDir&)> make;
};

class StoreTest : public fl::testing::GameTest, public ::testing::WithParamInterface<StoreKind> {
protected:
    // Must stay declared before the store: the store's initialiser uses it, and members are
    // destroyed in reverse order, so the store closes while the folder object still exists.
    TempDir dir;
    std::unique_ptr<SavedSettings> store = GetParam().make(dir);
};

TEST_P(StoreTest, ReadsBackByTypeAndAnotherTypeGivesTheDefault) {
    store->SetInt("Coins", 250);
    store->SetFloat("Render", 0.25f);
    store->SetString("Shapes", "012340");

    EXPECT_EQ(store->GetInt("Coins", 100), 250);
    EXPECT_EQ(store->GetFloat("Render", 1.0f), 0.25f);
    EXPECT_EQ(store->GetString("Shapes", "012345"), "012340");
    EXPECT_EQ(store->GetInt("Level", 1), 1);  // absent

    EXPECT_EQ(store->GetFloat("Coins", 7.5f), 7.5f);
    EXPECT_EQ(store->GetString("Coins", "d"), "d");
    EXPECT_EQ(store->GetInt("Render", -1), -1);
    EXPECT_EQ(store->GetInt("Shapes", 3), 3);  // digits in text are still text
    EXPECT_EQ(store->GetFloat("Shapes", 2.0f), 2.0f);

    // Rewriting with another type replaces the value and its type.
    store->SetString("Coins", "lots");
    // The old integer 250 must not linger under the key beside the new text, so an integer read
    // falls back to its default.
    EXPECT_EQ(store->GetInt("Coins", -5), -5);
    EXPECT_EQ(store->GetString("Coins", ""), "lots");

    store->DeleteKey("Render");
    EXPECT_FALSE(store->HasKey("Render"));
    EXPECT_EQ(store->GetFloat("Render", 1.0f), 1.0f);
    EXPECT_TRUE(store->HasKey("Coins"));

    // Indexing the result relies on All() listing by key. Render was deleted and Coins was
    // overwritten in place, which leaves two entries.
    std::vector<SettingValue> all = store->All();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].key, "Coins");
    EXPECT_EQ(all[0].type, SettingType::Text);
    EXPECT_EQ(all[0].s, "lots");
    EXPECT_EQ(all[1].key, "Shapes");

    store->DeleteAll();
    EXPECT_TRUE(store->All().empty());
    EXPECT_FALSE(store->HasKey("Shapes"));
    EXPECT_EQ(ErrorLines(), 0);
}

TEST_P(StoreTest, EdgeValuesKeepEveryBit) {
    WriteSamples(*store);
    ExpectSamples(*store);
}

// Each key holds its own index, so two keys treated as one would show: if "Coins" (7) and "coins"
// (8) were folded together, reading the first would give 8. The reads wait until every key is
// written for the same reason.
TEST_P(StoreTest, KeysAreStoredVerbatim) {
    const std::vector<std::string> keys = {
        "'; DROP TABLE settings; --", "\"quoted\"", "it's", "%", "_", "?1", "a b", "Coins", "coins",
        "", "\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87"};
    for (size_t i = 0; i < keys.size(); ++i) store->SetInt(keys[i], static_cast<int32_t>(i));
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(store->GetInt(keys[i], -1), static_cast<int>(i)) << keys[i];

    std::vector<std::string> sorted = keys;
    // std::string orders by unsigned byte: the empty key comes first, "Coins" before "coins", and
    // the UTF-8 key last. All() has to list in exactly this order, not a locale's.
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> listed;
    for (const auto& v : store->All()) listed.push_back(v.key);
    EXPECT_EQ(listed, sorted);
}

// One group mixes three value types with the deletion of a key that existed beforehand, and Write
// reports success as true.
TEST_P(StoreTest, GroupLandsWhole) {
    store->SetInt("Restart", 4);
    SettingsGroup group;
    group.SetInt("Coins", 1600).SetFloat("Render", 1.0f).SetString("Hands", "010000").DeleteKey("Restart");
    EXPECT_TRUE(store->Write(group));
    EXPECT_EQ(store->GetInt("Coins", 0), 1600);
    EXPECT_EQ(store->GetFloat("Render", 0.0f), 1.0f);
    EXPECT_EQ(store->GetString("Hands", ""), "010000");
    EXPECT_FALSE(store->HasKey("Restart"));
    EXPECT_EQ(ErrorLines(), 0);
}

// A group abandoned at any of its changes leaves every key as it was before the group, and the
// one error line names the key that failed.
TEST_P(StoreTest, GroupFailingAtItsKthChangeLeavesNoneOfIt) {
    // Same order as the changes added to the group below, because keys[failAt - 1] is the name
    // expected in the error line.
    const char* keys[] = {"Coins", "Hands", "ShapePrice", "Restart"};
    // Changes are numbered from 1, as the hook receives them. With failAt 3, Coins and Hands have
    // already been applied when ShapePrice fails, so both must be undone.
    for (size_t failAt = 1; failAt <= std::size(keys); ++failAt) {
        SCOPED_TRACE(::testing::Message() << "failing change " << failAt);
        store->DeleteAll();
        store->SetInt("Coins", 100);
        store->SetInt("Restart", 4);
        Log::Clear();
        // Returning true makes the group fail at that change. The hook is set on the class, not on
        // this store, so it outlives the Write call.
        SavedSettings::SetGroupFault([failAt](size_t k, std::string_view) { return k == failAt; });
        SettingsGroup group;
        group.SetInt("Coins", 1600).SetString("Hands", "010000").SetInt("ShapePrice", 2).DeleteKey("Restart");
        EXPECT_FALSE(store->Write(group));
        // Has to be cleared before the next group: with failAt 1 the single-change write further
        // down would otherwise fail as well.
        SavedSettings::SetGroupFault({});

        EXPECT_EQ(store->GetInt("Coins", 0), 100);
        EXPECT_FALSE(store->HasKey("Hands"));
        EXPECT_FALSE(store->HasKey("ShapePrice"));
        EXPECT_EQ(store->GetInt("Restart", 0), 4);
        EXPECT_EQ(ErrorLines(), 1);
        EXPECT_TRUE(Log::Contains(fmt::format("key '{}'", keys[failAt - 1])));
        // The store still takes writes afterwards.
        EXPECT_TRUE(store->Write(SettingsGroup().SetInt("Coins", 7)));
        EXPECT_EQ(store->GetInt("Coins", 0), 7);
    }
}

// Without this the TEST_P cases above would not run at all. The last argument puts the store's
// name in the test name, so a failure shows which kind broke.
INSTANTIATE_TEST_SUITE_P(
    Stores, StoreTest,
    ::testing::Values(StoreKind{"Memory", [](const TempDir&) { return MakeMemorySettings(); }},
                      StoreKind{"Sqlite", [](const TempDir& d) { return OpenSqliteSettings(SettingsIn(d)); }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The database ------------------------------------------------------------------------------

// Its cases break files on purpose: the log they write stays quiet.
class SqliteSettings : public fl::testing::GameTest {};

TEST_F(SqliteSettings, ValuesSurviveReopening) {
    TempDir dir;
    {
        auto store = OpenSqliteSettings(SettingsIn(dir));
        WriteSamples(*store);
        store->SetInt("Restart", 4);
        store->DeleteKey("Restart");
        // Checked while the store is still open, since SQLite normally removes the -wal file when
        // the last connection closes.
        EXPECT_TRUE(fs::exists(SettingsIn(dir) + "-wal"));  // WAL journal in use
    }
    // The first store was closed at the end of the block above, so these values can come from the
    // file alone.
    auto store = OpenSqliteSettings(SettingsIn(dir));
    ExpectSamples(*store);
    EXPECT_FALSE(store->HasKey("Restart"));
}

// A child process writes keys and reports each index through a pipe once SetInt has returned, and
// the parent kills it mid-burst. Whatever was reported must then be in the file. The child opens
// its own store after the fork because an SQLite connection must not be carried across one.
TEST_F(SqliteSettings, EveryReturnedWriteSurvivesSigkill) {
    TempDir dir;
    const std::string path = SettingsIn(dir);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        auto store = OpenSqliteSettings(path);
        // The count is just a ceiling far above the 300 reports the parent waits for, so the kill
        // lands while writes are still going on.
        for (int32_t i = 0; i < 10'000'000; ++i) {
            store->SetInt(fmt::format("k{}", i), i);
            // _exit ends the child without running destructors or the rest of the test program.
            // Code 3 would show up in the parent as a normal exit, not as a kill.
            if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
        }
        _exit(0);
    }
    // The parent has to drop its copy of the write end, or the draining read after the kill would
    // never see end of file and would hang.
    close(fds[1]);
    std::vector<int32_t> reported;
    int32_t index;
    while (reported.size() < 300 && read(fds[0], &index, sizeof index) == sizeof index) reported.push_back(index);
    // Indices already in the pipe survive the child's death, so they are drained next and count as
    // reported writes too.
    kill(pid, SIGKILL);
    while (read(fds[0], &index, sizeof index) == sizeof index) reported.push_back(index);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the burst ended before the kill";
    ASSERT_GE(reported.size(), 300u);

    Log::Clear();
    auto store = OpenSqliteSettings(path);
    EXPECT_EQ(ErrorLines(), 0);
    for (int32_t i : reported) ASSERT_EQ(store->GetInt(fmt::format("k{}", i), -1), i);
    // At most the write that was under way when the kill came landed unreported.
    size_t stored = store->All().size();
    // The child reports one write before starting the next, so with 412 reports the file holds 412
    // or 413 keys.
    EXPECT_GE(stored, reported.size());
    EXPECT_LE(stored, reported.size() + 1);
}

// The player's phone may die between any two statements of a claim or a purchase.
TEST_F(SqliteSettings, GroupKilledBetweenItsStatementsLeavesNoneOfIt) {
    // By change 2 or 3 Coins has already been set to 1600 inside the group, so a group that was
    // not atomic would leave the new balance without the reward fields.
    for (size_t killAt : {2u, 3u}) {
        SCOPED_TRACE(::testing::Message() << "killed before change " << killAt);
        TempDir dir;
        const std::string path = SettingsIn(dir);
        // The temporary store closes at the end of this statement, so no open connection exists
        // when the process forks.
        OpenSqliteSettings(path)->SetInt("Coins", 100);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            auto store = OpenSqliteSettings(path);
            // Set in the child alone; the parent's copy of the hook stays empty after the fork.
            SavedSettings::SetGroupFault([killAt](size_t k, std::string_view) {
                // SIGKILL cannot be caught, so nothing gets a chance to roll back or close.
                // Earlier changes fall through to false and go ahead.
                if (k == killAt) raise(SIGKILL);
                return false;
            });
            SettingsGroup group;
            group.SetInt("Coins", 1600).SetString("LastRewardTime", "2027-01-04T09:00:00.0000000+00:00")
                .SetInt("LastReward", 1);
            store->Write(group);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        Log::Clear();
        auto store = OpenSqliteSettings(path);
        // A file left behind in the middle of a group has to open as a healthy one, not be
        // reported as broken.
        EXPECT_EQ(ErrorLines(), 0);
        EXPECT_EQ(store->GetInt("Coins", 0), 100);
        EXPECT_FALSE(store->HasKey("LastRewardTime"));
        EXPECT_FALSE(store->HasKey("LastReward"));
    }
}

struct BrokenCase {
    const char* name;
    // Puts a file the store cannot use at the path; it runs once per round, on a path with no
    // database left there.
    std::function<void(const std::string& path)> make;
};

TEST_F(SqliteSettings, BrokenFileIsMovedAsideIntactAndStoreStartsEmpty) {
    const BrokenCase cases[] = {
        {"not a database",
         [](const std::string& p) {
             WriteBytes(p, std::string(3000, 'x'));
             WriteBytes(p + "-wal", "stale journal");
         }},
        {"another program's database", [](const std::string& p) { Sql(p, "CREATE TABLE players (name TEXT)"); }},
        {"settings table of another shape",
         [](const std::string& p) { Sql(p, "CREATE TABLE settings (key TEXT, value TEXT)"); }},
    };
    // regex_match needs the whole name to fit, so a moved "-wal" companion is not counted as a
    // broken database. The optional number at the end leaves room for two moves within one second.
    const std::regex brokenName(R"(settings\.sqlite\.broken-\d{8}-\d{6}(-\d+)?)");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = SettingsIn(dir);
        // Twice: a second break (often within the same second) must not replace the first.
        for (int round = 1; round <= 2; ++round) {
            c.make(path);
            // Taken before the store opens, because opening moves the file away and puts a fresh
            // one at the same path.
            const std::string bytes = ReadBytes(path);
            const bool hadWal = fs::exists(path + "-wal");
            const std::string walBytes = hadWal ? ReadBytes(path + "-wal") : "";

            // Clearing each round matters for more than the count: the moved file is found by
            // searching the log for its name, and last round's name must not match.
            Log::Clear();
            auto store = OpenSqliteSettings(path);
            EXPECT_EQ(ErrorLines(), 1);
            EXPECT_TRUE(Log::Contains(path));
            EXPECT_TRUE(store->All().empty());
            store->SetInt("Coins", 100);
            store.reset();
            EXPECT_EQ(OpenSqliteSettings(path)->GetInt("Coins", 0), 100);  // the fresh store is real

            std::vector<std::string> broken;
            for (const auto& e : fs::directory_iterator(dir.path)) {
                std::string name = e.path().filename();
                if (std::regex_match(name, brokenName)) broken.push_back(e.path());
            }
            // A second move that overwrote the first would leave one file in round 2.
            ASSERT_EQ(broken.size(), static_cast<size_t>(round));
            // The one just moved is the one the error names, with every byte kept.
            std::string moved;
            for (const auto& b : broken)
                if (Log::Contains(fmt::format("'{}'", b))) moved = b;
            ASSERT_FALSE(moved.empty());
            EXPECT_EQ(ReadBytes(moved), bytes);
            if (hadWal) {
                // SQLite finds a journal by adding "-wal" to the database name, so the pair must
                // be moved under the same new name to stay together.
                EXPECT_EQ(ReadBytes(moved + "-wal"), walBytes);
            }
            // Clears the fresh store away for the next round; otherwise CREATE TABLE settings
            // would fail on the table the store has just made.
            fs::remove(path);
            fs::remove(path + "-wal");
            fs::remove(path + "-shm");
        }
    }
}

TEST_F(SqliteSettings, StrangeRowReadsAsDefaultWithOneErrorAndIsKept) {
    TempDir dir;
    const std::string path = SettingsIn(dir);
    // Creates the table and one good row, then closes at once so the rows below can be added from
    // outside.
    OpenSqliteSettings(path)->SetInt("Level", 3);
    // As if edited by hand.
    Sql(path,
        "INSERT INTO settings VALUES ('Coins', 'int', 'lots'), ('Shape', 'int', 1099511627776),"
        " ('Render', 'float', 0.5), ('Hands', 'colour', 'red')");
    // Each default differs from what a careless read would give: 1099511627776 is 2 to the power
    // 40, which cut to 32 bits is 0, not 5, and Render's plain 0.5 is not 1.0.
    struct Row {
        const char* key;
        std::function<bool(SavedSettings&)> readsDefault;
    } rows[] = {
        {"Coins", [](SavedSettings& s) { return s.GetInt("Coins", 100) == 100; }},
        {"Shape", [](SavedSettings& s) { return s.GetInt("Shape", 5) == 5; }},
        {"Render", [](SavedSettings& s) { return s.GetFloat("Render", 1.0f) == 1.0f; }},
        {"Hands", [](SavedSettings& s) { return s.GetString("Hands", "000000") == "000000"; }},
    };
    auto store = OpenSqliteSettings(path);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.key);
        Log::Clear();
        EXPECT_TRUE(r.readsDefault(*store));
        // The repeat read is what shows that the error is logged once per key.
        EXPECT_TRUE(r.readsDefault(*store));
        EXPECT_EQ(ErrorLines(), 1);  // once, not on every read
        EXPECT_TRUE(Log::Contains(path) && Log::Contains(fmt::format("'{}'", r.key)));
        EXPECT_TRUE(store->HasKey(r.key));  // left for the player to recover, not rewritten
    }
    // The good row is unaffected, and listing skips the strange ones.
    EXPECT_EQ(store->GetInt("Level", 1), 3);
    std::vector<SettingValue> all = store->All();
    // The file holds five rows, of which four are strange.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].key, "Level");
}

TEST_F(SqliteSettings, MissingFolderFallsBackToMemoryWithOneError) {
    TempDir dir;
    const std::string path = dir.path + "/no/such/folder/settings.sqlite";
    Log::Clear();
    // The caller still gets a working store, and the missing folders are not created as a side
    // effect.
    auto store = OpenSqliteSettings(path);
    EXPECT_EQ(ErrorLines(), 1);
    EXPECT_TRUE(Log::Contains(path));
    store->SetInt("Coins", 5);
    EXPECT_EQ(store->GetInt("Coins", 0), 5);
    EXPECT_FALSE(fs::exists(dir.path + "/no"));
}

TEST(SavedSettingsCurrent, MemoryServesUntilAStoreIsInstalled) {
    TempDir dir;
    SavedSettings::Current().SetInt("Coins", 1);
    SavedSettings::Install(OpenSqliteSettings(SettingsIn(dir)));
    // Installing a store does not carry over what memory held: Coins was 1 there and reads as
    // absent here.
    EXPECT_EQ(SavedSettings::Current().GetInt("Coins", 0), 0);
    SavedSettings::Current().SetInt("Coins", 2);
    SavedSettings::Install(nullptr);  // closes the database, back to memory
    // Memory starts empty again, with neither the earlier 1 nor the database's 2.
    EXPECT_FALSE(SavedSettings::Current().HasKey("Coins"));
    // Reopening after the uninstall shows that the 2 went to the file through Current().
    EXPECT_EQ(OpenSqliteSettings(SettingsIn(dir))->GetInt("Coins", 0), 2);
}

}  // namespace
}  // namespace fl
