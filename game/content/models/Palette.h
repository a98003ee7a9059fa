// Model colours of the 3D content (r, g, b, a in 0..1), next to the UI palette of UiBuilder.h. Every
// model builder takes its flat colours from here so the scenes stay one bright, consistent set.
#pragma once

#include <glm/glm.hpp>

namespace game::content::palette {

// Arena: floor, lines, fence, gate, cover, platforms and the reveal stand.
inline constexpr glm::vec4 kArenaFloor{0.97f, 0.80f, 0.55f, 1.0f};
// Being inline, these constants have one definition however many sources include the header; being
// constexpr, they can initialise other constants without depending on start-up order.
inline constexpr glm::vec4 kArenaLine{1.0f, 1.0f, 1.0f, 1.0f};
// Same value as kGroundRim but a separate constant, so changing one does not change the other.
inline constexpr glm::vec4 kArenaRim{0.98f, 0.88f, 0.62f, 1.0f};
// Matches kGroundGrass, as kArenaSea matches kSea. The arena stands beyond the build area of the
// same level, so retuning one of a pair alone can show as a colour step between the two.
inline constexpr glm::vec4 kArenaGrass{0.50f, 0.83f, 0.42f, 1.0f};
inline constexpr glm::vec4 kArenaSea{0.30f, 0.62f, 0.95f, 1.0f};
inline constexpr glm::vec4 kArenaFence{0.36f, 0.42f, 0.62f, 1.0f};
// The same yellow is written out again in kStriderLight, kOrbitMetal and kPickupRing; a change of
// accent has to be made in each of them.
inline constexpr glm::vec4 kArenaFenceTop{1.0f, 0.82f, 0.20f, 1.0f};
inline constexpr glm::vec4 kArenaGate{0.95f, 0.30f, 0.32f, 1.0f};
inline constexpr glm::vec4 kArenaCover{0.55f, 0.45f, 0.95f, 1.0f};
inline constexpr glm::vec4 kArenaCrate{0.93f, 0.42f, 0.30f, 1.0f};
inline constexpr glm::vec4 kArenaPillar{0.35f, 0.75f, 1.0f, 1.0f};
inline constexpr glm::vec4 kArenaPlatform{0.95f, 0.30f, 0.32f, 1.0f};
// Keeps the platform's strong red and lifts green and blue from about 0.3 to about 0.6, which
// reads as a lighter, glowing version of it.
inline constexpr glm::vec4 kArenaPlatformGlow{1.0f, 0.62f, 0.55f, 1.0f};
inline constexpr glm::vec4 kArenaPad{0.27f, 0.82f, 0.42f, 1.0f};
inline constexpr glm::vec4 kArenaBridge{0.80f, 0.62f, 0.42f, 1.0f};
// This dark base and the cyan ring below recur as kHologramPad with kHologramPadRing and as
// kDropPad with kDropRing. Edit the three pairs together to keep the stands and pads looking
// alike.
inline constexpr glm::vec4 kStandBase{0.22f, 0.26f, 0.40f, 1.0f};
inline constexpr glm::vec4 kStandRing{0.35f, 0.95f, 1.0f, 1.0f};

// Robots: the hologram glow and the three designs (primary, metal, joints, lights).
inline constexpr glm::vec4 kHologram{0.22f, 0.80f, 1.0f, 0.92f};
// With ordinary alpha blending the beam adds 12 percent of its colour, against 92 percent for
// kHologram. It needs a blended material; drawn opaque, it would be a solid cyan shape.
inline constexpr glm::vec4 kHologramBeam{0.35f, 0.85f, 1.0f, 0.12f};
inline constexpr glm::vec4 kHologramPad{0.22f, 0.26f, 0.40f, 1.0f};
inline constexpr glm::vec4 kHologramPadRing{0.35f, 0.95f, 1.0f, 1.0f};
inline constexpr glm::vec4 kBrawlerMain{0.98f, 0.55f, 0.18f, 1.0f};
inline constexpr glm::vec4 kBrawlerMetal{0.86f, 0.89f, 0.95f, 1.0f};
inline constexpr glm::vec4 kBrawlerJoint{0.22f, 0.26f, 0.40f, 1.0f};
inline constexpr glm::vec4 kBrawlerLight{0.35f, 0.95f, 1.0f, 1.0f};
inline constexpr glm::vec4 kStriderMain{0.27f, 0.82f, 0.42f, 1.0f};
inline constexpr glm::vec4 kStriderMetal{0.96f, 0.97f, 1.0f, 1.0f};
inline constexpr glm::vec4 kStriderJoint{0.16f, 0.19f, 0.30f, 1.0f};
inline constexpr glm::vec4 kStriderLight{1.0f, 0.82f, 0.20f, 1.0f};
// Same violet as kArenaCover, held separately.
inline constexpr glm::vec4 kOrbitMain{0.55f, 0.45f, 0.95f, 1.0f};
inline constexpr glm::vec4 kOrbitMetal{1.0f, 0.82f, 0.20f, 1.0f};
inline constexpr glm::vec4 kOrbitJoint{0.20f, 0.22f, 0.36f, 1.0f};
inline constexpr glm::vec4 kOrbitLight{1.0f, 0.40f, 0.45f, 1.0f};

// Parts and level props (levels): metals, rubber, accents of the eleven part families, props, grounds.
inline constexpr glm::vec4 kPartSteel{0.78f, 0.82f, 0.90f, 1.0f};
inline constexpr glm::vec4 kPartDark{0.20f, 0.23f, 0.33f, 1.0f};
inline constexpr glm::vec4 kPartBrass{1.0f, 0.78f, 0.28f, 1.0f};
inline constexpr glm::vec4 kPartCopper{0.93f, 0.52f, 0.30f, 1.0f};
inline constexpr glm::vec4 kPartRubber{0.17f, 0.18f, 0.22f, 1.0f};
inline constexpr glm::vec4 kPartRed{0.95f, 0.30f, 0.32f, 1.0f};
inline constexpr glm::vec4 kPartBlue{0.30f, 0.62f, 1.0f, 1.0f};
inline constexpr glm::vec4 kPartGreen{0.22f, 0.72f, 0.40f, 1.0f};
// Darker than kPartGreen (green 0.60 against 0.72), so the two stay distinguishable on one model.
inline constexpr glm::vec4 kPartBoard{0.16f, 0.60f, 0.38f, 1.0f};
inline constexpr glm::vec4 kPartYellow{1.0f, 0.84f, 0.18f, 1.0f};
inline constexpr glm::vec4 kPartOrange{1.0f, 0.58f, 0.16f, 1.0f};
inline constexpr glm::vec4 kPartPurple{0.58f, 0.42f, 0.96f, 1.0f};
inline constexpr glm::vec4 kPartGlow{0.40f, 0.98f, 1.0f, 1.0f};
inline constexpr glm::vec4 kPartWhite{0.97f, 0.97f, 1.0f, 1.0f};
inline constexpr glm::vec4 kPropWood{0.86f, 0.60f, 0.34f, 1.0f};
// About two thirds of kPropWood, with blue cut slightly more than red, so the shade stays warm
// instead of turning grey.
inline constexpr glm::vec4 kPropWoodDark{0.62f, 0.40f, 0.22f, 1.0f};
inline constexpr glm::vec4 kPropLeaf{0.32f, 0.74f, 0.36f, 1.0f};
inline constexpr glm::vec4 kPropLeafDark{0.20f, 0.56f, 0.30f, 1.0f};
inline constexpr glm::vec4 kPropBark{0.55f, 0.38f, 0.26f, 1.0f};
inline constexpr glm::vec4 kPropRock{0.66f, 0.68f, 0.74f, 1.0f};
// Roughly three quarters of kPropRock in red and green and four fifths in blue, which makes the
// darker stone a little cooler.
inline constexpr glm::vec4 kPropRockDark{0.50f, 0.52f, 0.60f, 1.0f};
inline constexpr glm::vec4 kPropBarrel{0.92f, 0.32f, 0.30f, 1.0f};
inline constexpr glm::vec4 kPropBarrelBlue{0.28f, 0.56f, 0.92f, 1.0f};
inline constexpr glm::vec4 kPropCone{1.0f, 0.52f, 0.14f, 1.0f};
inline constexpr glm::vec4 kPropSnow{0.97f, 0.98f, 1.0f, 1.0f};
inline constexpr glm::vec4 kPropPine{0.18f, 0.55f, 0.42f, 1.0f};
inline constexpr glm::vec4 kPropCactus{0.36f, 0.70f, 0.38f, 1.0f};
inline constexpr glm::vec4 kGroundGrass{0.50f, 0.83f, 0.42f, 1.0f};
inline constexpr glm::vec4 kGroundSand{0.98f, 0.86f, 0.58f, 1.0f};
// Clearly darker and bluer than kPropSnow (red 0.76 against 0.97), so snow on a prop still stands
// out against snowy ground.
inline constexpr glm::vec4 kGroundSnow{0.76f, 0.85f, 0.96f, 1.0f};
inline constexpr glm::vec4 kGroundRust{0.80f, 0.60f, 0.46f, 1.0f};
inline constexpr glm::vec4 kGroundRim{0.98f, 0.88f, 0.62f, 1.0f};
inline constexpr glm::vec4 kGroundRimDark{0.62f, 0.52f, 0.44f, 1.0f};
inline constexpr glm::vec4 kGroundIce{0.74f, 0.86f, 0.98f, 1.0f};
inline constexpr glm::vec4 kSea{0.30f, 0.62f, 0.95f, 1.0f};
inline constexpr glm::vec4 kDropPad{0.22f, 0.26f, 0.40f, 1.0f};
inline constexpr glm::vec4 kDropRing{0.35f, 0.95f, 1.0f, 1.0f};

// Vehicle: the cute car, its horseshoe magnet, the crane truck, lightning and the goal arrow.
inline constexpr glm::vec4 kCarBody{0.98f, 0.36f, 0.30f, 1.0f};
inline constexpr glm::vec4 kCarRoof{1.0f, 0.97f, 0.92f, 1.0f};
inline constexpr glm::vec4 kCarGlass{0.20f, 0.32f, 0.55f, 1.0f};
inline constexpr glm::vec4 kCarTyre{0.17f, 0.19f, 0.27f, 1.0f};
inline constexpr glm::vec4 kCarHub{0.86f, 0.89f, 0.95f, 1.0f};
inline constexpr glm::vec4 kCarLamp{1.0f, 0.90f, 0.45f, 1.0f};
inline constexpr glm::vec4 kCarTrim{0.55f, 0.60f, 0.72f, 1.0f};
inline constexpr glm::vec4 kMagnetRed{0.90f, 0.16f, 0.24f, 1.0f};
inline constexpr glm::vec4 kMagnetTip{0.90f, 0.93f, 0.98f, 1.0f};
inline constexpr glm::vec4 kCraneYellow{1.0f, 0.76f, 0.16f, 1.0f};
inline constexpr glm::vec4 kCraneArm{0.32f, 0.36f, 0.48f, 1.0f};
inline constexpr glm::vec4 kLightning{0.45f, 0.95f, 1.0f, 1.0f};
// Equal to kFlame, yet independent of it: retuning the flames leaves the arrow as it is.
inline constexpr glm::vec4 kGoalArrow{1.0f, 0.55f, 0.10f, 1.0f};

// Arena combat (combat): enemy robots, guns, projectiles, pick-ups and effects.
inline constexpr glm::vec4 kGunnerMain{0.92f, 0.26f, 0.30f, 1.0f};
inline constexpr glm::vec4 kFlamerMain{1.0f, 0.55f, 0.12f, 1.0f};
inline constexpr glm::vec4 kSniperMain{0.20f, 0.74f, 0.78f, 1.0f};
inline constexpr glm::vec4 kBruteMain{0.50f, 0.36f, 0.86f, 1.0f};
inline constexpr glm::vec4 kDogMain{1.0f, 0.80f, 0.22f, 1.0f};
inline constexpr glm::vec4 kEnemyMetal{0.80f, 0.83f, 0.90f, 1.0f};
inline constexpr glm::vec4 kEnemyJoint{0.18f, 0.20f, 0.30f, 1.0f};
inline constexpr glm::vec4 kEnemyEye{1.0f, 0.30f, 0.28f, 1.0f};
inline constexpr glm::vec4 kGunDark{0.22f, 0.24f, 0.32f, 1.0f};
inline constexpr glm::vec4 kGunSteel{0.70f, 0.74f, 0.82f, 1.0f};
inline constexpr glm::vec4 kGunAmmo{1.0f, 0.80f, 0.18f, 1.0f};
inline constexpr glm::vec4 kFlameTank{0.92f, 0.22f, 0.22f, 1.0f};
inline constexpr glm::vec4 kFlame{1.0f, 0.55f, 0.10f, 1.0f};
// Raises green from kFlame's 0.55 to 0.90 and blue from 0.10 to 0.35, moving the orange towards a
// brighter yellow.
inline constexpr glm::vec4 kFlameCore{1.0f, 0.90f, 0.35f, 1.0f};
inline constexpr glm::vec4 kLaserBody{0.96f, 0.97f, 1.0f, 1.0f};
inline constexpr glm::vec4 kLaser{0.30f, 1.0f, 0.95f, 1.0f};
inline constexpr glm::vec4 kTracer{1.0f, 0.90f, 0.40f, 1.0f};
inline constexpr glm::vec4 kGlove{0.95f, 0.22f, 0.25f, 1.0f};
inline constexpr glm::vec4 kPickupPad{0.22f, 0.26f, 0.40f, 1.0f};
// Yellow where the drop area's ring is cyan. Both sit on the same dark pad colour, so the ring is
// what tells a pick-up from a drop area.
inline constexpr glm::vec4 kPickupRing{1.0f, 0.82f, 0.20f, 1.0f};
// Stored opaque, as the other boost colours are; a see-through effect has to lower the alpha where
// it uses the colour.
inline constexpr glm::vec4 kShieldBlue{0.32f, 0.64f, 1.0f, 1.0f};
// Same value as kBarEnemy, as kHealGreen is the same as kBarPlayer; each constant can still be
// tuned alone.
inline constexpr glm::vec4 kDamageRed{1.0f, 0.32f, 0.30f, 1.0f};
inline constexpr glm::vec4 kRateYellow{1.0f, 0.85f, 0.20f, 1.0f};
inline constexpr glm::vec4 kHealGreen{0.30f, 0.88f, 0.45f, 1.0f};
// The 0.75 alpha lets a quarter of the scene show through under ordinary blending, while the two
// fill colours below are opaque and stay readable on it.
inline constexpr glm::vec4 kBarBack{0.08f, 0.10f, 0.18f, 0.75f};
inline constexpr glm::vec4 kBarPlayer{0.30f, 0.88f, 0.45f, 1.0f};
inline constexpr glm::vec4 kBarEnemy{1.0f, 0.32f, 0.30f, 1.0f};
// Opaque grey with a slight blue tint; fading has to come from the effect that uses it, not from
// this alpha.
inline constexpr glm::vec4 kSmoke{0.45f, 0.46f, 0.52f, 1.0f};

}  // namespace game::content::palette
