#pragma once
// A fresh folder under /tmp for one case, removed with everything in it when the object goes.
// mkdtemp makes the name unique, so cases and suites running side by side never share one.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace fl::testing {

struct TempDir {
    explicit TempDir(std::string_view prefix = "frostaloo-test") {
        std::string templ = "/tmp/" + std::string(prefix) + "-XXXXXX";
        if (mkdtemp(templ.data())) path = templ;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // `name` inside the folder.
    std::string File(std::string_view name) const { return path + "/" + std::string(name); }

    std::string path;  // empty when the folder could not be made
};

}  // namespace fl::testing
