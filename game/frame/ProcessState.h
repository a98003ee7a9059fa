// The frame's process-wide state in one place: everything static the frame and its services keep.
// The game resets it once at exit; each test starts from a fresh process state through it.
#pragma once

namespace game {

void ResetProcessState();

}  // namespace game
