/*
 * Turns resource names into paths under one root folder and reads their text. The root is shared
 * by all calls: it is chosen on first use, and SetRoot replaces it for later lookups.
 */
#include "platform/resources.h"

#include <cstdlib>

namespace fl {
namespace {
std::string& RootRef() {
    static std::string root = [] {
        // An empty variable counts as unset. The environment is read just once.
        if (const char* env = std::getenv("FROSTALOO_ASSETS"); env && *env) return std::string(env);
        return std::string(FROSTALOO_ASSET_DIR);
    }();
    return root;
}
}  // namespace

const std::string& Resources::Root() { return RootRef(); }
void Resources::SetRoot(std::string root) { RootRef() = std::move(root); }

std::string Resources::PathOf(std::string_view name) {
    std::string n(name);
    // A name with its extension already is taken as it is; otherwise JSON text is meant.
    bool hasExt = n.find('.', n.find_last_of('/') == std::string::npos ? 0 : n.find_last_of('/')) != std::string::npos;
    return Root() + "/" + n + (hasExt ? "" : ".json");
}

std::optional<std::string> Resources::LoadText(std::string_view name, std::string* error) {
    std::string n(name);
    // PathOf checks nothing, so names are refused here; ".." anywhere fails, even in "a..b".
    if (n.empty() || n.find("..") != std::string::npos || n.front() == '/') {
        if (error) *error = "resource '" + n + "': not a resource name";
        return std::nullopt;
    }
    std::string path = PathOf(name);
    std::string text;
    InputFileError fileError;
    if (!ReadInputFile(path, text, fileError)) {
        if (error)
            *error = fileError.kind == InputFileError::Kind::CannotOpen
                         ? "resource '" + n + "' not found (looked for " + path + ")"
                         : fileError.message;
        return std::nullopt;
    }
    return text;
}

}  // namespace fl
