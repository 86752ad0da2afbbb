// The layers of docs/architecture.md, checked over every #include line of src/, tests/, bench/,
// fuzz/ and tools/: arrows point one way (app -> content -> game -> platform), and the third-party headers
// of SDL, GL (epoxy), Bullet, SQLite and stb stay in the platform backend that wraps them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Include {
    std::string file;  // relative to the source root, e.g. "src/movement/player_movement.cpp"
    int line = 0;
    std::string target;  // as written between the quotes or the angle brackets
    bool angled = false;
    std::string resolved;  // a quoted include found in the tree: its path from the root, else ""
};

// A third-party library and the platform backends that may include it.
struct Library {
    const char* name;
    std::regex header;
    std::vector<std::string> homes;  // "src/platform/sdl/", ...
};

const std::vector<Library>& Libraries() {
    static const std::vector<Library> libs = {
        // The GL renderer rasterises its text with SDL_ttf, and the window makes the GL context:
        // those two backends share both libraries.
        {"SDL", std::regex(R"(^SDL2?/|^SDL[_.])"), {"src/platform/sdl/", "src/platform/gl/"}},
        {"GL (epoxy)", std::regex(R"(^epoxy/|^GL/|^GLES)"), {"src/platform/gl/", "src/platform/sdl/"}},
        {"Bullet",
         std::regex(R"(^bt[A-Z]\w*\.h$|^(BulletCollision|BulletDynamics|BulletSoftBody|LinearMath)/)"),
         {"src/platform/bullet/"}},
        {"SQLite", std::regex(R"(^sqlite3(ext)?\.h$)"), {"src/platform/sqlite/"}},
        {"stb", std::regex(R"(^stb_\w+\.h$)"), {"src/platform/gl/"}},
    };
    return libs;
}

// Tests, benches and fuzz targets that reach a backend's library directly, each for a reason of
// its own.
const std::map<std::string, std::string>& AllowedDirectUsers() {
    static const std::map<std::string, std::string> allowed = {
        {"tests/display/sdl_window_events_test.cpp", "pushes real SDL events at the window"},
        {"tests/display/readme_screenshots_test.cpp", "reads the game's screenshots back with stb_image"},
        {"tests/platform/saved_settings_test.cpp", "crafts broken database files the store must cope with"},
        {"tests/platform/settings_store_failure_test.cpp", "injects full-disk and read-only faults under the store"},
        {"tests/app/hostile_sim_test.cpp", "hand-edits a store the game must cope with"},
        {"fuzz/fuzz_settings_store.cpp", "writes the fuzzed rows the store must cope with"},
        {"bench/physics_bench.cpp", "compares our broadphase with Bullet's own"},
        {"bench/render_bench.cpp", "waits for the GPU with glFinish"},
    };
    return allowed;
}

const std::set<std::string> kGameFolders = {"startup",   "level", "movement",  "chain",
                                            "level_end", "shop",  "game_flow", "services"};

// "src/movement/x.cpp" -> "movement"; "" outside src/.
std::string LayerOf(const std::string& path) {
    if (path.rfind("src/", 0) != 0) return "";
    std::string rest = path.substr(4);
    size_t slash = rest.find('/');
    return slash == std::string::npos ? "" : rest.substr(0, slash);
}

bool StartsWithAny(const std::string& s, const std::vector<std::string>& prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) { return s.rfind(p, 0) == 0; });
}

// Why this include breaks the layering, or nothing when it is fine. `usedAllowance` names the
// allow-list entry it relied on, if any.
std::optional<std::string> Violation(const Include& inc, std::string* usedAllowance = nullptr) {
    for (const Library& lib : Libraries()) {
        if (!std::regex_search(inc.target, lib.header)) continue;
        if (StartsWithAny(inc.file, lib.homes)) return std::nullopt;
        if (AllowedDirectUsers().count(inc.file)) {
            if (usedAllowance) *usedAllowance = inc.file;
            return std::nullopt;
        }
        std::string homes;
        for (const std::string& h : lib.homes) homes += (homes.empty() ? "" : " or ") + h;
        return std::string(lib.name) + " headers belong in " + homes;
    }

    std::string from = LayerOf(inc.file);
    if (from.empty() || inc.angled) return std::nullopt;  // tests and benches may use every layer
    std::string to = LayerOf(inc.resolved);
    if (to.empty()) return std::nullopt;  // not one of ours (a quoted system header)
    if (from == "platform" && to != "platform") return "platform/ includes only platform/";
    if (kGameFolders.count(from) && (to == "content" || to == "app"))
        return "game code never includes " + to + "/ (the arrows go app -> content -> game)";
    if (from == "content" && to == "app") return "content/ never includes app/";
    return std::nullopt;
}

std::optional<std::string> UnknownLayer(const std::string& file) {
    std::string layer = LayerOf(file);
    if (file.rfind("src/", 0) != 0) return std::nullopt;
    if (layer == "platform" || layer == "content" || layer == "app" || kGameFolders.count(layer)) return std::nullopt;
    return "src/" + layer + "/ is in no layer: name it in docs/architecture.md and in this test";
}

fs::path SourceRoot() {
    // The build names the tree it was configured from; FROSTALOO_SOURCE_DIR in the environment
    // points a copied test binary at another checkout.
    if (const char* env = std::getenv("FROSTALOO_SOURCE_DIR")) return env;
    return FROSTALOO_SOURCE_DIR;
}

