#pragma once
// What `frostaloo sim` and `frostaloo play --script` share of a script: its saved values go into
// the store before the game starts, and its timed steps fire in the input phase of the first
// frame whose clock has reached them.
#include <string>
#include <vector>

#include "app/sim_script.h"

namespace fl {
class World;
}

namespace fl::app {

struct AppOptions;

// What play and sim both do before the first scene: check the level files (--levels, else the
// shipped ones) before anything is touched, open the store in the data folder (for sim a fresh
// temporary one unless --data-dir names one), write the script's `saved` values, seed the
// generator. Sets `dataDir` ("" when no folder could be had: settings then stay in memory), or
// returns false with one line in `error`.
bool PrepareRun(const AppOptions& options, const SimScript& script, bool sim, std::string& dataDir,
                std::string& error);

class StepRunner {
public:
    // `logPrefix` starts each of its log lines ("sim", "play").
    StepRunner(World& world, const std::vector<SimStep>& steps, std::string logPrefix);

    // Fires every step due on the world's clock, in order.
    void FireDue();
    // A click on a path that names no control stops the run.
    bool failed() const { return failed_; }
    const std::string& failure() const { return failure_; }

private:
    void Fire(const SimStep& s);

    World& world_;
    const std::vector<SimStep>& steps_;
    std::string prefix_;
    size_t next_ = 0;
    bool failed_ = false;
    std::string failure_;
};

}  // namespace fl::app
