#pragma once
// Built-in text resources: "LevelJson/data" is assets/LevelJson/data.json. Their JSON maps
// onto C++ records by key name; keys a record does not know are ignored, keys the text lacks
// keep the record's defaults, and a value of the wrong type is an error naming the field.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/json_input.h"

namespace fl {

class Resources {
public:
    // The folder resources are read from (default: the build's assets folder, or the
    // FROSTALOO_ASSETS environment variable).
    static const std::string& Root();
    static void SetRoot(std::string root);
    // The text of a resource, or nullopt with one clear error written to `error`.
    static std::optional<std::string> LoadText(std::string_view name, std::string* error = nullptr);
    static std::string PathOf(std::string_view name);
};

// Thrown by the record mappers; `what()` names the field path and the problem.
class JsonFieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace json_detail {
template <class T>
void ReadField(const nlohmann::json& j, const char* key, T& out) {
    auto it = j.find(key);
    if (it == j.end()) return;
    try {
        it->get_to(out);
    } catch (const JsonFieldError& e) {
        throw JsonFieldError(std::string(key) + "." + e.what());
    } catch (const nlohmann::json::exception& e) {
        throw JsonFieldError(std::string(key) + ": " + JsonLibraryError(e));
    }
}
}  // namespace json_detail

// Parses `text` into T (with the limits of ParseJson). On failure returns false and sets `error`
// to one line naming the resource and the byte position (parse errors) or the field (type errors).
template <class T>
bool FromJson(const std::string& text, std::string_view resourceName, T& out, std::string& error) {
    nlohmann::json j;
    if (!ParseJson(text, resourceName, j, error)) return false;
    try {
        j.get_to(out);
    } catch (const JsonFieldError& e) {
        error = std::string(resourceName) + ": field " + e.what();
        return false;
    } catch (const nlohmann::json::exception& e) {
        error = std::string(resourceName) + ": " + JsonLibraryError(e);
        return false;
    }
    return true;
}

}  // namespace fl

#define FL_JSON_READ_ONE(v1) ::fl::json_detail::ReadField(nlohmann_json_j, #v1, nlohmann_json_t.v1);
// Declares how a record reads from and writes to JSON, by field name.
#define FL_JSON_RECORD(Type, ...)                                                                    \
    inline void from_json(const nlohmann::json& nlohmann_json_j, Type& nlohmann_json_t) {           \
        if (!nlohmann_json_j.is_object()) throw ::fl::JsonFieldError(std::string("(") + #Type ") is not an object"); \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(FL_JSON_READ_ONE, __VA_ARGS__))                      \
    }                                                                                                \
    inline void to_json(nlohmann::json& nlohmann_json_j, const Type& nlohmann_json_t) {             \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__))                      \
    }
