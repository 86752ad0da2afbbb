// The store's owned lists and unlock targets: what the unlock panel records through the store,
// how the saved strings are read (damaged ones too), and which item is the next to win.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "error_lines.h"
#include "platform/engine.h"
#include "platform/random.h"
#include "platform/saved_settings.h"
#include "shop/store.h"
#include "shop/unlock_targets.h"
#include "startup/saved_keys.h"

namespace fl {
namespace {

using testing::ErrorLines;

// Exercises the store's list and target rules with no scene loaded: each test writes saved
// strings, calls the store or the free functions, then reads the saved values and logged errors
// back. Lists are indexed by item number, targets by picture index, which is one less. Targets may
// be drawn at random, so tests compare them with a set of allowed values.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::Clear();
        // Gives each test empty settings in memory, so a key it doesn't write is truly absent.
        SavedSettings::Install(MakeMemorySettings());
        // A fixed seed makes the random draws the same on each run.
        Random::InitState(7);
    }
    // A store that has not been shown yet, as on the unlock panel right after the app started.
    Store* FreshStore() {
        GameObject* panel = world.CreateGameObject("ui_Store");
        // Hidden before the component is added, so the store gets its first call without having
        // been shown. The returned pointer belongs to the panel in world.
        panel->SetActive(false);
        return panel->AddComponent<Store>();
    }
    // Tells a key that was never written from one saved as an empty string.
    static std::string Text(TextKey k) { return HasSaved(k) ? ReadSaved(k, "") : "(absent)"; }

    World world;
};

