// `frostaloo sim`: the headless, deterministic run.
#include <cstdio>

#include "app/app_options.h"

namespace fl::app {

int RunSim(const AppOptions&) {
    std::fprintf(stderr, "frostaloo sim: not built yet\n");
    return 2;
}

}  // namespace fl::app
