// The agent rules both navigation back ends share (the desktop's Detour in NavWorld.cpp, the web's
// WebAssembly Detour in web/NavWorldWeb.cpp): arrival and braking distances, value sanitising and the
// wording of warnings. Internal to engine/nav.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"

namespace engine::navrules {

// Arrival: the agent aims this far inside the stopping distance and counts as arrived within
// kArriveEpsilon of that aim, so remainingDistance <= stoppingDistance holds on arrival.
inline constexpr float kAimInset = 0.01f;
inline constexpr float kArriveEpsilon = 0.005f;
// Share of the agent's acceleration its braking curve uses.
inline constexpr float kBrakeShare = 0.75f;
// Below this speed (m/s) the transform keeps its heading.
inline constexpr float kMinTurnSpeed = 0.1f;
// A transform farther than this (m) from where the crowd last put it was moved by other code.
inline constexpr float kOutsideMoveEpsilon = 1.0e-3f;

inline glm::vec3 V(const float* p) { return {p[0], p[1], p[2]}; }
inline bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline float Sane(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }

inline std::string Describe(const glm::vec3& p) {
    char buf[96];
    std::snprintf(buf, sizeof(buf), "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
    return buf;
}
inline std::string Name(const NavMeshAgent& a) { return "NavMeshAgent '" + a.gameObject().name + "'"; }

// Distance the agent needs to brake from top speed to standing, plus margin, in metres.
inline float BrakeStart(const NavMeshAgent& a) {
    const float v = Sane(a.speed, 0.0f, 1.0e3f);
    const float acc = Sane(a.acceleration, 0.01f, 1.0e4f);
    return Sane(a.stoppingDistance, 0.0f, 1.0e6f) + v * v / (2.0f * acc * kBrakeShare) +
           2.0f * Sane(a.radius, 0.05f, 50.0f);
}

inline float AimDistance(const NavMeshAgent& a) {
    const float stop = Sane(a.stoppingDistance, 0.0f, 1.0e6f);
    return stop - std::min(stop, kAimInset);
}

}  // namespace engine::navrules
