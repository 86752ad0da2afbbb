// `frostaloo lint [PATH...]`: the level checker. Errors are what the game refuses to load;
// warnings what loads but plays badly. Exit 0 with warnings only, 1 with an error, 2 for bad
// arguments.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "app/app_options.h"
#include "app/level_lint.h"
#include "app/level_map.h"
#include "platform/log.h"

namespace fl::app {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Checks level files and reports the findings as text lines or as one JSON document, drawing maps
// on the way when asked. RunLint fills a LintReport through LintPaths, settles the questions about
// map and head path, then walks the levels once to build their records and draw their plans. Only
// after that does it print, so the JSON can name the maps that were written. Complaints about
// arguments and failed maps go to stderr, which leaves stdout to the report.
json FindingJson(const LintFinding& f) {
    return {{"severity", f.severity == LintSeverity::Error ? "error" : "warning"},
            {"file", f.file},
            {"rule", f.rule},
            {"where", f.where},
            {"message", f.message},
            {"line", f.Line()}};
}

// Centimetres are as fine as a designer reads a level.
double Round(float v) { return std::round(static_cast<double>(v) * 100.0) / 100.0; }

// Lengths pass through Round, which widens to double first, so 3.14159 becomes 314, then 3.14, and
// prints without the stray digits of a float. The three counts go in as they are.
json MetricsJson(const LevelMetrics& m) {
    return {{"trackLength", Round(m.trackLength)},
            {"finishZ", Round(m.finishZ)},
            {"donuts", m.donuts},
            {"gates", m.gates},
            {"hazards", m.hazards},
            {"narrowestLane", Round(m.narrowestLane)},
            {"fastestHazard", Round(m.fastestHazard)}};
}

// Where each level's map goes: the named PNG for a single level, else `<folder>/<file>.png`
// (bonus levels as `bonus-<file>.png`).
std::string MapPathFor(const LintOptions& o, const LevelLint& l) {
    if (fs::path(o.mapOut).extension() == ".png") return o.mapOut;
    // The stem drops the folder and the last extension: with --map maps, the bonus level
    // sets/12.json gives maps/bonus-12.png.
    const std::string stem = fs::path(l.file).stem().string();
    return (fs::path(o.mapOut) / ((l.bonus ? "bonus-" : "") + stem + ".png")).string();
}

int Bad(const std::string& what) {
    std::fprintf(stderr, "frostaloo lint: %s\n", what.c_str());
    return 2;
}

}  // namespace

int RunLint(const LintOptions& options) {
    Log::SetEcho(false);
    LintReport report;
    std::string bad;
    if (!LintPaths(options.paths, LintRules{}, report, bad)) return Bad(bad);

    std::vector<MapPoint> headPath;
    if (!options.pathFile.empty()) {
        if (options.mapOut.empty()) return Bad("--path draws on a map: give --map too");
        // The count is of levels found, not of arguments, so a folder holding exactly one level
        // passes.
        if (report.levels.size() != 1) return Bad("--path belongs to one level; name one level file");
        if (!LoadHeadPath(options.pathFile, headPath, bad)) return Bad(bad);
    }
    if (!options.mapOut.empty()) {
        const bool onePng = fs::path(options.mapOut).extension() == ".png";
        // Every level would get this same file name, so a count other than one, zero included, is
        // refused before anything is drawn.
        if (onePng && report.levels.size() != 1)
            return Bad("--map " + options.mapOut + " is one picture for " + std::to_string(report.levels.size()) +
                       " levels; name a folder instead");
        std::error_code ec;
        if (!onePng) fs::create_directories(options.mapOut, ec);
        // A folder that already exists sets no error, and for a single PNG ec was never touched,
        // so both pass here.
        if (ec) return Bad("--map " + options.mapOut + ": cannot make the folder (" + ec.message() + ")");
    }

    int status = report.errors > 0 ? 1 : 0;
    json levels = json::array();
    for (const LevelLint& l : report.levels) {
        json rec{
            {"file", l.file}, {"name", l.level.name}, {"bonus", l.bonus}, {"index", l.index}, {"loaded", l.loaded}};
        // A level that did not load keeps its record but has neither "metrics" nor "map"; readers
        // of the JSON must look at "loaded" first.
        if (l.loaded) rec["metrics"] = MetricsJson(l.metrics);
        if (!options.mapOut.empty() && l.loaded) {
            const std::string png = MapPathFor(options, l);
            if (DrawLevelMap(l, headPath, png)) {
                rec["map"] = png;
            } else {
                std::fprintf(stderr, "frostaloo lint: %s: the map cannot be written\n", png.c_str());
                // A failed map turns the exit status to 1 but leaves the report's error count
                // alone, and the remaining levels are still drawn.
                status = 1;
            }
        }
        levels.push_back(std::move(rec));
    }

    if (options.json) {
        json findings = json::array();
        // Findings about the set come first, then each level's in report order, the same order as
        // the text output.
        for (const LintFinding& f : report.setFindings) findings.push_back(FindingJson(f));
        for (const LevelLint& l : report.levels)
            for (const LintFinding& f : l.findings) findings.push_back(FindingJson(f));
        json out{{"errors", report.errors}, {"warnings", report.warnings}, {"findings", findings}, {"levels", levels}};
        std::printf("%s\n", out.dump(2).c_str());
        return status;
    }
    for (const LintFinding& f : report.setFindings) std::printf("%s\n", f.Line().c_str());
    for (const LevelLint& l : report.levels)
        for (const LintFinding& f : l.findings) std::printf("%s\n", f.Line().c_str());
    std::printf("%zu levels: %d errors, %d warnings\n", report.levels.size(), report.errors, report.warnings);
    return status;
}

}  // namespace fl::app
