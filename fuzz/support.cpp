#include "support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/app_options.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/saved_settings.h"
#include "platform/sim/sim_scheduler.h"
#include "platform/text_escape.h"
#include "platform/world.h"
#include "support/game_test.h"

namespace fl::fuzz {

namespace fs = std::filesystem;

const std::string& Scratch() {
    static const std::string dir = [] {
        std::string base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
        std::string d = base + "/frostaloo-fuzz-" + std::to_string(::getpid());
        fs::remove_all(d);
        fs::create_directories(d);
        // Kept apart from the static: the exit handler runs after statics are gone.
        static const std::string* const forExit = new std::string(d);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(*forExit, ec);
        });
        return d;
    }();
    return dir;
}

const std::string& AssetsCopy() {
    static const std::string dir = [] {
        std::string d = Scratch() + "/assets";
        fs::copy(Resources::Root(), d, fs::copy_options::recursive);
        Resources::SetRoot(d);
        return d;
    }();
    return dir;
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string FreshFolder(std::string_view name) {
    std::string d = Scratch() + "/" + std::string(name);
    std::error_code ec;
    fs::remove_all(d, ec);
    fs::create_directories(d);
    return d;
}

int RunSim(const SimRun& run) {
    // A fresh process starts from the state every test case starts from; one run after another
    // in the same process must too. The asset folder stays where the target pointed it.
    const std::string root = Resources::Root();
    testing::ResetGameState();
    Resources::SetRoot(root);

    app::AppOptions o;
    o.seconds = run.seconds;
    o.secondsGiven = true;  // with the bot, an untold length would be ten minutes a level
    o.autoplay = run.autoplay;
    o.replayPath = run.replayPath;
    o.levelsDir = run.levelsDir;
    o.dataDir = run.dataDir.empty() ? FreshFolder("data") : run.dataDir;
    if (!run.script.empty()) {
        o.scriptPath = Scratch() + "/script.json";
        WriteFile(o.scriptPath, run.script);
    }
    if (run.dump) o.dumpPath = "/dev/null";
    int status = app::RunSim(o);
    sim::Scheduler::Instance().CancelAll();
    SavedSettings::Install(nullptr);
    return status;
}

uint32_t Pick(const uint8_t* data, size_t size, uint32_t range) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
    return range ? h % range : 0;
}

}  // namespace fl::fuzz

namespace fl::fuzz {

void CheckErrorLine(std::string_view line) {
    if (line.empty() || line.size() > 4096 || !IsUtf8(line)) __builtin_trap();
    for (size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c < 0x20 || c == 0x7f) __builtin_trap();
        // U+0080..U+009F: the C1 controls, which some terminals act on.
        if (c == 0xc2 && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) < 0xa0) __builtin_trap();
    }
}

}  // namespace fl::fuzz
