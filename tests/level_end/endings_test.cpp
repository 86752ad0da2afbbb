// The two closing sequences: the cake ending delivers the chain to the goal from the back, the
// face ending eats it at a rising multiplier, chews, reacts and shows what was eaten.
#include "level_end/finish_scene.h"

#include <climits>

#include "content/sound_library.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/log.h"

namespace fl {
namespace {

// The scene starts with the cake goal, and UseFace replaces it where a case wants the face. A case
// fills the chain with AddToChain, calls CompleteLevel, lets time run and reads cash, blocks,
// blend shapes and panels. Cash starts at 1, which is why the expected sums begin with it.
class EndingsTest : public testing::FinishScene {
protected:
    // Swaps the cake goal for an eating face and sets the level up at odd index 1, where the
    // head finds the face through its "TestCube".
    void UseFace() {
        // UseFace is also called repeatedly inside loops, so a face from the round before is
        // removed as well. The frame that follows comes before the new face is made and
        // InitializeLevel looks for it.
        if (goal) world.Destroy(goal);
        if (face) world.Destroy(face);
        goal = nullptr;
        Frames(1);
        face = world.Instantiate(*Templates::Find("FaceEnd"));
        face->transform().SetPosition(Vec3(0, 0, 200));
        // The index must be set and the face be in place before InitializeLevel, which picks the
        // ending and binds the head to its pieces.
        gm->m_levelActive = 1;
        snake->InitializeLevel();
        ASSERT_FALSE(snake->cakeEnding);
        hot = Material::Create("hot");
        // Entry 1 is the material the face wears after a hot meal; it is kept in hot so that a
        // case can compare by identity.
        snake->_faceMaterial = {Material::Create("face"), hot};
        for (int p = 0; p < 2; ++p) {
            GameObject* panel = world.CreateGameObject(p == 0 ? "_resultpanel" : "_resultpanelcandy");
            // The normal panel has 8 rows and the candy panel 6. Each row holds its Text on child
            // 0, the layout that Label relies on.
            for (int i = 0; i < (p == 0 ? 8 : 6); ++i) {
                GameObject* row = world.CreateGameObject("Row", &panel->transform());
                world.CreateGameObject("Label", &row->transform())->AddComponent<Text>();
            }
            panel->SetActive(false);
            (p == 0 ? snake->_resultpanel : snake->_resultpanelcandy) = panel;
        }
    }

    // The tower is child 2 of either ending. The goal is preferred when both pointers are set, so
    // UseFace has to null it.
    Transform& Tower() const {
        return goal ? *goal->transform().GetChild(2) : *face->transform().GetChild(2);
    }
    // Labels come in child order, which is the order the blocks were stacked. A block without a
    // TextMesh on its first child is left out, so the list can be shorter than the tower.
    std::vector<std::string> BlockLabels() const {
        std::vector<std::string> out;
        Transform& t = Tower();
        for (int i = 0; i < t.childCount(); ++i)
            if (TextMesh* m = t.GetChild(i)->GetChild(0) ? t.GetChild(i)->GetChild(0)->gameObject().GetComponent<TextMesh>()
                                                        : nullptr)
                out.push_back(m->text);
        return out;
    }
    // Row i and its Text must exist, as nothing here checks for null; the rows built by UseFace
    // meet that.
    std::string Label(const Ref<GameObject>& panel, int i) const {
        return panel->transform().GetChild(i)->GetChild(0)->gameObject().GetComponent<Text>()->text;
    }
    // Shape 2 is the open mouth, 100 when wide open and 0 when closed. Shapes 0 and 1 are the hot
    // reaction and the other one.
    SkinnedMeshRenderer* Skin() const { return snake->m_FaceSkin.get(); }

