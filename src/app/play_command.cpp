// `frostaloo play`: the window.
#include <cstdio>

#include "app/app_options.h"

namespace fl::app {

int RunPlay(const AppOptions&) {
    std::fprintf(stderr, "frostaloo: the game window is not built yet\n");
    return 2;
}

}  // namespace fl::app
