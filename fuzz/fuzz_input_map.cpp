// The input map description, built by the platform's reader; an accepted map is enabled and read
// for two simulated seconds while the back key goes down and up. The game's own map is compiled
// in: with FROSTALOO_FUZZ_PRINT_SEED set the target prints it and exits, which is how
// scripts/fuzz.sh seeds this target without a second copy of it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "movement/movement_input.h"
#include "platform/input_actions.h"
#include "platform/log.h"
#include "platform/world.h"
#include "support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::getenv("FROSTALOO_FUZZ_PRINT_SEED")) {
        const std::string_view map = fl::Movement::Description();
        std::fwrite(map.data(), 1, map.size(), stdout);
        std::exit(0);
    }
    fl::Log::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<fl::InputActionAsset> asset;
    try {
        asset = fl::InputActionAsset::FromJson(text, "fuzz-input.json");
    } catch (const fl::InputMapError& e) {
        fl::fuzz::CheckErrorLine(e.what());
        return 0;
    }
    fl::World world;
    fl::InputDevices::Reset();
    world.AttachInputDevices();
    asset->Enable();
    float sink = 0;
    for (int frame = 0; frame < 120; ++frame) {
        fl::InputDevices::SetBack(frame % 7 < 3);
        if (frame == 60) asset->Disable(), asset->Enable();
        world.RunFrame(1.0f / 60.0f);
        for (fl::InputAction* a : asset->actions())
            sink += a->ReadValue() + a->IsPressed() + a->WasPressedThisFrame() + a->WasReleasedThisFrame();
    }
    for (fl::InputActionMap* m : asset->actionMaps()) asset->FindActionMap(m->name());
    asset->Disable();
    fl::InputDevices::Reset();
    return sink < -1 ? 1 : 0;
}