    GameObject* face = nullptr;
    std::shared_ptr<Material> hot;
};

TEST_F(EndingsTest, TheFaceEatsFromTheBackAtARisingMultiplier) {
    UseFace();
    for (int price : {2, 3, 4}) AddToChain(price);
    GameConstants::IsPlayerMoving = true;
    snake->CompleteLevel();
    EXPECT_FALSE(GameConstants::IsPlayerMoving);
    EXPECT_EQ(Skin()->GetBlendShapeWeight(2), 100.0f);
    Run(0.5);
    // The last entry is eaten first and the multiplier starts at 10: 4 * 10 + 3 * 11 + 2 * 12 =
    // 97.
    EXPECT_EQ(SnakeController::m_cash, 1 + 97);
    EXPECT_EQ(BlockLabels(), (std::vector<std::string>{"10x", "11x", "12x"}));
    EXPECT_EQ(snake->mouth->transform().childCount(), 3) << "eaten donuts ride in the mouth";
    Run(8.0);
    EXPECT_TRUE(gm->ui_winMultiplier->activeSelf());
    EXPECT_FALSE(snake->_resultpanel->activeSelf()) << "the result panel closes after 3 s";
}

TEST_F(EndingsTest, ChilliesChooseTheFacesReaction) {
    struct Case {
        int chillies;
        bool isHot;
    };
    // Two and three chillies sit on either side of the threshold, so the pair pins down where the
    // hot reaction begins.
    for (const Case c : {Case{2, false}, Case{3, true}}) {
        SCOPED_TRACE(c.chillies);
        UseFace();
        AddToChain(1);
        GameConstants::_chilli = c.chillies;
        snake->CompleteLevel();
        // 0.1 + 0.75 s, then three chews of roughly 0.9 s, then the reaction of 0.85 s.
        Run(4.5);
        // The steps add up to about 0.1 + 0.75 + 2.7 + 0.85 = 4.4 s, so at 4.5 s the panel has
        // just opened, well inside the 3 s it stays up.
        ASSERT_TRUE(snake->_resultpanel->activeSelf());
        EXPECT_EQ(Skin()->GetBlendShapeWeight(0), c.isHot ? 100.0f : 0.0f);
        EXPECT_EQ(Skin()->GetBlendShapeWeight(1), c.isHot ? 0.0f : 100.0f);
        EXPECT_EQ(Skin()->sharedMaterial() == hot, c.isHot);
        EXPECT_EQ(snake->m_Face->GetComponent<Animator>()->GetBool("Hot"), c.isHot);
        // Row 2 is the chilli row, and its text turns red only for the hot reaction.
        const Color red(1, 0, 0, 1);
        EXPECT_EQ(snake->_resultpanel->transform().GetChild(2)->GetChild(0)->gameObject().GetComponent<Text>()->color == red,
                  c.isHot);
        EXPECT_EQ(Label(snake->_resultpanel, 2), "X" + std::to_string(c.chillies));
        // Outlasts the 3 s of the panel, so the ending is over before the next round replaces the
        // face.
        Run(4.0);
        EXPECT_EQ(GameConstants::_chilli, 0) << "the counters are cleared after the win screen opens";
    }
}

TEST_F(EndingsTest, LevelsFourAndEightShowTheCandyPanel) {
    struct Case {
        int level;
        bool candy;
    };
    for (const Case c : {Case{4, true}, Case{8, true}, Case{5, false}}) {
        SCOPED_TRACE(c.level);
        UseFace();
        gm->m_currentLevel = c.level;
        // The three counters get different values, so a row that showed the wrong one would be
        // noticed. The poop count is in row 5 of the candy panel but row 3 of the normal one.
        GameConstants::candy3 = 2;
        GameConstants::_poop = 1;
        GameConstants::_onion = 4;
        AddToChain(1);
        snake->CompleteLevel();
        Run(4.5);
        ASSERT_EQ(snake->_resultpanelcandy->activeSelf(), c.candy);
        ASSERT_EQ(snake->_resultpanel->activeSelf(), !c.candy);
        if (c.candy) {
            EXPECT_EQ(Label(snake->_resultpanelcandy, 2), "X2");
            EXPECT_EQ(Label(snake->_resultpanelcandy, 5), "X1");
        } else {
            EXPECT_EQ(Label(snake->_resultpanel, 0), "X4");
            EXPECT_EQ(Label(snake->_resultpanel, 3), "X1");
        }
        Run(4.0);
    }
}

TEST_F(EndingsTest, ADestroyedEntryIsSkippedWithoutWaitBlockOrPay) {
    UseFace();
    AddToChain(2);
    GameObject* middle = AddToChain(3);
    AddToChain(4);
    // Destroying the donut leaves its entry in the chain, so the ending meets a dead reference
    // between two live ones.
    world.Destroy(middle);
    Frames(1);
    snake->CompleteLevel();
    // The first bite happens inside CompleteLevel, before any frame runs, so one block is there
    // already.
    EXPECT_EQ(BlockLabels().size(), 1u);
    Run(0.1);  // one wait of 0.1 s: the next live donut is eaten at once after it
    EXPECT_EQ(BlockLabels(), (std::vector<std::string>{"10x", "11x"}));
    // The dead entry does not use up a multiplier either: price 4 is paid at 10 and price 2 at 11,
    // making 1 + 40 + 22 = 63.
    EXPECT_EQ(SnakeController::m_cash, 1 + 4 * 10 + 2 * 11);
    EXPECT_EQ(snake->BodyParts.size(), 2u);
}

// Each step of a chew waits 0.01 or 0.015 s, less than a frame: every one lasts one frame, so a
// chew (closed, 25 steps open, held, 25 steps shut) takes 52 frames, and there are three.
TEST_F(EndingsTest, TheFaceChewsThreeTimesOneFrameAStep) {
    UseFace();
    AddToChain(1);
    snake->CompleteLevel();
    int frame = 0, firstClosed = -1, settled = -1, opens = 0;
    float last = Skin()->GetBlendShapeWeight(2);
    ASSERT_EQ(last, 100.0f);
    // The cap of 600 frames ends the loop if the face never settles; settled then stays -1 and the
    // last check fails.
    while (settled < 0 && frame < 600) {
        Frames(1);
        ++frame;
        const float w = Skin()->GetBlendShapeWeight(2);
        if (w == 0.0f && firstClosed < 0) firstClosed = frame;
        // Counts only the frame on which the weight arrives at 100, so a mouth held open for
        // longer still counts as one opening.
        if (w == 100.0f && last < 100.0f) ++opens;
        // A weight of exactly 75 is taken as the rest position after the last chew. If a chew step
        // ever landed on 75, the loop would stop early with too few openings.
        if (w == 75.0f) settled = frame;
        last = w;
    }
    ASSERT_GE(firstClosed, 0);
    EXPECT_EQ(opens, 3);
    EXPECT_EQ(settled - firstClosed, 3 * 52);
}

// A goal, tower or face gone from the scene skips the steps that use it; the donuts are still
// paid and the win screen still opens.
TEST_F(EndingsTest, AnEndingWithAPieceMissingSkipsItsStepsAndStillEnds) {
    struct Case {
        const char* name;
        bool face;
        const char* missing;
        int cash;  // 1 + the two donuts' payments
    } cases[] = {
        {"cake without its goal", false, "mouth", 1 + 2 + 3},
        {"cake without its tower", false, "blockLayout", 1 + 2 + 3},
        {"face without its mouth", true, "mouth", 1 + 3 * 10 + 2 * 11},
        {"face without the face", true, "face", 1 + 3 * 10 + 2 * 11},
    };
    // The cake pays plain prices, 1 + 2 + 3 = 6. The face eats price 3 first, so it pays 1 + 30 +
    // 22 = 53.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.face) {
            UseFace();
        } else {
            if (goal) world.Destroy(goal);
            Frames(1);
            goal = world.Instantiate(*Templates::Find("CakeGoal"));
            gm->m_levelActive = 0;
            snake->InitializeLevel();
        }
        const std::string missing = c.missing;
        // The piece is taken from the head's own references after InitializeLevel has set them, so
        // destroying it leaves the head with a reference gone dead during the level.
        GameObject* gone = missing == "mouth" ? snake->mouth.get()
                           : missing == "face" ? snake->m_Face.get()
                                               : snake->blockLayout.get();
        ASSERT_NE(gone, nullptr);
        world.Destroy(gone);
        Frames(1);
        // The round before left the win screen open; unless it is closed here, the last check
        // would pass without any ending.
        gm->ui_winMultiplier->SetActive(false);
        AddToChain(2);
        AddToChain(3);
        snake->CompleteLevel();
        Run(9.0);
        EXPECT_EQ(SnakeController::m_cash, c.cash);
        if (!c.face && missing == "mouth")
            EXPECT_EQ(snake->blockLayout->transform().childCount(), 2) << "the blocks still stack";
        EXPECT_TRUE(gm->ui_winMultiplier->activeSelf());
    }
}

