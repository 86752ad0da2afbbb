#pragma once
// One level layout: which floor pieces, machines, obstacles, loose donuts and gates a track
// uses and at which marked points they stand. All indices are zero-based.
#include <vector>

#include "platform/resources.h"

namespace fl {

struct Levels {
    int _levelNo = 1;  // informational; the generator picks records by list position
    std::vector<int> _floor{0, 0, 8};
    std::vector<int> _machine{0, 1, 2, 3, 3, 4, 5};
    std::vector<int> _machinePoints{9, 15, 18, 24, 25, 30, 31};
    std::vector<int> _obstacle{};
    std::vector<int> _obstaclePoints{};
    std::vector<int> _bodyPos{9, 10, 12, 13, 14, 15, 16, 17, 18, 19};
    std::vector<int> _gate{};
    std::vector<int> _gatePoints{};
    bool operator==(const Levels&) const = default;
};

// Keys the file leaves out keep the values above.
FL_JSON_RECORD(Levels, _levelNo, _floor, _machine, _machinePoints, _obstacle, _obstaclePoints, _bodyPos, _gate,
               _gatePoints)

}  // namespace fl
