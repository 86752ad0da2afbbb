#pragma once
// Precompiled once per build and put in front of every unit of the libraries, the game, the
// tests, the benches and the tools (CMakeLists.txt, target_precompile_headers). Only headers that
// are slow to parse and used across the tree belong here: the JSON reader alone took about a
// second of each unit that saw it, the formatting library and glm a few tenths more. Nothing of
// ours goes in (a change to it would rebuild everything), nor any backend library (SDL, GL,
// Bullet, SQLite): the layering test holds this file to the same rules as the rest of the
// platform. Every file still includes what it uses, so a build without it (FROSTALOO_PCH=OFF)
// compiles too.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>
#include <nlohmann/json.hpp>
