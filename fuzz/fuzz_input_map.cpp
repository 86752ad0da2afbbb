// The input map description, built by the platform's reader; an accepted map is enabled and read
// for two simulated seconds while the back key goes down and up.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/input_actions.h"
#include "platform/log.h"
#include "platform/world.h"
#include "support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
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
    fl::InputDevices::AttachTo(world);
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
