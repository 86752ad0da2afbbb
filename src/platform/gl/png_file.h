#pragma once
// Writes an RGBA picture as a PNG: the screenshots and the level checker's maps. The encoder
// lives here with the renderer's, so no other folder needs its header.
#include <cstdint>
#include <string>
#include <vector>

namespace fl {

// `rgba` holds width × height pixels, rows top to bottom, 4 bytes a pixel. False when the file
// cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace fl
