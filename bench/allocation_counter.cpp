// The bench program's allocation counter (chain follow, steady frame).
#define FL_COUNT_ALLOCATIONS_HERE
#include "support/count_allocations.h"
