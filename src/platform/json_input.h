#pragma once
// Reading JSON that comes from outside the program: level files, the level data file, sim
// scripts, the input map, the service, ad and remote settings. Every one of those readers goes
// through here, so hostile input is refused the same way everywhere, with one line naming the
// file, and no exception of the JSON library ever reaches the game:
//
//   - a path that is not a regular file (a device, a pipe, a folder) or holds more than
//     kMaxInputFileBytes;
//   - text that does not parse, and a number past a double's range ("number out of range at
//     byte N");
//   - arrays and objects nested deeper than the reader's limit (kMaxJsonDepth unless it asks
//     for less), because everything that walks a value recursively would run out of stack;
//   - an object holding the same key twice (the library would quietly keep the last one);
//   - an integer past int64, which the library would hand out as a negative number (remote
//     values hold it at the 32-bit maximum instead, as the game does with every big remote
//     integer).
//
//   nlohmann::json j;
//   std::string error;
//   if (!ReadJsonFile(path, j, error)) { report(error); return; }   // "path: ..."
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace fl {

inline constexpr std::size_t kMaxInputFileBytes = std::size_t{16} << 20;  // 16 MiB
inline constexpr int kMaxJsonDepth = 256;

enum class HugeIntegers { Refuse, ClampToInt32Max };

struct JsonLimits {
    int maxDepth = kMaxJsonDepth;
    // ReadJsonFile's cap on the file (a sim dump read back as a head path may need more).
    std::size_t maxBytes = kMaxInputFileBytes;
    HugeIntegers hugeIntegers = HugeIntegers::Refuse;
};

struct InputFileError {
    enum class Kind { None, CannotOpen, NotRegular, TooLarge, ReadFailed };
    Kind kind = Kind::None;
    std::string message;  // one line starting with the path
};

// Reads a whole file named from outside. Never blocks on a pipe and never reads past the cap.
bool ReadInputFile(const std::string& path, std::string& text, InputFileError& error,
                   std::size_t maxBytes = kMaxInputFileBytes);

// Parses `text`; `name` starts the error line.
bool ParseJson(std::string_view text, std::string_view name, nlohmann::json& out, std::string& error,
               const JsonLimits& limits = {});

// ReadInputFile, then ParseJson with the path as the name.
bool ReadJsonFile(const std::string& path, nlohmann::json& out, std::string& error, const JsonLimits& limits = {});

// The message of a JSON library exception met while interpreting a parsed value, without the
// library's "[json.exception...]" prefix, escaped and cut to one short line.
std::string JsonLibraryError(const std::exception& e);

// A value as an error line may show it: a number, boolean or null as its JSON text, a text
// escaped and cut to 80 characters, an array or object by its type only.
std::string DescribeJson(const nlohmann::json& v);

// Typed reads that refuse what the narrowing would change.
std::optional<int64_t> JsonInt64(const nlohmann::json& v);  // integers only
std::optional<int32_t> JsonInt32(const nlohmann::json& v);  // integers in 32-bit range
std::optional<float> JsonFloat(const nlohmann::json& v);    // numbers whose float is finite

}  // namespace fl
