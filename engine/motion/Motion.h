// Public header of the motion module: keyframed curves, eases, the tween service and the Animator.
// Include this rather than the single headers.
#pragma once

#include "engine/motion/AnimationCurve.h"
#include "engine/motion/Animator.h"
#include "engine/motion/Ease.h"
#include "engine/motion/TweenSystem.h"
