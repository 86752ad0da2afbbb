#pragma once
// Sound through SDL2_mixer for play mode. This header stays free of SDL so the app and tests can
// open the device without seeing mixer types.
#include <memory>

#include "platform/audio.h"

namespace fl {

// Opens the default audio device (44.1 kHz, 16-bit) and returns a backend that plays channels
// through it, one mixer channel per AudioChannel. When no device opens (no sound card, a CI box,
// an unknown SDL_AUDIODRIVER) it logs one info line and returns a SilentAudio instead, so the game
// runs on regardless. Install the result with AudioBackend::Install, and install nullptr at
// shutdown so the device is closed.
std::unique_ptr<AudioBackend> OpenSdlAudio();

}  // namespace fl
