// The player's vehicle models: the small car with one horseshoe magnet head, the second head of the
// two-head form, the crane truck of the third form, the lightning around the magnet and the goal
// arrow. Builders make plain object trees; Vehicle.cpp wires the behaviour onto them.
#pragma once

#include "engine/core/Core.h"

namespace game::content {

// The car look (the magnet's `player` object): chassis, cabin, windows, lamps and four wheels
// ("WheelFL", "WheelFR", "WheelBL", "WheelBR", spinning about local x) under a "Body" that bobs.
// Origin on the ground, front along +z, about 1.6 wide, 2.3 long, roof top at kCarRoofTop.
inline constexpr float kCarRoofTop = 1.25f;
engine::GameObject& BuildCarModel(engine::Scene& scene, engine::Transform* parent);

// A horseshoe magnet head with an outline, open end up; origin at the bottom of the U, about 1.6
// wide and 1.65 tall at scale 1 (the magnet shows it at 0.6 .. 1.2).
engine::GameObject& BuildMagnetHead(engine::Scene& scene, engine::Transform* parent, const std::string& name);

// The crane truck (the magnet's `vehicle` object) with an outline. `groundOffset` places its origin on
// the ground below `parent`. The arm's tip object ("ArmTip") is returned through `armTip`; its
// hanging magnet plate sits 0.75 below it.
engine::GameObject& BuildCraneTruck(engine::Scene& scene, engine::Transform* parent, glm::vec3 groundOffset,
                                    engine::GameObject*& armTip);

// Lightning: thin glowing bolts that flicker round a ring of `radius` in the object's xy plane, with
// looping sparks. Scaling the object scales both.
engine::GameObject& BuildLightning(engine::Scene& scene, engine::Transform* parent, const std::string& name,
                                   float radius, int bolts);

// A small spark emitter for one magnet head (one of the magnet's lightningParticles).
engine::GameObject& BuildSparks(engine::Scene& scene, engine::Transform* parent, const std::string& name);

// The goal arrow: an orange 3D arrow about 3 long pointing along +z, with a dark outline.
engine::GameObject& BuildGoalArrow(engine::Scene& scene, engine::Transform* parent);

// The tutorial's arrow over a lying part (a Collectables' `arrow`): a small orange arrow pointing
// down, bobbing `height` above the part's origin. Built inactive; the first tutorial hint shows it.
engine::GameObject& BuildPartArrow(engine::Scene& scene, engine::Transform* parent, float height = 1.6f);

// Moves its object up and down around where it started: `amplitude` world units, `period` seconds.
class Bob : public engine::Component {
public:
    float amplitude = 0.25f;
    float period = 0.8f;
    void Start() override;
    void Update() override;

private:
    glm::vec3 rest_{0.0f};
    float t_ = 0.0f;
};

// Bolts that flicker: every `interval` game seconds each child bolt takes a new angle and length.
// Fixed work per frame, nothing allocated.
class LightningFlicker : public engine::Component {
public:
    float interval = 0.07f;  // seconds between two shapes
    float radius = 0.8f;     // ring radius the bolts stand on, local units
    void Update() override;

private:
    float wait_ = 0.0f;
};

}  // namespace game::content
