#pragma once
// The error lines the log holds, for tests that check a diagnostic was written once (or never).
#include <string>
#include <vector>

#include "platform/log.h"

namespace fl::testing {

inline std::vector<std::string> ErrorLines() {
    std::vector<std::string> out;
    for (const LogLine& l : Log::Lines())
        if (l.level == LogLevel::Error) out.push_back(l.text);
    return out;
}

}  // namespace fl::testing