TEST_F(EndingsTest, TheFacesPaymentsStopAtTheThirtyTwoBitLimit) {
    UseFace();
    AddToChain(1);
    AddToChain(300'000'000);  // eaten first, at 10: three billion
    snake->CompleteLevel();
    // 300,000,000 * 10 is above INT_MAX, 2,147,483,647, so the sum is held at the limit instead of
    // wrapping round. No time has to pass, as the first bite is paid inside the call.
    EXPECT_EQ(SnakeController::m_cash, INT_MAX);
    Run(0.2);
    EXPECT_EQ(SnakeController::m_cash, INT_MAX) << "the next bite adds nothing past the limit";
}

TEST_F(EndingsTest, AFaceWithNothingToEatDisappointsEveryCustomerThenOpensTheWinScreen) {
    // Sound is on and the clips are set so that the crowd leaves a start event in the silent
    // audio, which the lambda below counts.
    GameConstants::Sound = true;
    SilentAudio& audio = InstallSilentAudio();
    BuildSoundManager(world);
    SetGameManagerClips(*gm);
    auto crowds = [&] {
        int n = 0;
        for (const AudioEvent& e : audio.Events()) n += e.kind == "start" && e.clip == "s_crowdSound";
        return n;
    };
    UseFace();
    snake->CompleteLevel();
    std::vector<Animator*> customers;
    for (int i = 0; i < 2; ++i) customers.push_back(Station(i)->transform().GetChild(2)->gameObject().GetComponent<Animator>());
    // The checks bracket each step: the first customer by 1.05 s, the second by 1.25 s and the
    // crowd by 1.45 s. The win screen follows 3 s after the crowd, so it is still closed at 4.15 s
    // and open at 4.45 s.
    Run(1.05);
    EXPECT_TRUE(customers[0]->GetBool("NoDonut"));
    EXPECT_FALSE(customers[1]->GetBool("NoDonut")) << "one customer every 0.2 s";
    Run(0.2);
    EXPECT_TRUE(customers[1]->GetBool("NoDonut"));
    EXPECT_EQ(crowds(), 0);
    Run(0.2);
    EXPECT_EQ(crowds(), 1) << "the crowd after the last customer";
    EXPECT_FALSE(gm->ui_winMultiplier->activeSelf());
    Run(2.7);
    EXPECT_FALSE(gm->ui_winMultiplier->activeSelf()) << "the crowd cheers for 3 s first";
    Run(0.3);
    EXPECT_TRUE(gm->ui_winMultiplier->activeSelf());
}

