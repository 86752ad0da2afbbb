/*
 * Runs level data from a JSON file through SaveDataProgress::LoadData into the list held by
 * GameConstants, then checks the real asset file with ParseLevelData. The loader keeps a
 * first-time flag: a successful load clears it and turns later calls into no-ops, while a failed
 * load leaves it set so that the next call tries again. The cases therefore look at three things
 * together: the stored list, the flag and the log.
 */
#include "startup/save_data_progress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/log.h"
#include "platform/resources.h"
#include "support/game_test.h"
#include "support/temp_dir.h"

namespace fl {
namespace {

namespace fs = std::filesystem;

// The level data file is read from an asset folder of the case's own.
class LoadDataTest : public testing::GameTest {
protected:
    // The LevelJson folder has to exist before WriteFile runs, since an ofstream creates a file
    // but not its parent directories.
    void SetUp() override {
        fs::create_directories(root / "LevelJson");
        Resources::SetRoot(root.string());
        SaveDataProgress::persistentDataFolder = "/data/frostaloo";
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // LoadData reads it. Opening it also truncates, so a second call replaces the earlier content.
    void WriteFile(const std::string& text) { std::ofstream(root / "LevelJson" / "data.json") << text; }

    testing::TempDir assets;
    // Must stay declared after `assets`: members initialise in declaration order, and this one
    // reads assets.path.
    fs::path root = assets.path;
};

TEST_F(LoadDataTest, ReadsTheRecordsOnceAndFillsMissingKeysWithTheirInitialValues) {
    WriteFile(R"({"level": [{"_levelNo": 1, "_floor": [1, 2]}, {"_levelNo": 2, "_bodyPos": []}], "other": 3})");
    SaveDataProgress::LoadData();
    const auto& records = GameConstants::Instance().level;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]._floor, (std::vector<int>{1, 2}));
    EXPECT_EQ(records[0]._machine, (std::vector<int>{0, 1, 2, 3, 3, 4, 5}));  // absent: initial value
    EXPECT_EQ(records[1]._levelNo, 2);
    EXPECT_TRUE(records[1]._bodyPos.empty());
    EXPECT_EQ(records[1]._floor, (std::vector<int>{0, 0, 8}));
    EXPECT_TRUE(Log::Contains("Data Loaded./data/frostaloo/data.json"));
    EXPECT_TRUE(Log::Contains("File Loaded."));
    EXPECT_FALSE(SaveDataProgress::isFirstTime);

