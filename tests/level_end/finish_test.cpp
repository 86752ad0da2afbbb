// The finish: handing donuts to the customer stations, selling at a sell gate, the end line, and
// the one entry into the closing sequences.
#include "level_end/finish_scene.h"

#include "platform/haptics.h"
#include "platform/saved_settings.h"
#include "startup/saved_keys.h"

namespace fl {
namespace {

// A station is armed while its tag is "Finish". Touching it with a chain donut hands that donut
// over, and the second one disarms it. _distributecounter remembers between contacts, and between
// levels, whether one donut has already been taken. The end line, touched by a donut or the head,
// starts the ending.
class FinishTest : public testing::FinishScene {
protected:
    // The first station still armed, or null.
    GameObject* ArmedStation() const {
        // Stations are searched in order, so a case fills the first before it moves on to the
        // second.
        for (int i = 0; i < 2; ++i)
            if (Station(i)->tag == "Finish") return Station(i);
        return nullptr;
    }
    int Pulses(HapticKind kind) const {
        int n = 0;
        for (const HapticPulse& p : Haptics::Pulses()) n += p.kind == HapticKindName(kind) ? 1 : 0;
        return n;
    }
};

TEST_F(FinishTest, ShowingTheFinishArmsTheStationsAndTheEndLine) {
    for (int i = 0; i < 2; ++i) {
        GameObject* s = Station(i);
        EXPECT_EQ(s->tag, "Finish");
        // Children are found by position: child 1 is the first drop point and child 2 the
        // customer. The other cases depend on the same order.
        ASSERT_EQ(&s->transform().GetChild(1)->gameObject(), part->targets[static_cast<size_t>(i)].get());
        EXPECT_EQ(s->transform().GetChild(1)->gameObject().tag, "Target");
        EXPECT_EQ(s->transform().GetChild(1)->localPosition, part->targetPos);
        EXPECT_EQ(s->transform().GetChild(2)->gameObject().name, "Customer");
        EXPECT_EQ(s->transform().GetChild(2)->localPosition, part->characterPos);
    }
    EXPECT_EQ(EndLine()->tag, "EndLine");
}

// Two donuts per station disarm every station and none is left for the end line: the head's own
// end-line contact still ends the level.
TEST_F(FinishTest, ChainsThatEmptyAtTheStationsStillCompleteTheLevel) {
    struct Case {
        const char* name;
        int donuts;
        int carried;  // _distributecounter left by the level before
    };
    // Both cases fill the four places: 4 donuts, or 3 with one place of the first station counted
    // as used.
    for (const Case c : {Case{"four donuts", 4, 0}, Case{"three donuts, one carried", 3, 1}}) {
        SCOPED_TRACE(c.name);
        GameConstants::_distributecounter = c.carried;
        snake->InitializeLevel();  // a new level keeps the counter
        ASSERT_EQ(GameConstants::_distributecounter, c.carried);
        NewFinish();
        gm->ui_winMultiplier->SetActive(false);
        std::vector<Ref<GameObject>> donuts;
        for (int i = 0; i < c.donuts; ++i) donuts.push_back(AddToChain(2));
        std::vector<Ref<GameObject>> drops;  // where each donut was sent, front first
        // Each contact must take the front donut off the chain for this to end. If donuts were
        // left with no armed station, the assertion would leave the test.
        while (!snake->BodyParts.empty()) {
            GameObject* station = ArmedStation();
            ASSERT_NE(station, nullptr);
            // Counter 0 means the first drop point, child 1; otherwise the second, child 5. With
            // one carried over, the donuts go to child 5 of station 0, then to children 1 and 5 of
            // station 1.
            const int child = GameConstants::_distributecounter == 0 ? 1 : 5;
            ASSERT_NE(station->transform().GetChild(child), nullptr);
            // Recorded before the contact, because the hand-over moves the drop point under the
            // customer and so shifts the station's child positions.
            drops.push_back(&station->transform().GetChild(child)->gameObject());
            Touch(Front(), *station);
        }
        EXPECT_EQ(ArmedStation(), nullptr) << "both stations end untagged";
        for (const Ref<GameObject>& d : drops) EXPECT_EQ(d->tag, "Untagged");
        // xCount starts at 1 and rises by one per hand-over, and each donut pays its plain price:
        // four donuts give a count of 5 and cash of 1 + 8 = 9.
        EXPECT_EQ(snake->xCount, 1 + c.donuts);
        EXPECT_EQ(SnakeController::m_cash, 1 + 2 * c.donuts);
        ASSERT_EQ(EndLine()->tag, "EndLine");

        HeadTouches(*EndLine());
        EXPECT_TRUE(snake->finishlineCrossed);
        EXPECT_FALSE(GameConstants::IsPlayerMoving);
        EXPECT_TRUE(gm->ui_winMultiplier->activeSelf()) << "an empty chain opens the win screen at once";
    }
}

// Three donuts leave the second station half served; the next level's first station takes one
// donut at its second drop point and is done.
TEST_F(FinishTest, AnOddCountCarriesIntoTheNextLevelsFirstStation) {
    gm->ui_winMultiplier->SetActive(false);
    for (int i = 0; i < 3; ++i) AddToChain(1);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(ArmedStation(), nullptr);
        Touch(Front(), *ArmedStation());
    }
    ASSERT_EQ(Station(1)->tag, "Finish");
    // Station 0 took two donuts and station 1 one, so the counter stays at 1 and station 1 is
    // still armed.
    EXPECT_EQ(GameConstants::_distributecounter, 1);

