/*
 * Sets up a donut each time it is enabled and runs its short timed effects. For a "Dounut" object
 * the children that are visible become the snapshot flags, the flags become a fresh DonutLayer,
 * and the layer decides which children show and so what is added to m_price. The effects are
 * coroutines that change the same transform, rigid body and materials, so the tween reset and
 * Triggerbody exist to bring the donut back to a known state.
 */
#include "chain/snake_body.h"

#include "movement/snake_controller.h"
#include "platform/physics.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "platform/value_tween.h"
#include "platform/world.h"

namespace fl {

namespace {
bool Shown(const Ref<GameObject>& g) { return g && g->activeInHierarchy(); }
void Show(const Ref<GameObject>& g, bool on) {
    if (g) g->SetActive(on);
}
bool NameHas(const GameObject& g, std::string_view part) { return g.name.find(part) != std::string::npos; }
}  // namespace

void SnakeBody::OnEnable() {
    Player = gameObject().world().FindObjectOfType<SnakeController>();
    // Other objects keep their flags as they stand. The juices are cleared rather than read from
    // the children, so a donut shown again comes back without them.
    if (NameHas(gameObject(), "Dounut")) {
        bunties = Shown(m_bunties);
        chocobar = Shown(m_chocobar);
        strawberry = Shown(m_strawberry);
        redCream = Shown(m_cream);
        sprinkles = Shown(m_sprinkles);
        cherry = Shown(m_cherry);
        pine = Shown(m_pine);
        banana = Shown(m_banana);
        frame = Shown(m_frame);
        bottomJuice = false;
        topJuice = false;
        Show(donutPlate, false);
    }
    donutLayer = std::make_shared<DonutLayer>(bottomJuice, topJuice, chocobar, strawberry, redCream, bunties,
                                              sprinkles, cherry, pine, banana, plate);
    InitializeReplace();
}

void SnakeBody::InitializeReplace() {
    GameObject& me = gameObject();
    if (!NameHas(me, "Dounut") || NameHas(me, "Dough")) return;
    const DonutLayer& l = *donutLayer;
    // Either juice in the record shows both juice children.
    const bool juice = l.hasBottomJuice || l.hasTopJuice;
    Show(m_bunties, l.hasBunties);
    Show(m_chocobar, l.hasNuts);
    Show(m_strawberry, l.hasStrawberry);
    Show(m_bottom_juice, juice);
    Show(m_top_juice, juice);
    Show(donutPlate, l.hasPlate);
    Show(m_cream, l.hasStrawberryCream);
    Show(m_sprinkles, l.hasSprinkles);
    Show(m_cherry, l.hasCherry);
    Show(m_banana, l.hasBanana);
    Show(m_pine, l.hasPine);
    // Not reset first: every showing adds to the value already there.
    const Transform& t = me.transform();
    // Counts direct children of any kind: a price of 1 with three active children becomes 4.
    for (int i = 0; i < t.childCount(); ++i)
        if (t.GetChild(i)->gameObject().activeInHierarchy()) m_price += 1;
}

void SnakeBody::ResetScale(Transform& objTemp) { objTemp.localScale = Vec3(1, 1, 1); }

void SnakeBody::changeColormat(std::shared_ptr<Material> _mat, Color _color, float _time) {
    StartCoroutine(ChangeColor(std::move(_mat), _color, _time));
}

// Four blends with three waits: with _time 0.05 the last blend starts at 0.15 s and ends at 0.2 s,
// after the routine has returned. It ends at white, whatever the colour was before.
Routine SnakeBody::ChangeColor(std::shared_ptr<Material> tMaterial, Color lerpColor, float _time) {
    lerpColor.a = 0.0f;
    const Object* guard = &gameObject();
    ValueTween::BlendColor(tMaterial, lerpColor, _time, guard);
    co_await WaitForSeconds(_time);
    ValueTween::BlendColor(tMaterial, Color::white(), _time, guard);
    co_await WaitForSeconds(_time);
    ValueTween::BlendColor(tMaterial, lerpColor, _time, guard);
    co_await WaitForSeconds(_time);
    ValueTween::BlendColor(tMaterial, Color::white(), _time, guard);
}

void SnakeBody::JumpTrigger() { StartCoroutine(jump()); }

// The body must stop being kinematic before an impulse can move it. It is looked up again after
// the wait, as it may have gone meanwhile.
Routine SnakeBody::jump() {
    jumpp = true;
    Rigidbody* rb = GetComponent<Rigidbody>();
    if (rb) rb->isKinematic = false;
    co_await WaitForSeconds(0.05f);
    if ((rb = GetComponent<Rigidbody>())) rb->AddImpulse(Vec3(0, 10, 0));
    // The landing is timed in frames of the current rate, as the donut was tuned that way.
    Invoke([this] { Triggerbody(); }, Time::deltaTime() * 115.0f);
}

// Lands the donut about 1.9 s after the impulse at 60 frames per second. Clearing once_gate
// matters here, because leaving a "Trampoline" does not clear it.
void SnakeBody::Triggerbody() {
    jumpp = false;
    once_gate = false;
    if (Rigidbody* rb = GetComponent<Rigidbody>()) rb->isKinematic = true;
    Transform& t = transform();
    Vec3 p = t.position();
    p.y = 0.45f;
    t.SetPosition(p);
}

Routine SnakeBody::Flip(Ref<GameObject> g) {
    if (g) ValueTween::Rotate(g, Vec3(0, 0, -15), 0.5f);
    co_await WaitForSeconds(0.5f);
    if (g) ValueTween::Rotate(g, Vec3(0, 0, 15), 0.5f);
    co_await WaitForSeconds(0.1f);
    if (g) ValueTween::Rotate(g, Vec3(0, 0, 0), 0.5f);
}

void SnakeBody::ResetTweenState() {
    // Killed first, or a punch still running would overwrite the scale set next.
    Tween::Kill(&gameObject());
    transform().localScale = Vec3(1, 1, 1);
}

void SnakeBody::StopTween() {
    ResetTweenState();
    transform().SetEulerAngles(Vec3(0, 0, 0));
}

}  // namespace fl
