// SDKScript and SDKData: the SDK marker component that boot attaches to the boot object, and the
// SDK settings data asset. Both are empty: the analytics clients need no settings of the game's.
#pragma once

#include "engine/core/Component.h"

namespace game {

// Marker component on the boot object; no behaviour.
class SDKScript : public engine::Component {};

// Data asset of the SDK settings; it carries no fields.
struct SDKData {};

}  // namespace game