    snake->InitializeLevel();
    NewFinish();
    // Looked up before the contact for the same reason as above: afterwards the drop point may no
    // longer be child 5.
    GameObject* second = &Station(0)->transform().GetChild(5)->gameObject();
    AddToChain(1);
    Touch(Front(), *Station(0));
    EXPECT_EQ(second->tag, "Untagged") << "the second drop point took it";
    EXPECT_EQ(Station(0)->tag, "Untagged");
    EXPECT_EQ(Station(1)->tag, "Finish");
    EXPECT_EQ(GameConstants::_distributecounter, 0);
}

// Without a tagged end line the hand-over has nothing to flash: the cake ending skips its flashes
// and still ends.
TEST_F(FinishTest, WithNoEndLineTaggedThereIsNothingToFlashAndTheCakeStillEnds) {
    gm->ui_winMultiplier->SetActive(false);
    GameObject* flash = &EndLine()->transform().GetChild(1)->gameObject();
    // The tag has to go before the contact, since the hand-over is the moment when the head looks
    // up the object to flash.
    EndLine()->tag = "Untagged";
    for (int i = 0; i < 3; ++i) AddToChain(1);
    Touch(Front(), *Station(0));
    EXPECT_FALSE(snake->objectToFlicker);
    snake->CompleteLevel();
    bool flashed = false;
    // Watches frame by frame until the win screen opens, with 240 frames as the limit, so that
    // even a flash of a single frame would be seen.
    for (int f = 0; f < 240 && !gm->ui_winMultiplier->activeSelf(); ++f) {
        Frames(1);
        flashed = flashed || flash->activeSelf();
    }
    EXPECT_FALSE(flashed);
    EXPECT_TRUE(gm->ui_winMultiplier->activeSelf());
    // One donut is paid at the station and two at the cake, each at price 1.
    EXPECT_EQ(SnakeController::m_cash, 1 + 3);
}

TEST_F(FinishTest, OnlyTheFirstHandOverSetsTheFinishViewAndSpeed) {
    AddToChain(1);
    AddToChain(1);
    movement->playerSpeed = 35;
    Touch(Front(), *Station(0));
    EXPECT_EQ(cam->laziness, 50.0f);
    EXPECT_EQ(cam->minDistance, 15.0f);
    EXPECT_EQ(cam->generalOffset, Vec3(0, 18, 15));
    EXPECT_TRUE(cam->followTargetsCenter);
    EXPECT_EQ(movement->playerSpeed, 20.0f);
    EXPECT_TRUE(drag->enabled()) << "the drag is back on after the hand-over";

    // Values that the finish view does not use are put in, so a second hand-over that set the view
    // again would overwrite them and show up.
    cam->laziness = 7;
    movement->playerSpeed = 35;
    Touch(Front(), *Station(0));
    EXPECT_EQ(cam->laziness, 7.0f);
    EXPECT_EQ(movement->playerSpeed, 35.0f);
    EXPECT_EQ(snake->xCount, 3);
}

TEST_F(FinishTest, AHandedDonutFliesToItsDropPointWhichMovesToTheCustomer) {
    GameObject* d = AddToChain(3);
    GameObject* drop = &Station(0)->transform().GetChild(1)->gameObject();
    GameObject* customer = &Station(0)->transform().GetChild(2)->gameObject();
    // The drop point's place is saved first, because the hand-over gives it a new parent and the
    // donut must still land where it was.
    const Vec3 dropAt = drop->transform().position();
    Touch(*d, *Station(0));
    // The donut leaves the chain, loses its collider and is paid for at the contact itself; only
    // the flight takes time.
    EXPECT_TRUE(snake->BodyParts.empty());
    EXPECT_EQ(drop->transform().parent(), &customer->transform());
    EXPECT_FALSE(d->GetComponent<BoxCollider>()->enabled());
    EXPECT_EQ(SnakeController::m_cash, 4);
    Run(1.0);
    EXPECT_NEAR(glm::distance(d->transform().position(), dropAt), 0.0f, 1e-3f);
    EXPECT_EQ(snake->objectToFlicker.get(), &EndLine()->transform().GetChild(1)->gameObject());
}

TEST_F(FinishTest, APassOrSaleThatNamesNoLiveDonutMovesAndPaysNothing) {
    GameObject* keep = AddToChain(4);
    GameObject* gone = AddToChain(4);
    world.Destroy(gone);
    Frames(1);
    ASSERT_EQ(snake->BodyParts.size(), 2u);
    snake->BodyParts[1] = Ref<GameObject>();  // the entry stays, its donut is gone
    GameObject* drop = &Station(0)->transform().GetChild(1)->gameObject();
    // The indices cover below the list, the emptied entry, one past the end and far beyond it.
    for (int index : {-1, 1, 2, 7}) {
        SCOPED_TRACE(index);
        // Tagged again on each round, because PassDonut uses up the drop point even when it finds
        // no donut.
        drop->tag = "Target";
        snake->PassDonut(index, drop);
        snake->SellDonut(index, Vec3(1, 0, 0));
        EXPECT_EQ(drop->tag, "Untagged") << "the drop point is used up all the same";
        EXPECT_EQ(SnakeController::m_cash, 1);
        EXPECT_EQ(snake->xCount, 1);
        EXPECT_EQ(snake->BodyParts[0].get(), keep);
        EXPECT_EQ(ReadSaved(keys::Coins, 100), 100);
    }
}

TEST_F(FinishTest, ASoldDonutIsFlungAndPaysTheLevelAndTheWalletAtOnce) {
    // The wallet starts at a known 100, so the sale of price 3 shows in both places: 103 in the
    // wallet and 1 + 3 = 4 for the level.
    WriteSaved(keys::Coins, 100);
    GameObject* sold = AddToChain(3);
    // The reference turns empty when the object is destroyed, which the plain pointer cannot show.
    Ref<GameObject> soldRef = sold;
    GameObject* gate = world.Instantiate(*Templates::Find("SellGate"));
    gate->transform().SetPosition(Vec3(0, 0, 100));
    const float magnetZ = snake->magnetCollider->center.z;
    Touch(*sold, *gate);
    EXPECT_TRUE(snake->BodyParts.empty());
    EXPECT_EQ(SnakeController::m_cash, 4);
    EXPECT_EQ(ReadSaved(keys::Coins, 100), 103);
    EXPECT_EQ(sold->transform().parent(), nullptr);
    EXPECT_FALSE(sold->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_FALSE(sold->GetComponent<SnakeBody>()->is_attached);
    // The magnet volume moves back by 0.3 when a donut is sold.
    EXPECT_NEAR(snake->magnetCollider->center.z, magnetZ - 0.3f, 1e-5f);
    Run(0.5);
    EXPECT_GT(sold->transform().position().x, 0.5f) << "flung towards the gate's fling point";
    // Together with the 0.5 s above this makes 2.1 s, just past the 2 s after which the donut is
    // destroyed.
    Run(1.6);
    EXPECT_FALSE(soldRef) << "destroyed 2 s after the sale";
}

TEST_F(FinishTest, CompleteLevelRunsOncePerLevel) {
    AddToChain(2);
    AddToChain(2);
    // The contact already starts the ending. The direct call and the head's contact after it must
    // add no second pulse, block or payment, so cash ends at 1 + 2 + 2 = 5.
    Touch(Front(), *EndLine());
    EXPECT_EQ(EndLine()->tag, "Untagged");
    snake->CompleteLevel();
    HeadTouches(*EndLine());  // untagged now: nothing
    Run(4.0);
    EXPECT_EQ(Pulses(HapticKind::Success), 1);
    EXPECT_EQ(goal->transform().GetChild(2)->childCount(), 2) << "one block per donut, from one ending";
    EXPECT_EQ(SnakeController::m_cash, 5);
}

TEST_F(FinishTest, TheHeadAtAnArmedStationHandsOverTheFirstDonutAndEndsTheLevel) {
    AddToChain(2);
    AddToChain(5);
    // Unlike a donut's contact, which hands over the donut that touched, the head's contact gives
    // away entry 0 and disarms the station after just one.
    HeadTouches(*Station(0));
    EXPECT_EQ(Station(0)->tag, "Untagged");
    EXPECT_FALSE(snake->m_cashText->transform().parent()->gameObject().activeSelf());
    EXPECT_FALSE(snake->magnetCollider->enabled());
    EXPECT_EQ(SnakeController::m_cash, 3) << "donut 0 (price 2) is handed over";
    EXPECT_TRUE(snake->finishlineCrossed);
}

TEST_F(FinishTest, TheEndLineCountsTheCrossingDonutsPiecesFirstKeyFirst) {
    GameObject* d = AddToChain(1);
    // A piece is matched by a key inside its name, so "Candy1(Clone)" still counts as candy1.
    // "Tomato_Onion" holds two keys but counts once, as onion, because that key is tried before
    // tomato. The two "Chilli" entries are counted separately.
    d->GetComponent<SnakeBody>()->_wishlist = {"Tomato_Onion", "Candy1(Clone)", "Chilli", "Chilli", "Bread"};
    Touch(*d, *EndLine());
    EXPECT_EQ(GameConstants::_onion, 1);
    EXPECT_EQ(GameConstants::_tomato, 0);
    EXPECT_EQ(GameConstants::candy1, 1);
    EXPECT_EQ(GameConstants::_chilli, 2);
}

}  // namespace
}  // namespace fl