// Each row wins one item and checks both lists, because a list that was absent is written out too:
// shapes as "012345", all owned, and hands as "000000", none owned.
TEST_F(StoreTest, RecordingAWonItemKeepsWhatWasOwnedAndDrawsALockedTarget) {
    struct Case {
        const char* name;
        std::optional<std::string> shapes, hands;  // saved before; none: absent
        StoreTrack track;
        int item;
        std::string shapesAfter, handsAfter;
        // In the first row hand 3 is won, so items 1, 2, 4 and 5 stay locked and the target may be
        // 0, 1, 3 or 4. With nothing locked it must be 5.
        std::set<int> targets;  // picture indices the new target may be
    } cases[] = {
        {"first hand on a first start", {}, {}, StoreTrack::Hands, 3, "012345", "000300", {0, 1, 3, 4}},
        {"a claimed Render_02 on hands", {}, "000005", StoreTrack::Hands, 3, "012345", "000305", {0, 1, 3}},
        {"hands kept when a shape is won", "010305", "000305", StoreTrack::Shapes, 2, "012305", "000305", {3}},
        {"shapes kept when a hand is won", "010305", "000305", StoreTrack::Hands, 1, "010305", "010305", {1, 3}},
        {"the last hand", {}, "012305", StoreTrack::Hands, 4, "012345", "012345", {5}},
        {"item 0 only draws a target", {}, {}, StoreTrack::Shapes, 0, "012345", "000000", {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New settings for each row, or a list written by the previous row would no longer read as
        // absent.
        SavedSettings::Install(MakeMemorySettings());
        if (c.shapes) WriteSaved(keys::Shapes, *c.shapes);
        if (c.hands) WriteSaved(keys::Hands, *c.hands);
        Store* store = FreshStore();
        if (c.track == StoreTrack::Hands)
            store->UpdateUnlockedHands(c.item);
        else
            store->UpdateUnlockedShapes(c.item);
        EXPECT_EQ(Text(keys::Shapes), c.shapesAfter);
        EXPECT_EQ(Text(keys::Hands), c.handsAfter);
        const int target = ReadSaved(UnlockTargetKey(c.track), -1);
        EXPECT_TRUE(c.targets.count(target)) << "target " << target;
    }
    EXPECT_TRUE(ErrorLines().empty());
}

// Each position is judged on its own: in "0x2345" only item 1 is lost, a short list leaves the
// missing items locked, and extra characters are ignored. However many characters are wrong, there
// is one error: "abcdef" gives one, not six.
TEST_F(StoreTest, DamagedListStringsGiveOneErrorAndReadWhatTheyCan) {
    struct Case {
        StoreTrack track;
        const char* text;
        OwnedItems expected;
    } cases[] = {
        {StoreTrack::Hands, "0x2345", {0, 0, 2, 3, 4, 5}},
        {StoreTrack::Hands, "01234", {0, 1, 2, 3, 4, 0}},
        {StoreTrack::Hands, "0123456", {0, 1, 2, 3, 4, 5}},
        {StoreTrack::Hands, "abcdef", {0, 0, 0, 0, 0, 0}},
        {StoreTrack::Hands, "", {0, 0, 0, 0, 0, 0}},
        {StoreTrack::Shapes, "999999", {0, 0, 0, 0, 0, 0}},
        {StoreTrack::Shapes, "01234", {0, 1, 2, 3, 4, 0}},
        {StoreTrack::Shapes, "0003x0", {0, 0, 0, 3, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Log::Clear();
        EXPECT_EQ(ParseOwnedItems(c.track, c.text), c.expected);
        const auto errors = ErrorLines();
        ASSERT_EQ(errors.size(), 1u);
        const char* key = c.track == StoreTrack::Hands ? "\"Hands\"" : "\"Shapes\"";
        // The message has to name the damaged key, so a reader of the log knows which list was
        // hurt.
        EXPECT_NE(errors[0].find(key), std::string::npos) << errors[0];
    }
    Log::Clear();
    // The counterpart to the damaged rows: a '0' is the normal mark of a locked item and raises no
    // error.
    EXPECT_EQ(ParseOwnedItems(StoreTrack::Hands, "000305"), (OwnedItems{0, 0, 0, 3, 0, 5}));
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(StoreTest, ADamagedListIsNotOverwrittenUntilItsOwnTrackChanges) {
    WriteSaved(keys::Hands, "0x2345");
    Store* store = FreshStore();
    // Item 0 grants nothing new but still makes the store read both lists, which is where the
    // single error comes from.
    store->UpdateUnlockedShapes(0);
    EXPECT_EQ(Text(keys::Hands), "0x2345") << "a shape target must not rewrite the hands";
    EXPECT_EQ(Text(keys::Shapes), "012345");
    EXPECT_EQ(ErrorLines().size(), 1u);

    store->UpdateUnlockedHands(1);  // a hand won: the list is saved with what could be read
    // The damaged text reads as items 2 to 5 owned. Adding item 1 completes the list, so no target
    // is left to draw.
    EXPECT_EQ(Text(keys::Hands), "012345");
    EXPECT_EQ(ReadSaved(keys::UnlockHandIndex, -1), kNoUnlockTarget);
}

// A saved target stands only while its item is locked. The value 5 is a legal saved value, so it
// is replaced without an error even when items are still locked, whereas -1 and 9 lie outside the
// range and log one.
TEST_F(StoreTest, NextUnlockTargetKeepsALockedTargetAndDrawsAnyOtherAgain) {
    struct Case {
        const char* hands;
        std::optional<int> saved;   // none: absent
        std::set<int> results;      // -1 stands for nothing left
        bool error;
    } cases[] = {
        {"000000", {}, {0}, false},             // absent reads as picture 0
        {"000000", 2, {2}, false},
        {"000300", 2, {0, 1, 3}, false},         // names hand item 3, which is owned
        {"012345", 2, {-1}, false},
        {"012345", 5, {-1}, false},
        {"010000", 5, {1, 2, 3, 4}, false},     // "nothing left" while items are locked
        {"000000", -1, {0, 1, 2, 3, 4}, true},
        {"000000", 9, {0, 1, 2, 3, 4}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hands << " target " << (c.saved ? std::to_string(*c.saved) : "absent"));
        SavedSettings::Install(MakeMemorySettings());
        Log::Clear();
        if (c.saved) WriteSaved(keys::UnlockHandIndex, *c.saved);
        const std::optional<int> next = NextUnlockTarget(StoreTrack::Hands, ParseOwnedItems(StoreTrack::Hands, c.hands));
        const int got = next.value_or(-1);
        EXPECT_TRUE(c.results.count(got)) << "got " << got;
        // Only an absent target that stands as picture 0 leaves the key unwritten. In the other
        // rows the saved value must equal the answer, with kNoUnlockTarget in place of an empty
        // one. The fallback -99 matches no valid answer, so a missing write shows up.
        if (c.saved || got != 0) {
            EXPECT_EQ(ReadSaved(keys::UnlockHandIndex, -99), next.value_or(kNoUnlockTarget)) << "the answer is saved";
        } else {
            EXPECT_FALSE(HasSaved(keys::UnlockHandIndex)) << "a target that stands is not written";
        }
        EXPECT_EQ(ErrorLines().size(), c.error ? 1u : 0u);
    }
}

TEST_F(StoreTest, TheRuleDrawsEveryLockedItemAndNothingElse) {
    std::set<int> seen;
    // The vector holds item numbers and the results are picture indices, so items 1 and 4 come
    // back as 0 and 3. Many draws are needed to see both.
    for (int i = 0; i < 200; ++i) seen.insert(DrawUnlockTarget(StoreTrack::Shapes, std::vector<int>{1, 4}));
    EXPECT_EQ(seen, (std::set<int>{0, 3}));
    EXPECT_EQ(DrawUnlockTarget(StoreTrack::Shapes, {}), kNoUnlockTarget);
    // The draw also saves its result: with nothing locked, the target left by the earlier draws is
    // replaced.
    EXPECT_EQ(ReadSaved(keys::UnlockIndex, -1), kNoUnlockTarget);
}

TEST_F(StoreTest, LoadingTheListsDrawsATargetThatNamesAnOwnedItemAgain) {
    // A first start owns every shape, yet the shapes target reads as picture 0 (shape item 1).
    WriteSaved(keys::Hands, "000300");
    WriteSaved(keys::UnlockHandIndex, 1);  // hand item 2: locked, it stands
    Store* store = FreshStore();
    store->LoadSavedLists();
    EXPECT_EQ(store->unlockedHands, (OwnedItems{0, 0, 0, 3, 0, 0}));
    EXPECT_EQ(store->tempHandStr, "000300");
    // Item 1 is already owned, so the target is drawn again, and with no shape locked the answer
    // is that nothing is left.
    EXPECT_EQ(ReadSaved(keys::UnlockIndex, -1), kNoUnlockTarget);
    EXPECT_EQ(ReadSaved(keys::UnlockHandIndex, -1), 1);
}

}  // namespace
}  // namespace fl
