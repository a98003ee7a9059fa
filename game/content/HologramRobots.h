// The hologram robot templates: "Hologram/<Design>" (a HologramParts root with the glitching hologram
// pieces, their solid twins and the player's arena robot), the delivery burst "Hologram/Burst", and
// the names the director's `holograms` list takes.
//
// Template layout (root origin on the ground of the drop area, robot facing −z towards the camera):
//   Hologram/<Design>  [HologramParts]
//     Pad               projector base, always shown (top at kPadTop)
//     Holo              holoRobot: the hologram pieces (translucent cyan, GlitchControl each)
//     Solid             nonholo: the solid twins, each inactive until lit
//     SpawnPos          spawnPos marker at the robot's chest
//     playerRobot       the arena robot (tag "Robot", inactive until the reveal), limbs as direct
//                       children: Body, Head, ArmL, ArmR, LegL, LegR, AimPoint; ArmR/WeaponMount
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace game {
class GameManager;
}

namespace game::content {

// World units from the template root to the top of the projector pad, where the robots stand.
inline constexpr float kPadTop = 0.25f;

// The pieces of a player robot by limb, each in lighting order, and all of them in the hologram's
// lighting order (entry i is the twin of HologramParts::holoParts[i]): legs first, then body, arms
// and head last, so a robot lit no further than its legs and body has no arms.
struct RobotPieceLists : engine::Component {
    std::vector<engine::Ref<engine::GameObject>> leftArm, rightArm, leftLeg, rightLeg, body, head;
    std::vector<engine::Ref<engine::GameObject>> allParts;
    engine::Ref<engine::GameObject> leftDestroy, rightDestroy, midDestroy;  // break-effect anchors
    engine::Ref<engine::GameObject> gunHolder;                              // ArmR/WeaponMount
};

// Registers "Hologram/Brawler", "Hologram/Strider", "Hologram/Orbit" and "Hologram/Burst".
void RegisterHologramTemplates(engine::Engine& engine);
// The designs in the order levels cycle through them (level index modulo the count).
const std::vector<std::string>& HologramTemplateNames();

// The game scene's hologram spawn point (each level's robot marker moves it to the drop area at its
// first frame), handed to the director together with the design names.
engine::GameObject& BuildHologramSpawn(engine::Scene& scene, GameManager& director);

// Called on every player robot a hologram template builds, after its limbs and pieces exist and
// before the template wakes (so components added here see their fields at Awake). The arena's
// combat code sets it to add Robot, RobotParts and friends; empty: nothing is added.
inline std::function<void(engine::GameObject& playerRobot, RobotPieceLists& pieces)> decoratePlayerRobot;

}  // namespace game::content
