// Public header of the input module: fingers, the primary pointer, keys, per-finger listeners and the
// on-screen joystick. Include this rather than the single headers.
#pragma once

#include "engine/input/InputSystem.h"
#include "engine/input/VirtualJoystick.h"
