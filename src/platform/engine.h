#pragma once
// Everything game code needs from the engine core in one include.
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/math.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/routine.h"
#include "platform/time.h"
#include "platform/world.h"
