#pragma once
// The behaviour on the player's head. It owns the chain of donuts, prepares the head for each
// level, starts the run and makes every donut follow the one before it each physics step.
// Its other operations (growing, losing donuts, contacts, power-ups, the finish) live in the
// folders of those subsystems; this header is the one list of them.
#include <span>
#include <string>
#include <vector>

#include "chain/donut_layer.h"
#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/pointer_list.h"
#include "platform/world.h"

namespace fl {

class SnakeBody;
class Text;
class BoxCollider;
class Collider;
class ParticleSystem;
class SkinnedMeshRenderer;

class SnakeController : public Behaviour {
public:
    // ---- chain ----
    Ref<GameObject> m_BodyParts;
    std::vector<Ref<GameObject>> BodyParts;
    std::vector<Ref<GameObject>> DroppedParts;
    std::vector<Ref<GameObject>> DonutTargets;
    float donutGap = 4.5f;
    int topLimit = 5;
    Ref<SnakeBody> internalSnakeBody;
    float distance = 0.0f;
    Ref<GameObject> passedDonuts;

    // ---- run and level state ----
    float maxFloorLength = 0.0f;
    float m_levelProgress = 0.0f;
    bool finishlineCrossed = false;
    bool gateCrossed = false;
    bool changeScale = false;
    bool reachEnd = false;
    bool isMagnetic = false;
    bool isShieldActive = false;
    bool cakeEnding = true;
    int xCount = 1;
    static inline int m_cash = 1;
    DonutLayerRef snakeDonutLayer = std::make_shared<DonutLayer>();
    bool tweenCompleted = true;

    // ---- objects the rest of the game uses ----
    Ref<Text> m_cashText;
    Ref<GameObject> canvasObj;  // the pop-up canvas (the parent of the cash display)
    std::vector<Color> blockColors;
    Prefab multiplyPref;
    Ref<GameObject> objectToFlicker;
    Ref<GameObject> mouth;
    Ref<GameObject> m_Face;
    Ref<SkinnedMeshRenderer> m_FaceSkin;
    Ref<GameObject> camTarget;
    Ref<GameObject> blockLayout;
    Ref<GameObject> _resultpanel;
    Ref<GameObject> _resultpanelcandy;
    // Donut shapes, stacked pieces and the unicorn's donut; the index table is in
    // docs/level-format.md.
    std::vector<Prefab> changePrefab;
    std::vector<Ref<GameObject>> donuts;
    Ref<GameObject> handObjLeft, handObjRight, handBackLeft, handBackRight;
    Ref<GameObject> MagnetImg;
    Ref<GameObject> ShieldImg;
    Ref<GameObject> MagnetObject;
    Ref<BoxCollider> magnetCollider;
    Ref<ParticleSystem> MagnetParticle;

    // ---- frame-rate display ----
    Ref<Text> fpsMeter;
    float deltaTime = 0.0f;

    // ---- set-up and run (movement/snake_controller.cpp) ----
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void InitializeLevel();
    void StartMovement();
    Routine MoveCharacter(Ref<GameObject> character, Ref<GameObject> part, Ref<GameObject> target);
    // The follow of one physics step; also what the benchmark measures.
    void FollowChain(float dt);
    // The topping follow of one chain donut: its stacked pieces (the transforms of its body's
    // `_bodyParts` in order, null where one is gone) ease to 0.5, 0.85, ... above the donut's
    // world place (`donutWorld`, after its own move) at twice the chain's rate `s`.
    void ToppingFollow(const Transform& donut, std::span<Transform* const> pieces, const Mat4& donutWorld, float s,
                       float dt);

    // ---- speed and jumps (movement/snake_speed.cpp) ----
    void SlowSpeed(int _speed);
    void NormalSpeed();
    Routine ResetSpeed();
    Routine Jump_False();
    void UpwardDonut(int a);

    // ---- growing (chain/snake_growth.cpp) ----
    void GrowSnake(GameObject& G);
    void GrabDonut(GameObject& donutObj, GameObject& thief);
    Routine AddPartAnimation(Ref<GameObject> g, Ref<GameObject> e);
    Routine PunchDonutScale();

    // ---- losing donuts (chain/snake_losing.cpp) ----
    void RemoveSameGate(int leveltype);
    void CheckSnakeDonut();

    // ---- head contacts (chain/snake_head_contacts.cpp) ----
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void BlastUnicorn(GameObject& _unicorn);
    void UnicornHitted(Vec3 spawnPos);

    // ---- power-ups (chain/snake_powerups.cpp) ----
    void StartMagnetRoutine();
    void StartShieldRoutine();
    void ShowMagnetImage();
    void ShowShieldImage();

    // ---- shapes and hands (chain/snake_shapes.cpp) ----
    void ChangeShape();
    void ChangePlayerHand();

    // ---- cash (level_end/snake_cash.cpp) ----
    void UpdateScore(int a);
    void ItemPricePopup(int a);
    void CompleteLevel();

private:
    // What the follow needs of one chain entry, kept between steps (see PointerList): the donut,
    // its body and where its stacked pieces start in `pieces_`.
    struct ChainLink {
        GameObject* object = nullptr;  // null: the handle was empty
        SnakeBody* body = nullptr;     // null: the donut had none, so it is looked up each step
        uint32_t firstPiece = 0;
        uint32_t pieceCount = 0;
    };
    void RebuildLinks();
    SnakeBody* BodyOf(const ChainLink& link) const;
    // The transforms of the body's pieces: from `pieces_` while they are the ones it was built
    // from, otherwise looked up for this step.
    std::span<Transform* const> PiecesOf(const ChainLink& link, const SnakeBody& body);
    void PrefetchLink(size_t i) const;

    PointerList<ChainLink> links_;     // mirrors BodyParts
    PointerList<Transform*> pieces_;   // every chain body's _bodyParts, one after another
    std::vector<Transform*> loosePieces_;  // one donut's pieces when they changed; kept, so it allocates once
    bool linksHaveEmpty_ = false;
};

}  // namespace fl
