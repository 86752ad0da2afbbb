// The frostaloo command: `frostaloo` or `frostaloo play` opens the window, `frostaloo sim` runs
// the same game headless and deterministic.
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "app/app_options.h"

namespace {

bool ParseSize(const std::string& text, int& w, int& h) {
    int a = 0, b = 0;
    char x = 0, tail = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &a, &x, &b, &tail) != 3 || (x != 'x' && x != 'X')) return false;
    if (a < 16 || b < 16 || a > 16384 || b > 16384) return false;
    w = a;
    h = b;
    return true;
}

void AddCommon(CLI::App& cmd, fl::app::AppOptions& o, std::string& size) {
    cmd.add_option("--data-dir", o.dataDir, "Folder of the saved settings and service files");
    cmd.add_option("--levels", o.levelsDir, "Folder of level files (default assets/levels)");
    cmd.add_option("--script", o.scriptPath, "JSON script of saved values, service outcomes and input steps");
    cmd.add_option("--seed", o.seed, "Seed of the random generator");
    cmd.add_option("--size", size, "Screen size WxH (default 540x960)");
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Frostaloo, a donut runner"};
    cli.set_version_flag("--version", std::string("frostaloo ") + FROSTALOO_VERSION);
    cli.require_subcommand(0, 1);

    fl::app::AppOptions play, sim;
    std::string playSize = "540x960", simSize = "540x960";
    AddCommon(cli, play, playSize);  // bare `frostaloo` is play
    cli.add_flag("--fullscreen", play.fullscreen, "Open full-screen");
    cli.add_option("--screenshot", play.screenshotPath, "Write a PNG of the frame and exit");
    cli.add_option("--screenshot-at", play.screenshotAt, "Game seconds before the screenshot (default 3)");

    CLI::App* playCmd = cli.add_subcommand("play", "Open the game window (the default)");
    AddCommon(*playCmd, play, playSize);
    playCmd->add_flag("--fullscreen", play.fullscreen, "Open full-screen");
    playCmd->add_option("--screenshot", play.screenshotPath, "Write a PNG of the frame and exit");
    playCmd->add_option("--screenshot-at", play.screenshotAt, "Game seconds before the screenshot (default 3)");

    CLI::App* simCmd = cli.add_subcommand("sim", "Run headless and deterministic");
    AddCommon(*simCmd, sim, simSize);
    simCmd->add_option("--seconds", sim.seconds, "How long to run, on the sim's clock");
    simCmd->add_option("--dump", sim.dumpPath, "Write the JSON dump here at the end ('-' for stdout)");
    simCmd->add_flag("--keep-data", sim.keepData, "Keep the run's temporary data folder (printed at the end)");

    CLI11_PARSE(cli, argc, argv);

    if (simCmd->parsed()) {
        if (!ParseSize(simSize, sim.width, sim.height)) {
            std::fprintf(stderr, "frostaloo sim: --size '%s' is not WxH\n", simSize.c_str());
            return 2;
        }
        return fl::app::RunSim(sim);
    }
    if (!ParseSize(playSize, play.width, play.height)) {
        std::fprintf(stderr, "frostaloo: --size '%s' is not WxH\n", playSize.c_str());
        return 2;
    }
    return fl::app::RunPlay(play);
}
