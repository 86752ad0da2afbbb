// The list of raw pointers a per-step loop keeps between steps, and when it stops holding.
#include "platform/pointer_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"

namespace fl {
namespace {

class PointerListTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        for (const char* name : {"a", "b", "c"}) handles.push_back(world.CreateGameObject(name));
        spare = world.CreateGameObject("spare");
    }
    void Build(const std::vector<Ref<GameObject>>& from) {
        list.Clear();
        for (const Ref<GameObject>& h : from) list.Add(h.id(), h.get());
    }

    World world;
    std::vector<Ref<GameObject>> handles;
    GameObject* spare = nullptr;
    PointerList<GameObject*> list;
};

TEST_F(PointerListTest, KeepsWhatEachHandleFoundInOrderWithNullForAnEmptyOne) {
    handles.insert(handles.begin() + 1, Ref<GameObject>());
    Build(handles);
    ASSERT_TRUE(list.Holds(handles));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->name, "a");
    EXPECT_EQ(list[1], nullptr);
    EXPECT_EQ(list[3]->name, "c");
}

TEST_F(PointerListTest, AnUnbuiltListHoldsNothingNotEvenAnEmptyListOfHandles) {
    EXPECT_FALSE(list.Fresh());
    EXPECT_FALSE(list.Holds(std::vector<Ref<GameObject>>{}));
}

TEST_F(PointerListTest, MakingObjectsOrMovingThemKeepsItHolding) {
    Build(handles);
    world.CreateGameObject("newcomer")->AddComponent<Behaviour>();
    handles[0]->transform().localPosition = Vec3(1, 2, 3);
    spare->transform().SetParent(&handles[1]->transform());
    EXPECT_TRUE(list.Holds(handles));
}

// Each of these must make the next Holds fail, so the loop builds the list afresh.
struct Change {
    const char* name;
    std::function<void(World&, std::vector<Ref<GameObject>>&, GameObject* spare, PointerList<GameObject*>&)> apply;
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

class PointerListChangeTest : public PointerListTest, public ::testing::WithParamInterface<Change> {};

TEST_P(PointerListChangeTest, StopsHolding) {
    Build(handles);
    ASSERT_TRUE(list.Holds(handles));
    GetParam().apply(world, handles, spare, list);
    EXPECT_FALSE(list.Holds(handles));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PointerListChangeTest,
    ::testing::Values(
        // A freed cell may be handed to a new object at once: a pointer into it would then show
        // another object, so any free counts, even of an object not in the list.
        Change{"UnlistedObjectFreed", [](World& w, auto&, GameObject* spare, auto&) { w.DestroyImmediate(spare); }},
        Change{"ListedObjectFreed", [](World& w, auto& h, GameObject*, auto&) { w.DestroyImmediate(h[1].get()); }},
        Change{"ComponentDestroyed",
               [](World& w, auto&, GameObject* spare, auto&) { w.Destroy(spare->AddComponent<Behaviour>()); }},
        Change{"HandleReplaced", [](World&, auto& h, GameObject* spare, auto&) { h[2] = spare; }},
        Change{"HandleAppended", [](World&, auto& h, GameObject* spare, auto&) { h.push_back(spare); }},
        Change{"HandleRemoved", [](World&, auto& h, GameObject*, auto&) { h.pop_back(); }},
        Change{"HandlesSwapped", [](World&, auto& h, GameObject*, auto&) { std::swap(h[0], h[1]); }},
        Change{"Invalidated", [](World&, auto&, GameObject*, auto& list) { list.Invalidate(); }}),
    [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

TEST_F(PointerListTest, ASliceMatchesOnlyTheHandlesItWasBuiltFrom) {
    // Two lists of handles one after another, as the chain keeps every donut's pieces.
    const std::vector<Ref<GameObject>> first{handles[0], handles[1]};
    const std::vector<Ref<GameObject>> second{handles[2]};
    list.Clear();
    for (const auto* part : {&first, &second})
        for (const Ref<GameObject>& h : *part) list.Add(h.id(), h.get());

    EXPECT_TRUE(list.Matches(0, 2, first));
    EXPECT_TRUE(list.Matches(2, 1, second));
    EXPECT_EQ(list.Slice(2, 1)[0]->name, "c");
    EXPECT_FALSE(list.Matches(0, 2, second));                                // other handles
    EXPECT_FALSE(list.Matches(1, 2, first));                                 // shifted
    EXPECT_FALSE(list.Matches(0, 1, first));                                 // longer than the slice
    EXPECT_FALSE(list.Matches(2, 2, std::vector<Ref<GameObject>>{handles[2], spare}));  // past the end
}

TEST_F(PointerListTest, ARebuildKeepsNothingOfTheLastBuild) {
    Build(handles);
    world.DestroyImmediate(spare);
    const std::vector<Ref<GameObject>> fewer{handles[2]};
    Build(fewer);
    EXPECT_TRUE(list.Holds(fewer));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->name, "c");
}

}  // namespace
}  // namespace fl
