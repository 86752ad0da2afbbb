#pragma once
// A script's timed steps, as `frostaloo sim` and `frostaloo play --script` fire them: in the input
// phase of the first frame whose clock has reached them (the run session puts them there).
#include <string>
#include <vector>

#include "app/sim_script.h"

namespace fl {
class World;
}

namespace fl::app {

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