std::vector<Include> ScanIncludes(const fs::path& root) {
    static const std::regex line(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    static const std::set<std::string> sourceExtensions = {".h", ".hpp", ".cpp", ".cc", ".inl"};
    std::vector<Include> out;
    for (const char* top : {"src", "tests", "bench", "fuzz", "tools"}) {
        if (!fs::is_directory(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            if (!entry.is_regular_file() || !sourceExtensions.count(entry.path().extension().string())) continue;
            std::string rel = fs::relative(entry.path(), root).generic_string();
            std::ifstream in(entry.path());
            std::string text;
            for (int n = 1; std::getline(in, text); ++n) {
                std::smatch m;
                if (!std::regex_search(text, m, line)) continue;
                Include inc{rel, n, m[2].str(), m[1].str() == "<", ""};
                if (!inc.angled) {
                    // As the compiler looks: beside the including file first, then from src/.
                    for (const fs::path& base : {entry.path().parent_path(), root / "src"}) {
                        if (fs::exists(base / inc.target)) {
                            inc.resolved = fs::relative(fs::weakly_canonical(base / inc.target), root).generic_string();
                            break;
                        }
                    }
                }
                out.push_back(std::move(inc));
            }
        }
    }
    std::sort(out.begin(), out.end(),
              [](const Include& a, const Include& b) { return a.file != b.file ? a.file < b.file : a.line < b.line; });
    return out;
}

TEST(Layering, EveryIncludeLineInTheTreeKeepsToItsLayer) {
    fs::path root = SourceRoot();
    ASSERT_TRUE(fs::exists(root / "src/platform/world.h"))
        << root << " is not the source tree (set FROSTALOO_SOURCE_DIR to the checkout)";
    std::vector<Include> includes = ScanIncludes(root);
    ASSERT_GT(includes.size(), 500u) << "the scan found too few #include lines to be the whole tree";

    std::string report;
    std::set<std::string> used, layerless;
    for (const Include& inc : includes) {
        std::string allowance;
        if (auto why = Violation(inc, &allowance))
            report += inc.file + ":" + std::to_string(inc.line) + ": #include " + (inc.angled ? "<" : "\"") +
                      inc.target + (inc.angled ? ">" : "\"") + ": " + *why + "\n";
        if (!allowance.empty()) used.insert(allowance);
        if (auto why = UnknownLayer(inc.file); why && layerless.insert(LayerOf(inc.file)).second) report += *why + "\n";
    }
    for (const auto& [file, reason] : AllowedDirectUsers())
        if (!used.count(file))
            report +=
                file + " is allowed a backend's headers (" + reason + ") but includes none: drop it from the list\n";
    EXPECT_TRUE(report.empty()) << report;
}

TEST(Layering, TheRulesTellAnIncludeThatCrossesALayerFromOneThatKeepsToIt) {
    struct Case {
        const char* file;
        const char* target;
        bool angled;
        const char* resolved;
        bool allowed;
    } cases[] = {
        {"src/movement/player_movement.cpp", "SDL2/SDL.h", true, "", false},
        {"src/chain/snake_body.cpp", "sqlite3.h", true, "", false},
        {"src/platform/physics.cpp", "btBulletDynamicsCommon.h", true, "", false},
        {"src/platform/sqlite/sqlite_settings.cpp", "BulletCollision/btX.h", true, "", false},
        {"src/platform/sdl/sdl_window.cpp", "SDL.h", true, "", true},
        {"src/platform/gl/gl_text_cache.cpp", "SDL_ttf.h", true, "", true},
        {"src/platform/bullet/physics_backend.cpp", "LinearMath/btVector3.h", true, "", true},
        {"tests/movement/snake_follow_test.cpp", "epoxy/gl.h", true, "", false},
        {"tests/display/sdl_window_events_test.cpp", "SDL2/SDL.h", true, "", true},
        {"src/platform/world.cpp", "startup/game_constants.h", false, "src/startup/game_constants.h", false},
        {"src/movement/snake_controller.cpp", "content/templates.h", false, "src/content/templates.h", false},
        {"src/services/max_ads_manager.cpp", "app/sim_dump.h", false, "src/app/sim_dump.h", false},
        {"src/content/scenes.cpp", "app/sim_dump.h", false, "src/app/sim_dump.h", false},
        {"src/content/scenes.cpp", "movement/player_movement.h", false, "src/movement/player_movement.h", true},
        {"src/app/sim_command.cpp", "content/scenes.h", false, "src/content/scenes.h", true},
        {"tests/content/gameplay_scene_test.cpp", "app/sim_dump.h", false, "src/app/sim_dump.h", true},
    };
    for (const Case& c : cases) {
        Include inc{c.file, 1, c.target, c.angled, c.resolved};
        std::optional<std::string> why = Violation(inc);
        EXPECT_EQ(!why.has_value(), c.allowed)
            << c.file << " including " << c.target << ": " << why.value_or("allowed");
    }
    EXPECT_TRUE(UnknownLayer("src/shop/shop.cpp") == std::nullopt);
    EXPECT_TRUE(UnknownLayer("src/misc/helpers.cpp").has_value());
}

}  // namespace
