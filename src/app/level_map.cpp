/*
 * Draws a checked level as a top-down PNG, with the track running left to right, and reads the
 * head path that can be laid over it. LoadHeadPath turns a JSON file into points, and DrawLevelMap
 * takes those points with a LevelLint and writes the picture. Canvas holds the pixels and has no
 * depth, so the order of drawing decides what stays visible: floor, movement bands, objects, head
 * path, then ruler and legend. World x becomes the picture's y and world z its x, and the
 * picture's height must be settled before the Canvas is built.
 */
#include "app/level_map.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/gl/png_file.h"
#include "platform/json_input.h"

namespace fl::app {

namespace {

using json = nlohmann::json;

constexpr int kScale = 4;  // pixels per world unit
constexpr int kMargin = 16;
constexpr int kGlyph = 2;  // pixels per font dot

// A 3 × 5 dot font for the title, ruler and legend: each glyph is five rows of three bits.
const std::map<char, std::array<uint8_t, 5>>& Font() {
    static const std::map<char, std::array<uint8_t, 5>> f = {
        {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}}, {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}},
        {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}}, {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}},
        {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}}, {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}},
        {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}}, {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}},
        {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}}, {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}},
        {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}}, {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}},
        {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}}, {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}},
        {'2', {6, 1, 2, 4, 7}}, {'3', {6, 1, 2, 1, 6}}, {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 6, 1, 6}},
        {'6', {3, 4, 7, 5, 7}}, {'7', {7, 1, 2, 2, 2}}, {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 6}},
        {'-', {0, 0, 7, 0, 0}}, {'.', {0, 0, 0, 0, 2}}, {'_', {0, 0, 0, 0, 7}}, {'/', {1, 1, 2, 4, 4}},
    };
    return f;
}

// A row-major pixel buffer, top row first, with four bytes per pixel: red, green, blue, alpha. The
// drawing methods all end in Blend, which does the clipping, so callers may pass coordinates
// outside the picture.
class Canvas {
public:
    // The casts widen to size_t before multiplying, so a long track does not overflow int in the
    // byte count.
    Canvas(int w, int h, MapColour bg) : w_(w), h_(h), px_(static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
        Fill(0, 0, w, h, bg);
    }
    int width() const { return w_; }
    int height() const { return h_; }
    const std::vector<uint8_t>& pixels() const { return px_; }

    // Moves each colour channel the fraction a of the way to c: 200 blended towards 100 at 0.5
    // gives 150. Alpha is set to 255 whatever a is, so the picture stays opaque.
    void Blend(int x, int y, MapColour c, float a = 1) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        uint8_t* p = &px_[(static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)) * 4];
        p[0] = static_cast<uint8_t>(p[0] + (c.r - p[0]) * a);
        p[1] = static_cast<uint8_t>(p[1] + (c.g - p[1]) * a);
        p[2] = static_cast<uint8_t>(p[2] + (c.b - p[2]) * a);
        p[3] = 255;
    }
    // The right and bottom ends are exclusive, so a rectangle with x1 <= x0 or y1 <= y0 draws
    // nothing. Clamping the loops keeps a rectangle far outside the picture from costing time.
    void Fill(int x0, int y0, int x1, int y1, MapColour c, float a = 1) {
        for (int y = std::max(0, y0); y < std::min(h_, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w_, x1); ++x) Blend(x, y, c, a);
    }
    // Stamps small squares along the line, with steps taken from the longer axis so the stamps
    // leave no gaps: (0,0) to (10,4) gives 11 steps and 12 stamps. The + 1 also keeps steps above
    // zero when both ends coincide, which the division by steps needs.
    void Line(float x0, float y0, float x1, float y1, MapColour c, int thick = 2) {
        const int steps = static_cast<int>(std::max(std::abs(x1 - x0), std::abs(y1 - y0))) + 1;
        for (int i = 0; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            const int x = static_cast<int>(std::lround(x0 + (x1 - x0) * t)),
                      y = static_cast<int>(std::lround(y0 + (y1 - y0) * t));
            Fill(x - thick / 2, y - thick / 2, x - thick / 2 + thick, y - thick / 2 + thick, c);
        }
    }
    // Upper-case text at (x, y), its top-left corner; returns the x after it.
    int Text(int x, int y, const std::string& s, MapColour c) {
        for (char ch : s) {
            // toupper is undefined for negative values, hence the cast to unsigned char first. A
            // character without a glyph, such as a space, draws nothing but still advances x.
            const auto it = Font().find(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
            if (it != Font().end())
                for (int row = 0; row < 5; ++row)
                    for (int col = 0; col < 3; ++col)
                        if (it->second[static_cast<size_t>(row)] & (4 >> col))
                            Fill(x + col * kGlyph, y + row * kGlyph, x + (col + 1) * kGlyph, y + (row + 1) * kGlyph, c);
            // Three columns of dots plus one empty one make 8 pixels per character. TextWidth
            // counts the same way, trailing gap included, and the layout relies on the two
            // agreeing.
            x += 4 * kGlyph;
        }
        return x;
    }
    static int TextWidth(const std::string& s) { return static_cast<int>(s.size()) * 4 * kGlyph; }

private:
    int w_, h_;
    std::vector<uint8_t> px_;
};

