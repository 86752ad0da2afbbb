#pragma once
// The behaviour on every donut: its value, its decorations and the small routines other parts
// of the game run on one donut (blink, rocking, trampoline jump).
#include <memory>
#include <string>
#include <vector>

#include "chain/donut_layer.h"
#include "platform/game_object.h"
#include "platform/math.h"

namespace fl {

class SnakeController;
class Material;
class MeshRenderer;
class ParticleSystem;
class Collider;

class SnakeBody : public Behaviour {
public:
    bool is_attached = false;
    bool is_filled = false;
    bool is_baked = false;
    int m_price = 1;
    bool once_gate = false;
    DonutLayerRef donutLayer;
    Ref<SnakeController> Player;

    // Snapshot flags the decoration record is rebuilt from whenever the donut is shown.
    bool bunties = false;
    bool chocobar = false;
    bool strawberry = false;
    bool bottomJuice = false;
    bool topJuice = false;
    bool redCream = false;
    bool sprinkles = false;
    bool cherry = false;
    bool pine = false;
    bool banana = false;
    bool plate = false;
    bool frame = false;

    Ref<GameObject> m_cream, m_cream2, m_cream3;
    Ref<GameObject> m_bottom_juice;
    Ref<GameObject> m_top_juice;
    Ref<GameObject> m_frame;
    Ref<MeshRenderer> m_bottom_mesh;
    Ref<MeshRenderer> m_top_mesh;
    Ref<GameObject> donutPlate;
    Ref<GameObject> m_banana, m_cherry, m_pine, m_bunties, m_chocobar, m_strawberry, m_sprinkles;
    Ref<ParticleSystem> juiceParticle;
    Ref<ParticleSystem> drippingParticle;
    int UpperLimit = 0;
    int UpperCounter = 0;
    bool canStack = true;
    std::vector<Ref<GameObject>> _bodyParts;
    std::vector<std::string> _wishlist;
    bool jumpp = false;

    // Show-time set-up: refresh the snapshot, rebuild the record, count the value.
    void OnEnable() override;
    // Makes the children match the record and adds one to the price per shown child.
    void InitializeReplace();

    void changeColormat(std::shared_ptr<Material> _mat, Color _color, float _time);
    Routine ChangeColor(std::shared_ptr<Material> tMaterial, Color lerpColor, float _time);
    void JumpTrigger();
    Routine jump();
    void Triggerbody();
    Routine Flip(Ref<GameObject> g);
    void ResetScale(Transform& objTemp);
    void StopTween();
    // The first two steps of StopTween: contacts reset the tween state without the rotation.
    void ResetTweenState();

    // Destroys tempObj 1 s later (a broken obstacle, after its pieces have fallen).
    Routine DestroyPart(Ref<GameObject> tempObj);
    // Tags `other` "Obstacle" again 0.2 s later, if it still exists. Nothing starts it; kept for
    // scene objects that want an untagged obstacle back.
    Routine ResetObstacleTag(Ref<GameObject> other);
    // At the end line: counts the donut's stacked pieces into the ingredient counters.
    void CheckBurger();

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // ---- decorations, called by the gates (chain/snake_body_decorations.cpp) ----
    // Each raises m_price, pays cash into the level at once and marks the donut handled in
    // this gate (once_gate), unless its guard says the donut already has it.
    void AddBottomJuice(int matIndex);
    // Only every topLimit-th donut (index modulo topLimit is 4) and the last keep an upper
    // layer; any other donut loses one it had.
    void AddTopJuice(int matIndex);
    void AddCreamPink(int pinkIndex, int yellowIndex);
    void AddCherry();
    void AddPine();
    void AddKivi();
    void AddBunties();
    void AddNuts();
    void AddStrawberry();
    void AddSprinkles();
    void Fry();
    void AddPlate();
    void ChangeShape(int shapeIndex);
    // Stacks piece `b` of the head's changePrefab on this donut (a "ToppinOG" volume).
    void GrowUpward(int b);

private:
    struct Topping;
    void AddTopping(const Topping& t);
    // m_cash += n, the pop-up and the cash label.
    void Pay(int n);
    // This donut's position in the head's BodyParts, or -1.
    int ChainIndex() const;
};

}  // namespace fl