TEST_F(EndingsTest, TheCakeTakesTheChainFromTheBackWithColouredBlocksAndAFlashEach) {
    for (int price : {2, 3, 4}) AddToChain(price);
    GameObject* flash = &EndLine()->transform().GetChild(1)->gameObject();
    // Set by hand, because no donut is handed to a station in this case, and the hand-over is what
    // normally sets it.
    snake->objectToFlicker = flash;
    GameConstants::IsPlayerMoving = true;
    snake->CompleteLevel();
    EXPECT_FALSE(GameConstants::IsPlayerMoving) << "the run stops as the ending starts";
    int flashes = 0;
    bool was = false;
    for (int f = 0; f < 60; ++f) {
        Frames(1);
        // Only a change from hidden to shown counts, so a flash that lasts several frames is one
        // flash.
        if (flash->activeSelf() && !was) ++flashes;
        was = flash->activeSelf();
    }
    EXPECT_EQ(flashes, 3);
    Transform& tower = Tower();
    ASSERT_EQ(tower.childCount(), 3);
    // Index 2, 1, 0 with four materials: (i + 1) mod 3.
    const int expected[] = {0, 2, 1};
    // Block 0 belongs to donut index 2, so its colour is (2 + 1) mod 3 = 0; index 1 gives 2 and
    // index 0 gives 1. The fourth material is not used.
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(tower.GetChild(b)->gameObject().GetComponent<MeshRenderer>()->sharedMaterial(),
                  snake->blockColors[static_cast<size_t>(expected[b])]);
        EXPECT_EQ(BlockLabels()[static_cast<size_t>(b)], "x");
    }
    // The cake has no multiplier, so the prices are simply added: 2 + 3 + 4 = 9.
    EXPECT_EQ(SnakeController::m_cash, 1 + 9);
    EXPECT_FALSE(gm->ui_winMultiplier->activeSelf());
    Run(2.1);
    EXPECT_TRUE(gm->ui_winMultiplier->activeSelf());
}

