// The frostaloo command: `frostaloo` or `frostaloo play` opens the window, `frostaloo sim` runs
// the same game headless and deterministic.
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "app/app_options.h"

namespace {

// Turns the command line into option structs and hands them to RunPlay, RunSim or RunLint, whose
// result becomes the exit status. The parser is set up first with references to local variables,
// which parsing then fills, so those locals must live until the parse is over. Sizes arrive as
// text and are turned into width and height by ParseSize only for the command that runs. With no
// subcommand named, control falls through to play.
bool ParseSize(const std::string& text, int& w, int& h) {
    int a = 0, b = 0;
    char x = 0, tail = 0;
    // Exactly three conversions must succeed: "540x960" gives 3, "540x" gives 2, and "540x960p"
    // gives 4 because the last %c catches the trailing character. Both cases of the x are taken.
    if (std::sscanf(text.c_str(), "%d%c%d%c", &a, &x, &b, &tail) != 3 || (x != 'x' && x != 'X')) return false;
    // Each side must lie in 16 to 16384, both ends included, so "8x960" is refused. The outputs
    // are written only after this test, so a refused size leaves w and h as they were.
    if (a < 16 || b < 16 || a > 16384 || b > 16384) return false;
    w = a;
    h = b;
    return true;
}

// The size goes to a string of the caller's instead of into the options, since it has to be split
// and range-checked after the parse.
void AddCommon(CLI::App& cmd, fl::app::AppOptions& o, std::string& size) {
    cmd.add_option("--data-dir", o.dataDir, "Folder of the saved settings and service files");
    cmd.add_option("--levels", o.levelsDir, "Folder of level files (default assets/levels)");
    cmd.add_option("--script", o.scriptPath, "JSON script of saved values, service outcomes and input steps");
    cmd.add_option("--seed", o.seed, "Seed of the random generator");
    cmd.add_option("--size", size, "Screen size WxH (default 540x960)");
}

// Play's flags sit both on the bare command and on `play`, which mean the same.
void AddPlay(CLI::App& cmd, fl::app::AppOptions& o, std::string& size) {
    AddCommon(cmd, o, size);
    cmd.add_flag("--fullscreen", o.fullscreen, "Open full-screen");
    cmd.add_option("--screenshot", o.screenshotPath, "Write a PNG of the frame and exit");
    cmd.add_option("--screenshot-at", o.screenshotAt, "Game seconds before the screenshot (default 3)");
    cmd.add_flag("--check-layout", o.checkLayout,
                 "With --screenshot: run the layout check on the screen UI then; each problem is an error line and "
                 "the exit status 1");
    cmd.add_option("--record", o.recordPath, "Write a recording of the session (replay it with sim --replay)");
    cmd.add_option("--dump", o.dumpPath, "Write the JSON dump here at the end ('-' for stdout)");
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Frostaloo, a donut runner"};
    cli.set_version_flag("--version", std::string("frostaloo ") + FROSTALOO_VERSION);
    cli.require_subcommand(0, 1);

    fl::app::AppOptions play, sim;
    // The defaults are text too, so a run without --size takes the same way through ParseSize as
    // one with it.
    std::string playSize = "540x960", simSize = "540x960";
    AddPlay(cli, play, playSize);  // bare `frostaloo` is play
    // Both registrations write to the same play and playSize, so it makes no difference whether a
    // play flag stands before or after the word play. The sim has its own pair, with other flags.
    AddPlay(*cli.add_subcommand("play", "Open the game window (the default)"), play, playSize);

    CLI::App* simCmd = cli.add_subcommand("sim", "Run headless and deterministic");
    AddCommon(*simCmd, sim, simSize);
    CLI::Option* seconds = simCmd->add_option("--seconds", sim.seconds, "How long to run, on the sim's clock");
    simCmd->add_option("--dump", sim.dumpPath, "Write the JSON dump here at the end ('-' for stdout)");
    simCmd->add_flag("--keep-data", sim.keepData, "Keep the run's temporary data folder (printed at the end)");
    CLI::Option* replay = simCmd->add_option("--replay", sim.replayPath, "Run a recording made by play --record");
    // get_option throws for a name that is not registered, so AddCommon must have run on simCmd
    // before this loop.
    for (const char* taken : {"--script", "--levels", "--seed", "--size"})
        replay->excludes(simCmd->get_option(taken));  // the recording names them
    CLI::Option* autoplay = simCmd->add_flag("--autoplay", sim.autoplay, "Let the bot play, level after level");
    simCmd->add_option("--levels-to-play", sim.levelsToPlay, "With --autoplay: levels to win before the run ends (default 1)")
        ->needs(autoplay)
        ->check(CLI::Range(1, 100000));
    // The pointer is kept because the two soak settings below need it. They ask only for --soak,
    // and --soak asks for --autoplay, so --soak-report on its own is refused, and so is --soak
    // --soak-report 50 without --autoplay.
    CLI::Option* soak =
        simCmd->add_flag("--soak", sim.soak, "With --autoplay: vary the play and check that nothing grows")
            ->needs(autoplay);
    simCmd->add_option("--soak-report", sim.soakReport, "With --soak: levels won between reports (default 500)")
        ->needs(soak)
        ->check(CLI::Range(1, 100000));
    simCmd
        ->add_option("--soak-rss-limit", sim.soakRssLimit,
                     "With --soak: percent memory may grow after the first report (default 10)")
        ->needs(soak)
        ->check(CLI::Range(0.0, 1000.0));
    replay->excludes(autoplay);  // a replay's input is the recording's
    simCmd->add_option("--kill-at", sim.killAt,
                       "Die by SIGKILL when the sim's clock reaches S (no dump): what survives a crash there");

    fl::app::LintOptions lint;
    CLI::App* lintCmd = cli.add_subcommand("lint", "Check level files and draw their maps");
    lintCmd->add_option("paths", lint.paths, "Level files or folders (default: the shipped set)");
    lintCmd->add_flag("--json", lint.json, "One JSON document: every finding and each level's metrics");
    lintCmd->add_option("--map", lint.mapOut, "Draw each level's plan: OUT.png for one level, else a folder");
    lintCmd->add_option("--path", lint.pathFile, "Head positions to draw on the map (points or a sim dump)");

    // A refused option or argument is exit 2 for every command, as a refused script is.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version requests also arrive as exceptions. exit prints the text and gives 0
        // for those and the library's own nonzero code for real errors, which is folded into 2
        // here.
        const int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }

    if (lintCmd->parsed()) return fl::app::RunLint(lint);

    if (simCmd->parsed()) {
        // The count tells a typed --seconds from an untouched default even when the two values are
        // equal; it is known only after the parse.
        sim.secondsGiven = seconds->count() > 0;
        if (!ParseSize(simSize, sim.width, sim.height)) {
            std::fprintf(stderr, "frostaloo sim: --size '%s' is not WxH\n", simSize.c_str());
            return 2;
        }
        return fl::app::RunSim(sim);
    }
    // Reached for both bare frostaloo and play, since lint and sim have returned by now.
    if (!ParseSize(playSize, play.width, play.height)) {
        std::fprintf(stderr, "frostaloo: --size '%s' is not WxH\n", playSize.c_str());
        return 2;
    }
    return fl::app::RunPlay(play);
}
