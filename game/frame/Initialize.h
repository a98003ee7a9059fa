// Initialize: the boot component. The first one of the process turns its object into the persistent
// boot object and boots the frame; every later one removes itself.
#pragma once

#include "engine/core/Core.h"

namespace game {

class Initialize : public engine::Component {
public:
    void Awake() override;

private:
    void Init();
};

// Empty markers attached to the boot object; nothing reads them.
class Development : public engine::Component {};
class OtherSettings : public engine::Component {};

}  // namespace game
