#pragma once
// The error lines a level played to its end writes on purpose (docs/sim.md lists them; its
// "Something" needs a gameSetting of 2, which play never keeps, so a run that logs it is wrong).
#include <string>

namespace fl::testing {

inline bool IsIntendedErrorLine(const std::string& line) {
    static const char* kLines[] = {"Redfire",   // a donut in the fire
                                   "Hand",      // the thief's hand that takes a donut
                                   "TestCube",  // the goal found at an odd level
                                   "Init2",     // the face ending starts
                                   "Third analytics: initialising", "Third analytics: initialised, push notifications set up"};
    for (const char* l : kLines)
        if (line == l) return true;
    return false;
}

}  // namespace fl::testing
