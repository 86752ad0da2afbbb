/*
 * Turns a mangled type name into the bare class name.
 */
#include "startup/generic_singleton_class.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace fl::singleton_detail {

std::string ShortTypeName(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                       std::free);
    // When demangling fails, the mangled text itself becomes the name.
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Cuts after the last "::"; a name without one stays whole.
    if (auto pos = name.rfind("::"); pos != std::string::npos) name = name.substr(pos + 2);
    return name;
}

}  // namespace fl::singleton_detail