// Takes the last element as z, so both [x, z] and [x, y, z] work. The height is dropped but must
// still be a valid number. On failure out is left untouched.
bool ReadPoint(const json& p, MapPoint& out) {
    if (!p.is_array() || (p.size() != 2 && p.size() != 3)) return false;
    // Finite floats only: a point past the float range would land at infinity on the map.
    const std::optional<float> x = JsonFloat(p[0]), z = JsonFloat(p[p.size() - 1]);
    if (!x || !z || (p.size() == 3 && !JsonFloat(p[1]))) return false;
    out.x = *x;
    out.z = *z;
    return true;
}

// Tries the accepted shapes in turn: a bare array, an object with a "path" array, then a dump with
// "snapshots". Lists are strict, and one bad point fails the file with its index in the error,
// leaving the earlier points in out. An empty list succeeds with no points, while snapshots
// without a single head position are an error.
bool ReadHeadPath(const json& j, const std::string& path, std::vector<MapPoint>& out, std::string& error) {
    out.clear();
    auto readList = [&](const json& list, const std::string& where) {
        for (size_t i = 0; i < list.size(); ++i) {
            MapPoint p;
            if (!ReadPoint(list[i], p)) {
                error = path + ": " + where + "[" + std::to_string(i) + "]: expected [x, z] or [x, y, z]";
                return false;
            }
            out.push_back(p);
        }
        return true;
    };
    if (j.is_array()) return readList(j, "points");
    if (j.is_object() && j.contains("path") && j["path"].is_array()) return readList(j["path"], "path");
    if (j.is_object() && j.contains("snapshots") && j["snapshots"].is_object()) {
        std::vector<std::pair<double, MapPoint>> timed;
        for (auto it = j["snapshots"].begin(); it != j["snapshots"].end(); ++it) {
            const json& s = *it;
            MapPoint p;
            if (!s.is_object() || !s.contains("head") || !s["head"].is_object() || !s["head"].contains("position") ||
                !ReadPoint(s["head"]["position"], p))
                continue;  // a snapshot before the gameplay scene has no head
            // A snapshot without a clock counts as time 0. A clock that is not a number makes
            // value() throw, which LoadHeadPath catches.
            timed.emplace_back(s.value("clock", 0.0), p);
        }
        // The JSON object iterates its keys as sorted text, so "10" comes before "2"; sorting by
        // clock restores the order of travel. Snapshots with equal clocks keep their key order.
        std::stable_sort(timed.begin(), timed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [t, p] : timed) out.push_back(p);
        if (!out.empty()) return true;
        error = path + ": snapshots: no snapshot shows the head's position";
        return false;
    }
    error = path + ": expected an array of points, an object with \"path\", or a sim dump with snapshots";
    return false;
}

}  // namespace

// Objects and legend swatches both take their colour from here, so they cannot drift apart. A new
// kind also needs an entry in the kinds list of DrawLevelMap to appear in the legend.
MapColour MapKindColour(MapKind kind) {
    switch (kind) {
        case MapKind::Donut: return {255, 140, 30};
        case MapKind::Gate: return {60, 130, 255};
        case MapKind::Hazard: return {215, 35, 35};
        case MapKind::MovingHazard: return {160, 0, 140};
        case MapKind::KnifeGate: return {80, 80, 90};
        case MapKind::PickUp: return {30, 170, 70};
        case MapKind::Trampoline: return {0, 190, 200};
        case MapKind::Finish: return {240, 200, 0};
        case MapKind::Goal: return {130, 80, 40};
        case MapKind::Other: return {190, 190, 190};
    }
    return {190, 190, 190};
}

