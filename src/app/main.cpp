// The frostaloo command. Play mode and the sim command are wired in as they land.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--version") {
        std::printf("frostaloo %s\n", FROSTALOO_VERSION);
        return 0;
    }
    std::fprintf(stderr, "frostaloo: play and sim modes are not built yet\n");
    return 2;
}
