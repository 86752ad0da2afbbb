// A level file, read by the loader the game uses; an accepted one is built hidden, shown, and
// run for two simulated seconds with physics in a world of its own.
#include <cstdint>
#include <string>

#include "content/level_files.h"
#include "platform/log.h"
#include "platform/world.h"
#include "support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fl::Log::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    fl::LevelFile level;
    std::string error;
    if (!fl::LevelFiles::Parse(text, "fuzz-level.json", 1, level, error)) {
        fl::fuzz::CheckErrorLine(error);
        return 0;
    }
    fl::Log::Clear();
    fl::World world;
    fl::GameObject* root = fl::LevelFiles::Build(world, level, nullptr);
    root->SetActive(true);
    for (int frame = 0; frame < 120; ++frame) world.RunFrame(1.0f / 60.0f);
    return 0;
}