bool LoadHeadPath(const std::string& path, std::vector<MapPoint>& out, std::string& error) {
    // The one reader of outside JSON, with room for a whole level's snapshots (tens of MiB).
    JsonLimits limits;
    limits.maxBytes = kMaxHeadPathBytes;
    json j;
    if (!ReadJsonFile(path, j, error, limits)) return false;
    try {
        return ReadHeadPath(j, path, out, error);
    } catch (const json::exception& e) {
        error = path + ": " + JsonLibraryError(e);
        return false;
    }
}

bool DrawLevelMap(const LevelLint& lint, const std::vector<MapPoint>& headPath, const std::string& pngPath) {
    const LevelFloorDesc& f = lint.level.floor;
    // f.length is the z of the far end, not a distance: a start of -10 and a length of 200 give
    // 210 units, or 840 pixels.
    const float length = f.length - f.start;
    const int trackW = static_cast<int>(std::ceil(length * kScale));
    const int trackH = static_cast<int>(std::ceil(f.width * kScale));
    const int titleH = 5 * kGlyph + 8;
    const int rulerH = 5 * kGlyph + 8;
    const int legendH = 5 * kGlyph + 10;
    const int top = kMargin + titleH;
    // Objects may stand off the floor: the picture leaves room for what the checker warns of.
    const int side = 3 * kScale;
    // The minimum width leaves room for the title and legend when the track is short.
    const int w = std::max(trackW + 2 * kMargin, 360);
    // The legend wraps onto as many rows as the picture's width needs.
    const std::vector<MapKind> kinds = {MapKind::Donut,     MapKind::Gate,   MapKind::Hazard,     MapKind::MovingHazard,
                                        MapKind::KnifeGate, MapKind::PickUp, MapKind::Trampoline, MapKind::Finish,
                                        MapKind::Goal,      MapKind::Other};
    std::vector<std::string> labels;
    // Labels follow the order of kinds, so labels[i] belongs to kinds[i]. "head" comes last, and
    // the legend loop recognises it by its index being past the end of kinds.
    for (MapKind k : kinds) labels.push_back(MapKindName(k));
    if (!headPath.empty()) labels.push_back("head");
    int rows = 1;
    // A dry run of the legend to count its rows. Its item width and wrap test must match the
    // drawing loop at the end, or the height would not fit the legend.
    for (int lx = kMargin; const std::string& label : labels) {
        const int itemW = 14 + Canvas::TextWidth(label) + 12;
        // The second test keeps a label wider than the picture from leaving an empty row before
        // it.
        if (lx + itemW > w - kMargin && lx > kMargin) lx = kMargin, ++rows;
        lx += itemW;
    }
    const int h = top + side + trackH + side + rulerH + rows * legendH + kMargin;
    Canvas c(w, h, {45, 50, 66});

    // With a start of -10, z = 0 lands at 16 + 10 * 4 = 56 pixels.
    auto px = [&](float z) { return static_cast<float>(kMargin) + (z - f.start) * kScale; };
    // The track's middle is x = 0, so -f.width / 2 maps to the floor's top edge and positive x
    // goes down the picture.
    auto py = [&](float x) { return static_cast<float>(top + side) + (x + f.width / 2) * kScale; };
    // Takes world units, x before z. Rounding outwards and the one-pixel minimum keep thin or flat
    // objects from vanishing.
    auto rect = [&](float minX, float maxX, float minZ, float maxZ, MapColour col, float a = 1) {
        const int x0 = static_cast<int>(std::floor(px(minZ))), x1 = static_cast<int>(std::ceil(px(maxZ)));
        const int y0 = static_cast<int>(std::floor(py(minX))), y1 = static_cast<int>(std::ceil(py(maxX)));
        c.Fill(x0, y0, std::max(x1, x0 + 1), std::max(y1, y0 + 1), col, a);
    };

    const MapColour ink{235, 235, 240};
    c.Text(kMargin, kMargin, lint.level.name + (lint.bonus ? "  BONUS " : "  ") + std::to_string(lint.level.number),
           ink);

    // The floor, its edges and the head's reach (the lines where the chain's side can go).
    rect(-f.width / 2, f.width / 2, f.start, f.length, {250, 222, 236});
    c.Fill(kMargin, static_cast<int>(py(-f.width / 2)) - 1, kMargin + trackW, static_cast<int>(py(-f.width / 2)) + 1,
           {120, 90, 110});
    c.Fill(kMargin, static_cast<int>(py(f.width / 2)) - 1, kMargin + trackW, static_cast<int>(py(f.width / 2)) + 1,
           {120, 90, 110});
    rect(-0.05f, 0.05f, f.start, f.length, {225, 190, 210});  // the middle line
    // The start line, where the head stands.
    rect(-f.width / 2, f.width / 2, -0.15f, 0.15f, {90, 90, 100});

    // Lighter bands first: what moves covers them.
    for (const MapItem& it : lint.items)
        if (it.pathMinX < it.minX - 1e-3f || it.pathMaxX > it.maxX + 1e-3f)
            rect(it.pathMinX, it.pathMaxX, it.minZ, it.maxZ, MapKindColour(it.kind), 0.3f);
    // Big pieces first, so a donut on a gate stays visible.
    std::vector<const MapItem*> order;
    for (const MapItem& it : lint.items) order.push_back(&it);
    auto rank = [](MapKind k) {
        switch (k) {
            case MapKind::Finish:
            case MapKind::Goal:
            case MapKind::Other: return 0;
            case MapKind::Gate:
            case MapKind::KnifeGate: return 1;
            default: return 2;
        }
    };
    // The stable sort keeps objects of equal rank in their order in lint.items, so later ones
    // there cover earlier ones.
    std::stable_sort(order.begin(), order.end(),
                     [&](const MapItem* a, const MapItem* b) { return rank(a->kind) < rank(b->kind); });
    for (const MapItem* it : order) {
        // The same tolerance as the bands above, so rounding noise in the span does not count as
        // movement.
        const bool moves = it->pathMinX < it->minX - 1e-3f || it->pathMaxX > it->maxX + 1e-3f;
        if (it->kind == MapKind::Donut && moves) {
            // A swinging donut: its swing as a line, the donut at the middle.
            const float zc = (it->minZ + it->maxZ) / 2;
            c.Line(px(zc), py(it->pathMinX), px(zc), py(it->pathMaxX), MapKindColour(it->kind), 1);
            // Keeps the donut's own width but centres it on the swing: a box from 1 to 3 with a
            // span of -4 to 4 is drawn from -1 to 1.
            const float half = (it->maxX - it->minX) / 2, mid = (it->pathMinX + it->pathMaxX) / 2;
            rect(mid - half, mid + half, it->minZ, it->maxZ, MapKindColour(it->kind));
            continue;
        }
        rect(it->minX, it->maxX, it->minZ, it->maxZ, MapKindColour(it->kind), it->kind == MapKind::Gate ? 0.85f : 1.0f);
    }

    // Starting at 1 gives each segment a previous point; a path with fewer than two points draws
    // no line.
    for (size_t i = 1; i < headPath.size(); ++i)
        c.Line(px(headPath[i - 1].z), py(headPath[i - 1].x), px(headPath[i].z), py(headPath[i].x), {20, 20, 30}, 2);

    // A ruler every 50 units along the track.
    const int rulerY = top + side + trackH + side + 2;
    // Starts at the first multiple of 50 at or after the floor's start: -10 gives 0, and 60 gives
    // 100.
    for (int z = static_cast<int>(std::ceil(f.start / 50.0f)) * 50; z <= f.length; z += 50) {
        const int x = static_cast<int>(px(static_cast<float>(z)));
        // The tick runs from the floor's lower edge across the side strip to the ruler.
        c.Fill(x, rulerY - side - 2, x + 1, rulerY, {150, 150, 165});
        // A number that would run off the picture's edge is left out rather than cut.
        if (x + 2 + Canvas::TextWidth(std::to_string(z)) <= w)
            c.Text(x + 2, rulerY + 2, std::to_string(z), {170, 170, 185});
    }

    // The legend: every kind, in its colour.
    int lx = kMargin, ly = rulerY + rulerH;
    for (size_t i = 0; i < labels.size(); ++i) {
        const int itemW = 14 + Canvas::TextWidth(labels[i]) + 12;
        if (lx + itemW > w - kMargin && lx > kMargin) lx = kMargin, ly += legendH;
        if (i < kinds.size())
            c.Fill(lx, ly, lx + 10, ly + 10, MapKindColour(kinds[i]));
        else
            c.Fill(lx, ly, lx + 10, ly + 10, {250, 222, 236}), c.Fill(lx, ly + 4, lx + 10, ly + 6, {20, 20, 30});
        // Text returns the x after the label, so adding 12 advances lx by exactly itemW.
        lx = c.Text(lx + 14, ly, labels[i], ink) + 12;
    }
    return WritePng(pngPath, c.width(), c.height(), c.pixels());
}

}  // namespace fl::app
