#pragma once
// Runs the built `frostaloo sim` on a script, as a player's scripted session would, and reads
// the dump it writes. For suites that check a whole flow (boot, level, menus, ads) from the
// outside:
//
//   fl::testing::SimRunner sim;
//   auto run = sim.Run(6, R"({"saved": {"Level": 4}, "steps": [...]})");
//   EXPECT_EQ(run.dump["saved"]["Coins"], 60);
//
// Each runner has its own data folder, kept for its runs unless a run asks for a fresh one, so
// a second run can start from what the first saved.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"

namespace fl::testing {

struct SimResult {
    int status = -1;
    std::string err;
    nlohmann::json dump;

    // The shown UI object at `path`, or null.
    const nlohmann::json* Ui(const std::string& path) const {
        for (const auto& n : dump["ui"])
            if (n["path"] == path) return &n;
        return nullptr;
    }
    bool Shown(const std::string& path) const { return Ui(path) != nullptr; }
    // The first label on the shown object at `path` ("" when none).
    std::string Label(const std::string& path) const {
        const nlohmann::json* n = Ui(path);
        return n && n->contains("texts") && !(*n)["texts"].empty() ? (*n)["texts"][0].get<std::string>() : "";
    }
    bool LogContains(const std::string& text) const {
        for (const auto& l : dump["log"])
            if (l["text"].get<std::string>().find(text) != std::string::npos) return true;
        return false;
    }
    // A saved value at the end of the run; null when the key is absent.
    nlohmann::json Saved(const std::string& key) const {
        const auto& saved = dump["saved"];
        return saved.contains(key) ? saved[key] : nlohmann::json();
    }
    std::string SavedText(const std::string& key, const std::string& absent) const {
        const nlohmann::json v = Saved(key);
        return v.is_string() ? v.get<std::string>() : absent;
    }
};

class SimRunner {
public:
    SimRunner() {
        exe = std::filesystem::path(FROSTALOO_TEST_BINARY).parent_path() / "frostaloo";
    }

    SimResult Run(double seconds, const std::string& script) {
        EXPECT_TRUE(std::filesystem::exists(exe)) << exe << " is not built";
        const auto dir = std::filesystem::path(tmp.path);
        const std::string scriptPath = (dir / "script.json").string();
        std::ofstream(scriptPath) << script;
        const std::string dumpPath = (dir / "dump.json").string();
        std::filesystem::remove(dumpPath);
        const std::string errPath = (dir / "stderr.txt").string();
        const std::string data = (dir / "data").string();
        const std::string cmd = exe.string() + " sim --seconds " + std::to_string(seconds) + " --script " +
                                scriptPath + " --dump " + dumpPath + " --data-dir " + data +
                                (levels.empty() ? "" : " --levels " + levels) + " 2>" + errPath;
        SimResult r;
        const int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream e(errPath);
        std::stringstream ss;
        ss << e.rdbuf();
        r.err = ss.str();
        if (std::ifstream d(dumpPath); d) r.dump = nlohmann::json::parse(d, nullptr, false);
        if (expectSuccess) EXPECT_EQ(r.status, 0) << r.err;
        return r;
    }
    // Forgets what earlier runs saved.
    void FreshData() { std::filesystem::remove_all(std::filesystem::path(tmp.path) / "data"); }

    std::filesystem::path exe;
    TempDir tmp{"frostaloo-simrun"};
    // The folder of level files the runs play (`--levels`); empty: the shipped ones.
    std::string levels;
    // Whether a run that does not exit 0 fails the case (a case about a refused run clears it).
    bool expectSuccess = true;
};

}  // namespace fl::testing
