#pragma once
// The behaviour on the player's head. It owns the chain of donuts, prepares the head for each
// level, starts the run and makes every donut follow the one before it each physics step.
// Its other operations (growing, losing donuts, contacts, power-ups, the finish) live in the
// folders of those subsystems; this header is the one list of them.
#include <memory>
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
class Material;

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
    // The closing sequence running now ("Level_Complete_Init" or "Level_Complete_Init2"; empty
    // when none) and the face ending's multiplier, for the sim dump.
    std::string runningSequence;
    int multiplier = 0;
    static inline int m_cash = 1;
    DonutLayerRef snakeDonutLayer = std::make_shared<DonutLayer>();
    bool tweenCompleted = true;

    // ---- objects the rest of the game uses ----
    Ref<Text> m_cashText;
    Ref<GameObject> canvasObj;  // the pop-up canvas (the parent of the cash display)
    // Block materials; the last one is never chosen, so the scene gives at least two.
    std::vector<std::shared_ptr<Material>> blockColors;
    std::vector<std::shared_ptr<Material>> _faceMaterial;  // 1: the hot face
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
    // The body of a replacement donut: 0 unfried, 1 fried.
    std::vector<std::shared_ptr<Material>> donutMaterial;
    // The hands carry a mesh renderer; their back caps a mesh and a trail renderer.
    Ref<GameObject> handObjLeft, handObjRight, handBackLeft, handBackRight;
    // By hand number (the saved "Hand").
    std::vector<std::shared_ptr<Material>> handMaterial, handCapMaterial, handTrailMaterial;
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
    // The cut at chain index a: the donut there is destroyed, every one behind it is thrown
    // 8 to 19 ahead onto the track as a loose donut, and their value leaves the level's cash.
    void RemoveBodyParts(int a);
    // Knocks the one donut at a off the chain (down: no upward impulse); destroyed 2 s later.
    void RemoveBodyPart(int a, bool down);
    // Hides the shape gate that would turn donuts into changePrefab[index]'s shape.
    void RemoveSameGate(int index);
    // Destroys stray donuts left under the head (every child but child 0).
    void CheckSnakeDonut();
    // Hides objToFalse 1 s later, if it still exists (the price pop-up).
    Routine FalseActiveObject(Ref<GameObject> objToFalse);
    // Destroys the dropped donuts still lying on the track and empties the list (level end).
    void DeleteDroppedParts();
    // Destroys `tempObj` 2 s later, if it still exists (a donut sold or knocked off singly).
    Routine DestroyPart(Ref<GameObject> tempObj);
    // After a revive ad: 4 forward, a starting donut when the chain is empty, the run again 1 s
    // later (level_end/snake_revive.cpp). Started on the game manager by ReviveLevel.
    Routine Revive();
    bool CarriesDonut() const;

    // ---- head contacts (chain/snake_head_contacts.cpp) ----
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    // The "Magnet" pick-up, the same for the head and for a donut of the chain: with a rewarded
    // ad going up the chain stops for it (the reward starts the magnet and the run, the ad
    // manager resumes the run otherwise); without one the magnet starts at once.
    void PickUpMagnet(GameObject& magnet);
    void BlastUnicorn(GameObject& _unicorn);
    void UnicornHitted(Vec3 spawnPos);

    // ---- power-ups (chain/snake_powerups.cpp) ----
    // What a running magnet or shield keeps: the time left, the icon's fill and the number of
    // half-second drain steps, and the routine that runs it.
    struct PowerupRun {
        float remaining = 0.0f;
        float fill = 0.0f;
        float steps = 0.0f;
        RoutineHandle routine;
    };
    PowerupRun magnetRun, shieldRun;
    // Start the magnet (15 s) or the shield (shieldTime) unless it already runs.
    void StartMagnetRoutine();
    void StartShieldRoutine();
    Routine ActivateMagnet();
    Routine ActivateShield();
    void BeginPowerup(bool otherRunning, PowerupRun& run, float seconds, const Ref<GameObject>& icon);
    // The whole of either power-up: sets `active` and clears `received`, opens it, drains the
    // icon's fill a step each half second, then hides the icon and switches `volume` (the
    // magnet's; none for the shield) and `active` off again.
    Routine RunPowerup(bool& active, bool& received, bool otherRunning, PowerupRun& run, float seconds,
                       Ref<GameObject> icon, Ref<BoxCollider> volume);
    // Stops a running magnet or shield routine (a new level is set up under it).
    void StopPowerups();
    void UpdatePowerupsUI();
    void ShowMagnetImage();
    void ShowShieldImage();

    // ---- shapes and hands (chain/snake_shapes.cpp) ----
    // Swaps chain donut `a` for a copy of changePrefab[index] that keeps its decorations
    // (index 0 to 5 means the saved "Shape"; 6 turns only a raw-dough donut).
    void ReplaceObject(int a, int index);
    // The saved "Shape", 0 to 5; any other value reads as 0 with one error line.
    static int SavedShape();
    // Level load and store: empties the chain, resets the cash, re-shapes the loose donuts.
    void ChangeShape();
    Routine ReplaceAllDonuts(int index);
    void ChangePlayerHand();
    Routine ReplaceHand(int index);
    void FryDonut(int index);
    void ResetScale(GameObject& objTemp);

    // ---- cash (level_end/snake_cash.cpp) ----
    void UpdateScore(int a);
    void ItemPricePopup(int a);
    // Where the cash display sits on the pop-up canvas, left of the head; and, every frame once
    // the camera has moved, the same place moved sideways just enough to keep the display on the
    // screen's reference canvas (at the left edge of the track it would leave it).
    static constexpr Vec2 kCashDisplayAt{-3.5f, 1.5f};
    void LateUpdate() override;
    void KeepCashOnScreen();

    // ---- the finish (level_end/snake_finish.cpp) ----
    Routine FadePopUp(int a);
    // Sells the donut at index a of BodyParts and flings it along dir; an index that names no
    // live donut sells nothing.
    void SellDonut(int a, Vec3 dir);
    // Hands the donut at index a to the drop point `target`; with no donut there it still
    // disarms the drop point and sets the finish view.
    void PassDonut(int a, GameObject* target);
    // Ends the level once and starts its closing sequence.
    void CompleteLevel();
    // The head's own contact with an armed station.
    void HeadAtStation(GameObject& station);
    // The live donut at index a of BodyParts, or null.
    GameObject* ChainDonut(int a) const;
    // Where `donut` is in BodyParts, or -1.
    int IndexInChain(const GameObject& donut) const;
    // The head's drag-translate component on or off.
    void SetDragTranslate(bool on);

    // ---- closing sequences (level_end/snake_endings.cpp) ----
    Routine Level_Complete_Init();
    Routine Level_Complete_Init2();
    Routine FadeShot(Ref<GameObject> objFade);
    Routine ShotCanon(Ref<GameObject> Canon);
    // One multiplier block for the donut at chain index i, under blockLayout.
    void PlaceBlock(int i, Vec3 scale, const std::string& label);
    // The endings' step at chain index i: a pulse, then the donut there, or null after dropping
    // an entry whose donut is gone.
    GameObject* NextToDeliver(int i);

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
