#pragma once
// The tree's precompiled header plus GoogleTest, which every suite includes: made once for
// fl_test_support and reused by each suite, the benches and the fuzz targets (CMakeLists.txt).
#include <gtest/gtest.h>

#include "platform/precompiled.h"