    // A second call does nothing, even when the file has changed meanwhile.
    WriteFile(R"({"level": []})");
    // With the log emptied first, an empty log after the call shows that LoadData returned before
    // doing any work.
    Log::Clear();
    SaveDataProgress::LoadData();
    EXPECT_EQ(GameConstants::Instance().level.size(), 2u);
    EXPECT_TRUE(Log::Lines().empty());
}

TEST_F(LoadDataTest, AnEmptyArrayGivesAnEmptyList) {
    WriteFile(R"({"level": []})");
    GameConstants::Instance().level.resize(4);  // whatever was there is replaced
    SaveDataProgress::LoadData();
    EXPECT_TRUE(GameConstants::Instance().level.empty());
    EXPECT_TRUE(Log::Contains("File Loaded."));
}

TEST_F(LoadDataTest, ABrokenFileNamesTheFileAndTheEntryAndReplacesNothing) {
    struct Case {
        const char* text;
        // Text the error line must contain. Indexes count from 0, so a bad _floor in the third
        // record is reported as level[2]._floor.
        const char* entry;
    };
    const Case cases[] = {
        {R"({"level": [{"_levelNo": 1}, )", "does not parse"},
        {R"({"level": {"_levelNo": 1}})", "level: is not an array"},
        {R"({"level": [{"_levelNo": 1}, 7]})", "level[1]: is not an object"},
        {R"({"level": [{}, {}, {"_floor": [0, "x"]}]})", "level[2]._floor"},
        {R"({"level": [{"_levelNo": "one"}]})", "level[0]._levelNo"},
        // Not whole numbers: the mapper alone would build index 2, 1 and a wrapped value.
        {R"({"level": [{}, {"_bodyPos": [1, 2.5]}]})", "level[1]._bodyPos[1]: 2.5 is not a whole number"},
        {R"({"level": [{"_gate": [true]}]})", "level[0]._gate[0]"},
        {R"({"level": [{"_levelNo": 3000000000}]})", "level[0]._levelNo"},
        {R"([1, 2])", "is not a JSON object"},
    };
    for (const Case& c : cases) {
        WriteFile(c.text);
        // A case starts with the first-time flag set and an empty list, so nothing carries over
        // from the case before it.
        SaveDataProgress::ResetForTests();
        GameConstants::RestoreInitialValues();
        Log::Clear();
        SaveDataProgress::LoadData();
        EXPECT_TRUE(GameConstants::Instance().level.empty()) << c.text;
        EXPECT_TRUE(SaveDataProgress::isFirstTime) << c.text;
        ASSERT_FALSE(Log::Lines().empty());
        int errors = 0;
        for (const LogLine& l : Log::Lines())
            if (l.level == LogLevel::Error) {
                ++errors;
                EXPECT_NE(l.text.find("LevelJson/data.json"), std::string::npos) << l.text;
                EXPECT_NE(l.text.find(c.entry), std::string::npos) << l.text;
            }
        // Exactly one error per broken file: loading stops at the first problem instead of
        // reporting several.
        EXPECT_EQ(errors, 1) << c.text;
        EXPECT_FALSE(Log::Contains("File Loaded.")) << c.text;
    }

    // A missing file keeps a list stored before it, and once the file is there the next call
    // reads it: the failed call did not count as the one read.
    fs::remove(root / "LevelJson" / "data.json");
    SaveDataProgress::ResetForTests();
    auto stored = std::make_unique<GameConstants>();
    // Three blank records, so that the stored list cannot be mistaken for the single record loaded
    // further down.
    stored->level.resize(3);
    GameConstants::SetInstance(std::move(stored));
    Log::Clear();
    SaveDataProgress::LoadData();
    EXPECT_TRUE(Log::Contains("not found"));
    EXPECT_EQ(GameConstants::Instance().level.size(), 3u);
    EXPECT_TRUE(SaveDataProgress::isFirstTime);

    WriteFile(R"({"level": [{"_levelNo": 1}]})");
    SaveDataProgress::LoadData();
    EXPECT_EQ(GameConstants::Instance().level.size(), 1u);
    EXPECT_TRUE(Log::Contains("File Loaded."));
    EXPECT_FALSE(SaveDataProgress::isFirstTime);
}

// Uses no fixture because it reads the real asset folder and parses into a local object, leaving
// the shared instance alone.
TEST(LevelDataFileTest, TheShippedFileParsesIntoAtLeastTenRecords) {
    Resources::SetRoot(FROSTALOO_ASSET_DIR);
    auto text = Resources::LoadText("LevelJson/data");
    ASSERT_TRUE(text);
    GameConstants parsed;
    std::string error;
    ASSERT_TRUE(ParseLevelData(*text, "data.json", parsed, error)) << error;
    ASSERT_GE(parsed.level.size(), 10u);
    for (size_t i = 0; i < parsed.level.size(); ++i) {
        const Levels& r = parsed.level[i];
        // Records must be in order without gaps: index 0 holds level 1, index 9 holds level 10.
        EXPECT_EQ(r._levelNo, static_cast<int>(i) + 1);
        EXPECT_GE(r._floor.size(), 2u);
        // Each listed machine needs a point of its own. A record that leaves out _machine gets the
        // seven initial entries, so it needs at least seven points. Spare points are allowed.
        EXPECT_GE(r._machinePoints.size(), r._machine.size());
        EXPECT_GE(r._obstaclePoints.size(), r._obstacle.size());
        EXPECT_GE(r._gatePoints.size(), r._gate.size());
    }
}

}  // namespace
}  // namespace fl