// The last material of the list is never chosen, so a list of fewer than two leaves nothing to
// choose: a scene error. Release builds (the suites') log it once per block and go on.
#ifdef NDEBUG
TEST_F(EndingsTest, FewerThanTwoBlockColoursLeaveTheBlockItsOwnMaterialWithAnError) {
    snake->blockColors.resize(1);
    AddToChain(2);
    snake->CompleteLevel();
    Run(0.7);
    Transform& tower = Tower();
    ASSERT_EQ(tower.childCount(), 1) << "the ending goes on";
    EXPECT_NE(tower.GetChild(0)->gameObject().GetComponent<MeshRenderer>()->sharedMaterial(), snake->blockColors[0]);
    int errors = 0;
    for (const LogLine& l : Log::Lines())
        errors += l.level == LogLevel::Error && l.text.find("blockColors") != std::string::npos;
    // One donut makes one block, hence exactly one error line.
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(SnakeController::m_cash, 3) << "the donut is still paid";
}
#else
TEST_F(EndingsTest, FewerThanTwoBlockColoursIsASceneError) {
    snake->blockColors.resize(1);
    AddToChain(2);
    // The statement runs in a child process, and the text is matched against what that process
    // writes to stderr as it dies.
    EXPECT_DEATH(
        {
            snake->CompleteLevel();
            Run(0.7);
        },
        "blockColors");
}
#endif

TEST_F(EndingsTest, ACakeWithAnEmptyChainOpensTheWinScreenAtOnce) {
    GameConstants::IsPlayerMoving = true;
    // No frame runs between this call and the checks, so the win screen, the stop and the camera
    // setting must all come from the call itself.
    snake->CompleteLevel();
    EXPECT_TRUE(gm->ui_winMultiplier->activeSelf());
    EXPECT_FALSE(GameConstants::IsPlayerMoving);
    EXPECT_EQ(cam->laziness, 15.0f);
}

TEST_F(EndingsTest, TheCakeGoalGivesTheHeadItsGoalAndTower) {
    // The fixture's InitializeLevel has already bound these: child 0 becomes the mouth and child 2
    // the tower, the same child that Tower reads.
    EXPECT_EQ(snake->mouth.get(), &goal->transform().GetChild(0)->gameObject());
    EXPECT_EQ(snake->blockLayout.get(), &goal->transform().GetChild(2)->gameObject());
}

}  // namespace
}  // namespace fl
