/*
 * Checks level files without playing them and reports errors for those that do not load and
 * warnings for layouts that would play badly. `LintPaths` turns its arguments into calls of
 * `LintFolder`, which reads the files of one folder and gives each its own `LevelLint`. A file
 * that passes the loader's checks goes to a `LevelChecker`, which builds the level in a throwaway
 * world. `Walk` flattens the built tree into a list of `Placed`, in step with the level's
 * description, and the rules then read only that list, the floor and the limits in `LintRules`.
 * Errors and warnings are counted at the very end, from the findings gathered in the report.
 */
#include "app/level_lint.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fmt/format.h>

#include "chain/pickup_movement.h"
#include "chain/side_mover.h"
#include "chain/trigger_script.h"
#include "content/templates.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace fl::app {

namespace {

namespace fs = std::filesystem;

bool Has(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// The child indices whose levels are played with raw dough (the head's level set-up turns their
// loose donuts into `Dough_Raw`); the store's shape never reaches those chains.
bool IsDoughIndex(int index) { return index == 2 || index == 3 || index == 6 || index == 7; }

// Two decimals at most, with trailing zeros trimmed: 3.50 gives "3.5", and 4.00 gives "4." and
// then "4". A tiny negative such as -0.001 formats as "-0.00" and trims to "-0", which is turned
// into "0" so that no message shows a signed zero.
std::string Num(float v) {
    std::string s = fmt::format("{:.2f}", v);
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// Everything tagged somewhere in the template's own part of the tree.
bool SubtreeHasTag(const Transform& t, std::initializer_list<const char*> tags) {
    for (const char* tag : tags)
        if (t.gameObject().tag == tag) return true;
    for (int i = 0; i < t.childCount(); ++i)
        if (SubtreeHasTag(*t.GetChild(i), tags)) return true;
    return false;
}

// The first match wins, so the order matters. The template's name is asked first, then the
// `SideMover` component, then the tags. An obstacle that carries a `SideMover` is thus a moving
// hazard, and a template with a "Drop" tag stays a knife gate even if it also holds an "Obstacle",
// which keeps it out of the lane check.
MapKind KindOf(const LevelObjectDesc& desc, const GameObject& built) {
    const std::string& t = desc.templateName;
    if (Has(t, "Dounut") || Has(t, "Dough")) return MapKind::Donut;
    if (Templates::IsGate(t)) return MapKind::Gate;
    if (t == "Finish" || t == "SellGate") return MapKind::Finish;
    if (t == "CakeGoal" || t == "FaceEnd") return MapKind::Goal;
    if (built.GetComponent<SideMover>()) return MapKind::MovingHazard;
    const Transform& tr = built.transform();
    if (SubtreeHasTag(tr, {"Drop"})) return MapKind::KnifeGate;
    if (SubtreeHasTag(tr, {"Obstacle", "Fork", "Redfire", "Thief", "Shop"})) return MapKind::Hazard;
    if (SubtreeHasTag(tr, {"Trampoline"})) return MapKind::Trampoline;
    if (SubtreeHasTag(tr, {"Cash", "Magnet", "Unicorn_Button"})) return MapKind::PickUp;
    return MapKind::Other;
}

// Gathers the boxes of this node and of everything below it. The pointers are borrowed from the
// world, so they are good only while it lives.
void CollectColliders(const Transform& t, std::vector<const BoxCollider*>& out) {
    for (const BoxCollider* c : t.gameObject().GetComponents<BoxCollider>()) out.push_back(c);
    for (int i = 0; i < t.childCount(); ++i) CollectColliders(*t.GetChild(i), out);
}

// The object's footprint from the colliders of its template part (its own level children are
// placed objects of their own), or a unit square at its place when it has none.
void Footprint(const GameObject& built, int templateChildren, MapItem& item) {
    std::vector<const BoxCollider*> boxes;
    for (const BoxCollider* c : built.GetComponents<BoxCollider>()) boxes.push_back(c);
    // A built object's template children come first and its level children after them. Stopping at
    // `templateChildren` keeps a placed child from widening its parent's footprint.
    for (int i = 0; i < templateChildren; ++i) CollectColliders(*built.transform().GetChild(i), boxes);
    if (boxes.empty()) {
        const Vec3 p = built.transform().position();
        item.minX = p.x - 0.5f, item.maxX = p.x + 0.5f, item.minZ = p.z - 0.5f, item.maxZ = p.z + 0.5f;
        return;
    }
    // The bounds start inside out so that the first box sets all four sides. The early return
    // above guarantees there is at least one.
    item.minX = item.minZ = 1e30f;
    item.maxX = item.maxZ = -1e30f;
    for (const BoxCollider* c : boxes) {
        const Bounds b = c->bounds();
        item.minX = std::min(item.minX, b.min().x), item.maxX = std::max(item.maxX, b.max().x);
        item.minZ = std::min(item.minZ, b.min().z), item.maxZ = std::max(item.maxZ, b.max().z);
    }
}

// One placed object as the rules see it. `desc` points into the level's description and `built`
// into the world made in `Run`, so a `Placed` must not outlive that call; only `item`, which owns
// its data, is copied to the report.
struct Placed {
    MapItem item;
    const LevelObjectDesc* desc = nullptr;
    const GameObject* built = nullptr;
    bool swings = false;
    float speed = 0;  // sideways speed while moving
};

// Adds the object and then its level children, parents first, walking the description and the
// built tree side by side. It relies on the level children standing last and in the description's
// order: with 5 built children and 2 in the description, `own` is 3 and `desc.children[0]` is
// built child 3.
void Walk(const LevelObjectDesc& desc, const GameObject& built, const std::string& where, std::vector<Placed>& out) {
    const int own = built.transform().childCount() - static_cast<int>(desc.children.size());
    Placed p;
    p.desc = &desc;
    p.built = &built;
    p.item.kind = KindOf(desc, built);
    p.item.templateName = desc.templateName;
    p.item.where = where;
    Footprint(built, own, p.item);
    // An object that stays put has a path equal to its footprint, so the lane check can use the
    // path for every hazard.
    p.item.pathMinX = p.item.minX;
    p.item.pathMaxX = p.item.maxX;
    if (const SideMover* m = built.GetComponent<SideMover>()) {
        // The range counts to both sides: a box from x -1 to 1 with range 2 sweeps -3 to 3. A
        // negative range counts as none, and a mover with no range gets speed 0, so it cannot
        // become the level's fastest hazard.
        const float r = std::max(0.0f, m->range);
        p.item.pathMinX -= r, p.item.pathMaxX += r;
        p.speed = r > 0 ? std::max(0.0f, m->speed) : 0.0f;
    }
    if (const PickupMovement* pm = built.GetComponent<PickupMovement>(); pm && pm->m_stop) {
        // A swinging donut's x runs from posX to posX + l, whatever its placed x.
        const float half = (p.item.maxX - p.item.minX) / 2;
        p.swings = true;
        // Either end of the swing may be the smaller one, hence the min and max. The ends are
        // centres, so half the box's width is added outside them: ends at 2 and -2 with a box 1.6
        // wide give a path from -2.8 to 2.8.
        p.item.pathMinX = std::min(pm->posX, pm->posX + pm->l) - half;
        p.item.pathMaxX = std::max(pm->posX, pm->posX + pm->l) + half;
    }
    out.push_back(p);
    for (size_t k = 0; k < desc.children.size(); ++k) {
        const GameObject& child = built.transform().GetChild(own + static_cast<int>(k))->gameObject();
        const std::string cw = where + ".children[" + std::to_string(k) + "] (" + desc.children[k].templateName + ")";
        Walk(desc.children[k], child, cw, out);
    }
}

// Compares the footprints as placed, not the paths, so what a mover or a swinging donut sweeps
// over does not count as an overlap.
bool OverlapXZ(const MapItem& a, const MapItem& b) {
    constexpr float e = 1e-3f;  // faces that only touch do not overlap
    return a.minX < b.maxX - e && b.minX < a.maxX - e && a.minZ < b.maxZ - e && b.minZ < a.maxZ - e;
}

// The kinds the chain has to steer round. The knife gate is left out here, and `Metrics` adds it
// back for its hazard count.
bool Blocks(MapKind k) { return k == MapKind::Hazard || k == MapKind::MovingHazard; }

// The widest gap left between the blocked spans inside [-reach, reach].
float WidestGap(std::vector<std::pair<float, float>> blocked, float reach) {
    // Sorted by left end, the spans can be swept once, with `edge` as the furthest x blocked so
    // far. With reach 5.8 and spans -3 to -1 and 0 to 2, the gaps are 2.8, 1 and 3.8, so the
    // answer is 3.8. Overlapping spans give a negative gap, which never beats `widest`; a row
    // blocked from side to side gives 0.
    std::sort(blocked.begin(), blocked.end());
    float widest = 0, edge = -reach;
    for (const auto& [lo, hi] : blocked) {
        widest = std::max(widest, std::min(lo, reach) - edge);
        edge = std::max(edge, std::min(hi, reach));
    }
    return std::max(widest, reach - edge);
}

// Runs the rules over one loaded level and writes into the `LevelLint` it was given. It is meant
// for a single `Run`: findings, items and the counts in the metrics are added to, not reset.
class LevelChecker {
public:
    LevelChecker(LevelLint& out, const LintRules& rules) : out_(out), rules_(rules) {}

    void Run() {
        // The world lives only for this call, and the pointers in `placed` go with it. That is why
        // the items are copied out before the end.
        World world;
        GameObject* root = LevelFiles::Build(world, out_.level, nullptr);
        std::vector<Placed> placed;
        for (size_t i = 0; i < out_.level.objects.size(); ++i) {
            const LevelObjectDesc& d = out_.level.objects[i];
            // The root's child 0 is not one of the level's objects, so `objects[i]` is child i +
            // 1.
            const GameObject& built = root->transform().GetChild(1 + static_cast<int>(i))->gameObject();
            Walk(d, built, "objects[" + std::to_string(i) + "] (" + d.templateName + ")", placed);
        }
        const LevelFloorDesc& f = out_.level.floor;
        halfWidth_ = f.width / 2;
        // The furthest x the chain's side can get to, never beyond the floor's edge. A head reach
        // of 5 and a chain 1.6 wide give 5.8; a floor 12 wide leaves that as it is, and one 10
        // wide cuts it to 5. Both widths must be set before the rules below run, since these read
        // them.
        reach_ = std::min(halfWidth_, rules_.headReach + rules_.chainWidth / 2);
        Metrics(placed);
        OffTheFloor(placed);
        Overlaps(placed);
        Lanes(placed);
        ShortTrack(placed);
        ShapeGate(placed);
        for (const Placed& p : placed) out_.items.push_back(p.item);
    }

private:
    void Warn(const std::string& rule, const std::string& where, const std::string& message) {
        out_.findings.push_back({LintSeverity::Warning, out_.file, rule, where, message});
    }

    void Metrics(const std::vector<Placed>& placed) {
        LevelMetrics& m = out_.metrics;
        // `floor.length` is the z of the floor's far end, as `OffTheFloor` uses it, so the start
        // has to be taken off: a floor from -10 to 200 is 210 long.
        m.trackLength = out_.level.floor.length - out_.level.floor.start;
        for (const Placed& p : placed) {
            // Each comparison adds 0 or 1.
            m.donuts += p.item.kind == MapKind::Donut;
            m.gates += p.item.kind == MapKind::Gate;
            m.hazards += Blocks(p.item.kind) || p.item.kind == MapKind::KnifeGate;
            m.fastestHazard = std::max(m.fastestHazard, p.speed);
            if (p.item.templateName == "Finish") m.finishZ = p.built->transform().position().z;
        }
    }

    void OffTheFloor(const std::vector<Placed>& placed) {
        const LevelFloorDesc& f = out_.level.floor;
        const float w = halfWidth_;
        for (const Placed& p : placed) {
            const MapItem& it = p.item;
            // A moving hazard is judged by its whole path. The small slack lets one that turns
            // exactly at the floor's edge pass despite float rounding.
            if (it.kind == MapKind::MovingHazard && (it.pathMinX < -w - 1e-3f || it.pathMaxX > w + 1e-3f)) {
                Warn("moving-off-floor", it.where + ".components.SideMover.range",
                     fmt::format("moves from x {} to {}, off the floor (x {} to {})", Num(it.pathMinX),
                                 Num(it.pathMaxX), Num(-w), Num(w)));
                continue;
            }
            const bool collectable =
                it.kind == MapKind::Donut || it.kind == MapKind::PickUp || it.kind == MapKind::Trampoline;
            if (!collectable) continue;
            // For things that stand still the centre decides, so a donut may hang a little over
            // the edge without a warning.
            const float cx = (it.minX + it.maxX) / 2, cz = (it.minZ + it.maxZ) / 2;
            const char* what = it.kind == MapKind::Donut ? "donut" : "pick-up";
            if (p.swings) {
                // A swinging thing leaves its placed x as soon as it moves, so its path is tested
                // instead, and the finding names `posX` as the value to change.
                if (it.pathMinX < -w - 1e-3f || it.pathMaxX > w + 1e-3f)
                    Warn("outside-floor", it.where + ".components.PickupMovement.posX",
                         fmt::format("the {} swings from x {} to {}, off the floor (x {} to {})", what,
                                     Num(it.pathMinX), Num(it.pathMaxX), Num(-w), Num(w)));
            } else if (std::abs(cx) > w || cz < f.start || cz > f.length) {
                Warn("outside-floor", it.where + ".position",
                     fmt::format("the {} at x {}, z {} is outside the floor (x {} to {}, z {} to {})", what, Num(cx),
                                 Num(cz), Num(-w), Num(w), Num(f.start), Num(f.length)));
            } else if (it.minX > reach_ || it.maxX < -reach_) {
                // On the floor but too far out: on a wide floor the head's limit stops the chain
                // short of the edge. This takes the whole box to lie beyond the reach. With a
                // reach of 5.8, a box from 6.2 to 7.8 is reported and one from 5.5 to 7.1 is not,
                // since the chain can still touch it.
                Warn("outside-floor", it.where + ".position",
                     fmt::format("the {} at x {} is out of the chain's reach (x {} to {})", what, Num(cx), Num(-reach_),
                                 Num(reach_)));
            }
        }
    }

    // Three rules on objects sharing a place: anything on the finish, gate on gate, and a donut or
    // pick-up inside a hazard. With more than one finish, the last one found is the one compared
    // with.
    void Overlaps(const std::vector<Placed>& placed) {
        const Placed* finish = nullptr;
        for (const Placed& p : placed)
            if (p.item.templateName == "Finish") finish = &p;
        for (size_t i = 0; i < placed.size(); ++i) {
            const MapItem& a = placed[i].item;
            if (finish && &placed[i] != finish && a.kind != MapKind::Other && a.kind != MapKind::Goal &&
                a.kind != MapKind::Finish && OverlapXZ(a, finish->item))
                Warn("overlap", a.where + ".position",
                     fmt::format("stands on the finish {} (z {} to {})", finish->item.where, Num(finish->item.minZ),
                                 Num(finish->item.maxZ)));
            // Only earlier objects are looked at, so each pair is met once and a gate clash is
            // reported on the later gate.
            for (size_t j = 0; j < i; ++j) {
                const MapItem& b = placed[j].item;
                if (!OverlapXZ(a, b)) continue;
                if (a.kind == MapKind::Gate && b.kind == MapKind::Gate)
                    Warn("overlap", a.where + ".position",
                         fmt::format("stands in the same place as the gate {} (z {} to {})", b.where, Num(b.minZ),
                                     Num(b.maxZ)));
                // The pair can come in either order, so each role is looked for on both sides. If
                // either role is missing the pointer is null and nothing is reported.
                const MapItem* loose = a.kind == MapKind::Donut || a.kind == MapKind::PickUp     ? &a
                                       : (b.kind == MapKind::Donut || b.kind == MapKind::PickUp) ? &b
                                                                                                 : nullptr;
                // Only standing hazards count: a moving one is not always in the way, and the
                // knife gate is jumped.
                const MapItem* hazard = a.kind == MapKind::Hazard ? &a : b.kind == MapKind::Hazard ? &b : nullptr;
                if (loose && hazard && loose != hazard)
                    Warn("overlap", loose->where + ".position",
                         fmt::format("lies inside the hazard {}: the chain cannot take it without the hit",
                                     hazard->where));
            }
        }
    }

    // Hazards whose spans along the track overlap form a row; the chain gets through a row only by
    // a gap at least as wide as itself. A moving hazard blocks the whole span it sweeps, since a
    // chain is long enough to meet it anywhere on it. The knife gate is jumped, not steered round.
    void Lanes(const std::vector<Placed>& placed) {
        std::vector<const MapItem*> blocking;
        for (const Placed& p : placed)
            if (Blocks(p.item.kind)) blocking.push_back(&p.item);
        // Sorted by near edge, a row can be grown by looking only at the next hazard.
        std::sort(blocking.begin(), blocking.end(),
                  [](const MapItem* a, const MapItem* b) { return a->minZ < b->minZ; });
        // With no hazards at all, the narrowest lane is the full width the chain can use.
        float narrowest = 2 * reach_;
        for (size_t i = 0; i < blocking.size();) {
            size_t j = i + 1;
            // The row's end grows with each hazard taken in, so hazards can be linked through
            // others: z 10 to 12, 11 to 14 and 13 to 15 are one row although the first and last
            // never meet. One starting exactly at 15 begins a new row.
            float rowEnd = blocking[i]->maxZ;
            while (j < blocking.size() && blocking[j]->minZ < rowEnd) rowEnd = std::max(rowEnd, blocking[j++]->maxZ);
            std::vector<std::pair<float, float>> spans;
            std::string names;
            for (size_t k = i; k < j; ++k) {
                spans.emplace_back(blocking[k]->pathMinX, blocking[k]->pathMaxX);
                // The first hazard is left out of the names because the finding is already placed
                // on it.
                if (k > i) names += (k + 1 == j ? " and " : ", ") + blocking[k]->where;
            }
            const float gap = WidestGap(spans, reach_);
            narrowest = std::min(narrowest, gap);
            // A gap exactly as wide as the chain is enough.
            if (gap < rules_.chainWidth)
                Warn("no-free-lane", blocking[i]->where + ".position",
                     fmt::format(
                         "the row of hazards at z {} to {}{} leaves no free lane as wide as the chain (widest gap "
                         "{}, the chain needs {})",
                         Num(blocking[i]->minZ), Num(rowEnd), names.empty() ? "" : " (with " + names + ")", Num(gap),
                         Num(rules_.chainWidth)));
            i = j;
        }
        out_.metrics.narrowestLane = narrowest;
    }

    void ShortTrack(const std::vector<Placed>& placed) {
        for (const Placed& p : placed) {
            if (p.item.templateName != "Finish") continue;
            const float z = p.built->transform().position().z;
            // Counts the run from z 0 at a steady speed: a finish at z 150 with a run speed of 20
            // is 7.5 s away.
            const float seconds = z / rules_.runSpeed;
            if (seconds < rules_.minRunSeconds)
                Warn("short-track", p.item.where + ".position",
                     fmt::format("the finish at z {} is {} s of running from the start; a level needs at least {} s",
                                 Num(z), Num(seconds), Num(rules_.minRunSeconds)));
        }
    }

    // The store's shape reaches the chain only through a shape gate of index 0 to 5, so every
    // level but the dough ones needs one before its first donuts.
    void ShapeGate(const std::vector<Placed>& placed) {
        if (out_.bonus || IsDoughIndex(out_.index)) return;
        // Stays at this huge value when the level has no donuts. Any gate with a fitting index
        // then counts as being before them, and the message below leaves out the donut's z.
        float firstDonut = 1e30f;
        for (const Placed& p : placed)
            if (p.item.kind == MapKind::Donut) firstDonut = std::min(firstDonut, p.item.minZ);
        for (const Placed& p : placed) {
            const auto* gate = p.built->GetComponent<TriggerShapeChange>();
            // The gate's far edge must not lie beyond the near edge of the first donut; a gate
            // that overlaps that donut does not count. One fitting gate is enough.
            if (gate && gate->shapeIndex >= 0 && gate->shapeIndex <= 5 && p.item.maxZ <= firstDonut) return;
        }
        Warn("no-shape-gate", "objects",
             firstDonut < 1e29f
                 ? fmt::format("no shape gate of index 0 to 5 before the first donut (z {}): the shape bought in the "
                               "store never reaches the chain",
                               Num(firstDonut))
                 : std::string("no shape gate of index 0 to 5: the shape bought in the store never reaches the chain"));
    }

    LevelLint& out_;
    const LintRules& rules_;
    float halfWidth_ = 6;
    float reach_ = 5.8f;
};

void AddError(LintReport& report, std::vector<LintFinding>& into, const std::string& file, const std::string& rule,
              const std::string& line) {
    // The loader's line is "FILE: WHERE: WHAT"; keep it whole and take its parts for the record.
    LintFinding f{LintSeverity::Error, file, rule, "", line};
    // For a folder error the line may start with a file's path instead of the folder's. Given
    // "levels" and the line "levels/03.json: objects[2]: bad", the file becomes "levels/03.json",
    // the place "objects[2]" and the message "bad".
    if (line.rfind(file + ": ", 0) != 0 && line.find(": ") != std::string::npos)
        f.file = line.substr(0, line.find(": "));  // a folder's rule names the file at fault
    if (line.rfind(f.file + ": ", 0) == 0) {
        const std::string rest = line.substr(f.file.size() + 2);
        // With no second separator there is no place to name, and the whole rest becomes the
        // message.
        const size_t sep = rest.find(": ");
        f.where = sep == std::string::npos ? "" : rest.substr(0, sep);
        f.message = sep == std::string::npos ? rest : rest.substr(sep + 2);
    }
    into.push_back(f);
    (void)report;
}

// Lints one folder's files in the order `ListFolder` gives them. With `only` set, just the file of
// that name is checked, but the full list is still needed to know its index.
void LintFolder(const std::string& dir, bool bonus, const LintRules& rules, LintReport& report, bool required,
                const std::string& only = "") {
    std::vector<LevelFileEntry> files;
    std::string error;
    if (!LevelFiles::ListFolder(dir, required, files, error)) {
        // Without a list there are no levels to attach the error to, so it goes to the set's own
        // findings.
        AddError(report, report.setFindings, dir, "set", error);
        return;
    }
    for (size_t i = 0; i < files.size(); ++i) {
        // Compares file names alone, since the caller's path may be spelled differently from the
        // listed one. Skipping inside the loop keeps `i` as the file's place in the whole folder.
        if (!only.empty() && fs::path(files[i].path).filename() != fs::path(only).filename()) continue;
        LevelLint lint;
        lint.file = files[i].path;
        lint.bonus = bonus;
        lint.index = static_cast<int>(i);
        if (!LevelFiles::ReadFile(files[i].path, files[i].number, lint.level, error)) {
            // A file that fails here or in `CheckEnds` still enters the report with its error, but
            // it is never built or measured.
            AddError(report, lint.findings, lint.file, "load", error);
        } else if (!LevelFiles::CheckEnds(lint.level, lint.index, bonus, error)) {
            AddError(report, lint.findings, lint.file, "set", error);
        } else {
            lint.loaded = true;
            LevelChecker(lint, rules).Run();
        }
        report.levels.push_back(std::move(lint));
    }
}

}  // namespace

// Puts back together what `AddError` took apart, as "error: FILE: WHERE: WHAT", and drops the
// place when it is empty.
std::string LintFinding::Line() const {
    if (severity == LintSeverity::Error) {
        return "error: " + file + ": " + (where.empty() ? "" : where + ": ") + message;
    }
    return "warning: " + file + ": " + (where.empty() ? "" : where + ": ") + message;
}

const char* MapKindName(MapKind kind) {
    switch (kind) {
        case MapKind::Donut: return "donut";
        case MapKind::Gate: return "gate";
        case MapKind::Hazard: return "hazard";
        case MapKind::MovingHazard: return "moving hazard";
        case MapKind::KnifeGate: return "knife gate";
        case MapKind::PickUp: return "pick-up";
        case MapKind::Trampoline: return "trampoline";
        case MapKind::Finish: return "finish";
        case MapKind::Goal: return "goal";
        case MapKind::Other: return "other";
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new kind is not listed.
    return "other";
}

// Returns false only for an argument that is neither a folder nor a .json file. Findings do not
// change the result, so the caller has to look at the report's counts.
bool LintPaths(const std::vector<std::string>& paths, const LintRules& rules, LintReport& report,
               std::string& badArgument) {
    std::vector<std::string> todo = paths.empty() ? std::vector<std::string>{LevelFiles::DefaultDirectory()} : paths;
    // All arguments are checked before any is linted, so a bad one leaves the report untouched.
    // The error code form makes a path that does not exist count as "no" instead of throwing.
    for (const std::string& p : todo) {
        std::error_code ec;
        if (fs::is_directory(p, ec)) continue;
        if (!fs::is_regular_file(p, ec) || fs::path(p).extension() != ".json") {
            badArgument = p + ": neither a level file (.json) nor a folder of them";
            return false;
        }
    }
    for (const std::string& p : todo) {
        const fs::path path(p);
        if (fs::is_directory(path)) {
            LintFolder(path.string(), path.filename() == "bonus", rules, report, true);
            // A levels folder brings its bonus levels along. That subfolder is optional, hence
            // `required` is false, while a folder that is itself named "bonus" is linted once, as
            // bonus levels.
            if (path.filename() != "bonus") LintFolder((path / "bonus").string(), true, rules, report, false);
        } else {
            // A file is checked at its place in its folder: its index decides the face and the shape gate.
            const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
            LintFolder(dir.string(), dir.filename() == "bonus", rules, report, true, path.string());
        }
    }
    // Counts everything the report holds, so it should come in empty: findings left from an
    // earlier call would be counted a second time.
    for (const LintFinding& f : report.setFindings)
        (f.severity == LintSeverity::Error ? report.errors : report.warnings)++;
    for (const LevelLint& l : report.levels)
        for (const LintFinding& f : l.findings) (f.severity == LintSeverity::Error ? report.errors : report.warnings)++;
    return true;
}

}  // namespace fl::app
