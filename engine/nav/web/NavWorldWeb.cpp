// NavWorld on the web: the same agent logic as the desktop's NavWorld.cpp (phases, braking, arrival,
// warnings), with Detour's mesh, query and crowd living in the npm library's WebAssembly build and
// reached through the JavaScript bridge (engine/nav/web/nav-bridge.js). Agent state is read back
// through one small record per call (AgentView).
#include "engine/nav/NavWorld.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavAgentRules.h"
#include "engine/nav/NavMeshAgent.h"


// The bridge (see MagbotsNav in nav-bridge.js for each layout).
EM_JS(int, magbots_nav_create, (const unsigned char* data, int size, int maxAgents, float maxRadius, int nodes, const float* avoid),
      { return Module.magbotsNav.createWorld(data, size, maxAgents, maxRadius, nodes, avoid); });
EM_JS(void, magbots_nav_destroy, (int world), { Module.magbotsNav.destroyWorld(world); });
EM_JS(unsigned int, magbots_nav_nearest, (int world, const float* pos, const float* ext, float* out),
      { return Module.magbotsNav.nearest(world, pos, ext, out); });
EM_JS(int, magbots_nav_find_path, (int world, unsigned int a, unsigned int b, const float* pa, const float* pb, int max, unsigned int* last),
      { return Module.magbotsNav.findPath(world, a, b, pa, pb, max, last); });
EM_JS(int, magbots_nav_add_agent, (int world, const float* pos, const float* params),
      { return Module.magbotsNav.addAgent(world, pos, params); });
EM_JS(void, magbots_nav_remove_agent, (int world, int idx), { Module.magbotsNav.removeAgent(world, idx); });
EM_JS(void, magbots_nav_update_params, (int world, int idx, const float* params),
      { Module.magbotsNav.updateParams(world, idx, params); });
EM_JS(int, magbots_nav_request_target, (int world, int idx, unsigned int ref, const float* pos),
      { return Module.magbotsNav.requestTarget(world, idx, ref, pos); });
EM_JS(void, magbots_nav_request_velocity, (int world, int idx, const float* vel),
      { Module.magbotsNav.requestVelocity(world, idx, vel); });
EM_JS(void, magbots_nav_update, (int world, float dt), { Module.magbotsNav.update(world, dt); });
EM_JS(void, magbots_nav_read_agent, (int world, int idx, float* out), { Module.magbotsNav.readAgent(world, idx, out); });
EM_JS(void, magbots_nav_set_velocity, (int world, int idx, const float* vel, int zeroDesired),
      { Module.magbotsNav.setVelocity(world, idx, vel, zeroDesired); });
EM_JS(int, magbots_nav_move_agent, (int world, int idx, const float* target, const float* ext),
      { return Module.magbotsNav.moveAgent(world, idx, target, ext); });

namespace engine {

namespace {

// Detour's constants (DetourCrowd.h, DetourNavMeshQuery.h), the same in the library's build.
constexpr int DT_CROWD_ANTICIPATE_TURNS = 1, DT_CROWD_OBSTACLE_AVOIDANCE = 2, DT_CROWD_SEPARATION = 4,
              DT_CROWD_OPTIMIZE_VIS = 8, DT_CROWD_OPTIMIZE_TOPO = 16;
constexpr int DT_CROWDAGENT_STATE_WALKING = 1;
constexpr int DT_CROWDAGENT_TARGET_FAILED = 1, DT_CROWDAGENT_TARGET_VALID = 2, DT_CROWDAGENT_TARGET_REQUESTING = 3,
              DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE = 4, DT_CROWDAGENT_TARGET_WAITING_FOR_PATH = 5;
constexpr int DT_STRAIGHTPATH_END = 2;
constexpr int kMaxCorners = 4;  // DT_CROWDAGENT_MAX_CORNERS
using dtPolyRef = unsigned int;

// Detour's dtCrowdAgentParams, as the bridge passes it.
struct dtCrowdAgentParams {
    float radius, height, maxAcceleration, maxSpeed, collisionQueryRange, pathOptimizationRange, separationWeight;
    int updateFlags;
    unsigned char obstacleAvoidanceType, queryFilterType;
};
constexpr int kQueryNodes = 2048;
using namespace navrules;

dtCrowdAgentParams MakeParams(const NavMeshAgent& a, bool finalApproach) {
    dtCrowdAgentParams p{};
    p.radius = Sane(a.radius, 0.05f, 50.0f);
    p.height = Sane(a.height, 0.1f, 100.0f);
    p.maxAcceleration = Sane(a.acceleration, 0.0f, 1.0e4f);
    // A stopped agent keeps its path and corners but wants no speed: the crowd decelerates it.
    p.maxSpeed = a.isStopped ? 0.0f : Sane(a.speed, 0.0f, 1.0e3f);
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = Sane(a.separationWeight, 0.0f, 20.0f);
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
    // On the last stretch the agent steers straight onto its spot: avoidance samples velocities
    // coarsely and would make it overshoot or hover (other agents are still pushed apart).
    if (a.obstacleAvoidance != ObstacleAvoidance::None && !finalApproach) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType =
        static_cast<unsigned char>(std::clamp(static_cast<int>(a.obstacleAvoidance) - 1, 0, 3));
    p.queryFilterType = 0;
    return p;
}

bool PathStatePending(int state) {
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

struct ParamBlock {
    float v[10];
};
ParamBlock Pack(const dtCrowdAgentParams& p) {
    return {{p.radius, p.height, p.maxAcceleration, p.maxSpeed, p.collisionQueryRange, p.pathOptimizationRange,
             p.separationWeight, static_cast<float>(p.updateFlags), static_cast<float>(p.obstacleAvoidanceType),
             static_cast<float>(p.queryFilterType)}};
}

// One crowd agent's state, read from the library (the fields of dtCrowdAgent the logic uses).
struct AgentView {
    bool active = false;
    int state = 0;
    int targetState = 0;
    int ncorners = 0;
    glm::vec3 npos{0.0f}, vel{0.0f}, target{0.0f};
    glm::vec3 corners[kMaxCorners];
    int cornerFlags[kMaxCorners] = {};
};
AgentView Read(int world, int idx) {
    float raw[29] = {};
    magbots_nav_read_agent(world, idx, raw);
    AgentView a;
    a.active = raw[0] != 0.0f;
    a.state = static_cast<int>(raw[1]);
    a.targetState = static_cast<int>(raw[2]);
    a.ncorners = std::clamp(static_cast<int>(raw[3]), 0, kMaxCorners);
    a.npos = V(raw + 4);
    a.vel = V(raw + 7);
    a.target = V(raw + 10);
    for (int i = 0; i < a.ncorners; ++i) {
        a.corners[i] = V(raw + 13 + i * 3);
        a.cornerFlags[i] = static_cast<int>(raw[25 + i]);
    }
    return a;
}

}  // namespace

NavWorld::NavWorld(Scene& scene) : scene_(&scene) { agents_.reserve(kMaxAgents); }

NavWorld::~NavWorld() {
    DestroyMesh();
    for (NavMeshAgent* a : agents_) a->world_ = nullptr;
    agents_.clear();
}

// ---- mesh ----------------------------------------------------------------------------------------

void NavWorld::DestroyMesh() {
    for (NavMeshAgent* a : agents_) {
        a->crowdIndex_ = -1;
        // The destination is resolved again on the next mesh.
        if (a->hasDestination_) a->destinationPending_ = true;
    }
    if (crowd_) magbots_nav_destroy(crowd_);
    crowd_ = 0;
    polygonCount_ = 0;
}

void NavWorld::ClearMesh() {
    DestroyMesh();
    meshFailed_ = false;
}

bool NavWorld::SetMesh(const NavMeshBakeResult& bake) {
    DestroyMesh();
    meshFailed_ = true;  // until the mesh below is in place
    if (!bake.ok || bake.data.empty()) return false;
    // Avoidance qualities Low, Medium, Good, High (ObstacleAvoidance minus one): velBias, divisions,
    // rings, depth.
    const float avoid[16] = {0.5f, 5, 2, 1, 0.5f, 5, 2, 2, 0.5f, 7, 2, 3, 0.5f, 7, 3, 3};
    const int world = magbots_nav_create(bake.data.data(), static_cast<int>(bake.data.size()), kMaxAgents, 1.0f,
                                         kQueryNodes, avoid);
    if (world == -1) {
        Log::Warning("NavWorld: the navigation mesh data was rejected by Detour; agents stay put");
        return false;
    }
    if (world <= 0) {
        Log::Warning("NavWorld: could not set up the navigation queries; agents stay put");
        return false;
    }
    meshFailed_ = false;
    crowd_ = world;
    polygonCount_ = bake.polygonCount;
    heightOffset_ = bake.cellHeight;
    for (std::size_t i = 0; i < agents_.size(); ++i) AddToCrowd(*agents_[i], agents_[i]->transform().position());
    return true;
}

bool NavWorld::SamplePosition(const glm::vec3& source, float maxDistance, glm::vec3& hit) const {
    if (!crowd_ || !Finite(source) || !(maxDistance > 0.0f)) return false;
    const float r = std::min(maxDistance, 1.0e4f);
    const glm::vec3 ext(r);
    glm::vec3 nearest;
    if (!Nearest(ToNav(source), ext, nearest)) return false;
    const glm::vec3 p = ToWorld(nearest);
    if (glm::distance(p, source) > maxDistance) return false;
    hit = p;
    return true;
}

bool NavWorld::HasPath(const glm::vec3& from, const glm::vec3& to) const {
    if (!crowd_ || !Finite(from) || !Finite(to)) return false;
    glm::vec3 a, b;
    const dtPolyRef startRef = Nearest(ToNav(from), placementExtents, a);
    const dtPolyRef endRef = Nearest(ToNav(to), placementExtents, b);
    if (!startRef || !endRef) return false;
    if (startRef == endRef) return true;
    dtPolyRef last = 0;
    const int count = magbots_nav_find_path(crowd_, startRef, endRef, glm::value_ptr(a), glm::value_ptr(b), 2048, &last);
    return count > 0 && last == endRef;
}

unsigned int NavWorld::Nearest(const glm::vec3& nav, const glm::vec3& extents, glm::vec3& nearest) const {
    if (!crowd_ || !Finite(nav)) return 0;
    float p[3];
    const dtPolyRef ref = magbots_nav_nearest(crowd_, glm::value_ptr(nav), glm::value_ptr(extents), p);
    if (ref) nearest = V(p);
    return ref;
}

std::size_t NavWorld::crowdAgentCount() const {
    return static_cast<std::size_t>(
        std::count_if(agents_.begin(), agents_.end(), [](const NavMeshAgent* a) { return a->crowdIndex_ >= 0; }));
}

// ---- agents --------------------------------------------------------------------------------------

void NavWorld::Register(NavMeshAgent& agent) {
    if (std::find(agents_.begin(), agents_.end(), &agent) != agents_.end()) return;
    agents_.push_back(&agent);
    agent.world_ = this;
    if (crowd_) AddToCrowd(agent, agent.transform().position());
}

void NavWorld::Unregister(NavMeshAgent& agent) {
    RemoveFromCrowd(agent);
    agents_.erase(std::remove(agents_.begin(), agents_.end(), &agent), agents_.end());
    agent.world_ = nullptr;
}

void NavWorld::RemoveFromCrowd(NavMeshAgent& agent) {
    if (crowd_ && agent.crowdIndex_ >= 0 && agent.crowdIndex_ < kMaxAgents) magbots_nav_remove_agent(crowd_, agent.crowdIndex_);
    agent.crowdIndex_ = -1;
}

bool NavWorld::AddToCrowd(NavMeshAgent& agent, const glm::vec3& worldPosition) {
    RemoveFromCrowd(agent);
    if (!crowd_) return false;
    glm::vec3 nearest;
    if (!Nearest(ToNav(worldPosition - glm::vec3(0.0f, agent.baseOffset, 0.0f)), placementExtents, nearest)) {
        if (!agent.warnedOffMesh_)
            Log::Warning(Name(agent) + ": not near the navigation mesh at " + Describe(worldPosition) +
                         "; it stays put");
        agent.warnedOffMesh_ = true;
        return false;
    }
    const dtCrowdAgentParams params = MakeParams(agent, false);
    const ParamBlock block = Pack(params);
    const int idx = magbots_nav_add_agent(crowd_, glm::value_ptr(nearest), block.v);
    if (idx < 0) {
        Log::Warning(Name(agent) + ": the crowd is full (" + std::to_string(kMaxAgents) + " agents); it stays put");
        return false;
    }
    agent.crowdIndex_ = idx;
    agent.warnedOffMesh_ = false;
    Hold(agent);
    WriteTransform(agent, false, 0.0f);
    if (agent.hasDestination_) {
        if (!SetDestination(agent, agent.destination_, true)) DropPath(agent);
    } else {
        agent.phase_ = NavMeshAgent::Phase::Idle;
    }
    return true;
}

void NavWorld::Hold(NavMeshAgent& agent) {
    // A zero velocity request, not a reset: Detour keeps the old desired velocity of a reset agent.
    static const float kZero[3] = {0.0f, 0.0f, 0.0f};
    if (crowd_ && agent.crowdIndex_ >= 0) magbots_nav_request_velocity(crowd_, agent.crowdIndex_, kZero);
}

void NavWorld::Move(NavMeshAgent& agent, const glm::vec3& offset) {
    if (!crowd_ || agent.crowdIndex_ < 0) {
        if (!agent.warnedOffMesh_) Log::Warning(Name(agent) + ": Move on an agent that is not on the navigation mesh");
        agent.warnedOffMesh_ = true;
        return;
    }
    if (!Finite(offset) || glm::dot(offset, offset) == 0.0f) return;
    const AgentView ag = Read(crowd_, agent.crowdIndex_);
    if (!ag.active || ag.state != DT_CROWDAGENT_STATE_WALKING) return;
    const glm::vec3 target = ag.npos + offset;
    magbots_nav_move_agent(crowd_, agent.crowdIndex_, glm::value_ptr(target), glm::value_ptr(placementExtents));
    WriteTransform(agent, false, 0.0f);
}

glm::vec3 NavWorld::Velocity(const NavMeshAgent& agent) const {
    if (!crowd_ || agent.crowdIndex_ < 0) return glm::vec3(0.0f);
    return Read(crowd_, agent.crowdIndex_).vel;
}

void NavWorld::SetVelocity(NavMeshAgent& agent, const glm::vec3& velocity) {
    if (!crowd_ || agent.crowdIndex_ < 0 || !Finite(velocity)) return;
    magbots_nav_set_velocity(crowd_, agent.crowdIndex_, glm::value_ptr(velocity),
                             glm::dot(velocity, velocity) == 0.0f ? 1 : 0);
}

bool NavWorld::PathPending(const NavMeshAgent& agent) const {
    if (!agent.hasDestination_ || agent.phase_ != NavMeshAgent::Phase::Pathing) return false;
    if (agent.destinationPending_ || agent.needRequest_ || !crowd_ || agent.crowdIndex_ < 0) return true;
    return PathStatePending(Read(crowd_, agent.crowdIndex_).targetState);
}

float NavWorld::RemainingDistance(const NavMeshAgent& agent) const {
    using Phase = NavMeshAgent::Phase;
    if (!agent.hasDestination_) return 0.0f;
    if (!crowd_ || agent.crowdIndex_ < 0) return glm::distance(agent.transform().position(), agent.destination_);
    const AgentView view = Read(crowd_, agent.crowdIndex_);
    const AgentView* ag = &view;
    const glm::vec3 pos = ag->npos;
    switch (agent.phase_) {
        case Phase::Idle:
        case Phase::Failed: return 0.0f;
        case Phase::Braking:
        case Phase::Arrived: return glm::distance(pos, agent.pathEnd_);
        case Phase::Pathing: break;
    }
    if (PathPending(agent) || ag->targetState != DT_CROWDAGENT_TARGET_VALID)
        return glm::distance(pos, agent.navDestination_);
    // The corridor's end: the target (the library gives no access to the corridor's own end).
    if (ag->ncorners == 0) return glm::distance(pos, ag->target);
    float sum = 0.0f;
    glm::vec3 from = pos;
    for (int i = 0; i < ag->ncorners; ++i) {
        const glm::vec3 c = ag->corners[i];
        sum += glm::distance(from, c);
        from = c;
    }
    // The corners stop after a few turns; the rest is taken as a straight line.
    if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))
        sum += glm::distance(from, ag->target);
    return sum;
}

// ---- frame ---------------------------------------------------------------------------------------

void NavWorld::LateFrame() { Step(scene_->engine().time().deltaTime()); }

void NavWorld::SceneUnloading() { DestroyMesh(); }

void NavWorld::Step(float dt) {
    if (!crowd_ || !std::isfinite(dt) || dt <= 0.0f) return;
    for (std::size_t i = 0; i < agents_.size(); ++i) PreStep(*agents_[i], dt);
    magbots_nav_update(crowd_, dt);
    for (std::size_t i = 0; i < agents_.size(); ++i) PostStep(*agents_[i], dt);
}

void NavWorld::PushParams(NavMeshAgent& agent) {
    const dtCrowdAgentParams params = MakeParams(agent, agent.phase_ == NavMeshAgent::Phase::Braking &&
                                                            agent.finalApproach_);
    const ParamBlock block = Pack(params);
    magbots_nav_update_params(crowd_, agent.crowdIndex_, block.v);
}

void NavWorld::PreStep(NavMeshAgent& agent, float dt) {
    using Phase = NavMeshAgent::Phase;
    if (agent.crowdIndex_ < 0) return;
    if (agent.updatePosition) {
        const glm::vec3 p = agent.transform().position();
        if (glm::distance(p, agent.lastWritten_) > kOutsideMoveEpsilon && !Warp(agent, p))
            agent.lastWritten_ = p;  // refused: warn once, the crowd puts it back below
        if (agent.crowdIndex_ < 0) return;
    }
    PushParams(agent);
    const AgentView view = Read(crowd_, agent.crowdIndex_);
    const AgentView* ag = &view;
    if (ag->state != DT_CROWDAGENT_STATE_WALKING) return;
    const glm::vec3 pos = ag->npos;

    switch (agent.phase_) {
        case Phase::Idle:
        case Phase::Failed: Hold(agent); return;
        case Phase::Arrived:
            // Pushed off its spot by other agents: walk back.
            if (!agent.isStopped && glm::distance(pos, agent.pathEnd_) >
                                        agent.stoppingDistance + std::max(0.25f, agent.radius)) {
                agent.phase_ = Phase::Pathing;
                agent.needRequest_ = true;
                break;
            }
            Hold(agent);
            return;
        case Phase::Pathing:
        case Phase::Braking: break;
    }

    if (agent.phase_ == Phase::Pathing) {
        if (agent.needRequest_) {
            magbots_nav_request_target(crowd_, agent.crowdIndex_, agent.destinationRef_,
                                       glm::value_ptr(agent.navDestination_));
            agent.needRequest_ = false;
            return;
        }
        if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
            // Callers may set the same destination every frame: say it once until a path works again.
            if (!agent.warnedNoPath_)
                Log::Warning(Name(agent) + ": no path to " + Describe(agent.destination_) + "; it stays put");
            agent.warnedNoPath_ = true;
            agent.phase_ = Phase::Failed;
            Hold(agent);
            return;
        }
            // The rest of the way is one straight, free segment: brake onto the end ourselves, so the agent
        // stops at the stopping distance instead of creeping toward the point.
        if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->ncorners == 1 &&
            (ag->cornerFlags[0] & DT_STRAIGHTPATH_END) && !agent.isStopped) {
            const glm::vec3 end = ag->target;
            if (glm::distance(pos, end) <= BrakeStart(agent)) {
                agent.pathEnd_ = end;
                agent.phase_ = Phase::Braking;
            }
        }
        if (agent.phase_ == Phase::Pathing) return;
    }

    // Braking.
    const glm::vec3 toEnd = agent.pathEnd_ - pos;
    const float d = glm::length(toEnd);
    const float s = d - AimDistance(agent);
    agent.finalApproach_ = s < 2.0f * Sane(agent.radius, 0.05f, 50.0f);
    agent.brakeFrom_ = pos;
    if (s <= kArriveEpsilon) {
        agent.phase_ = Phase::Arrived;
        Hold(agent);
        return;
    }
    if (d > BrakeStart(agent) + 1.0f) {  // pushed well away: plan again
        agent.phase_ = Phase::Pathing;
        agent.needRequest_ = true;
        return;
    }
    glm::vec3 dir(toEnd.x, 0.0f, toEnd.z);
    const float flat = glm::length(dir);
    if (flat < 1.0e-5f || agent.isStopped) {
        Hold(agent);
        return;
    }
    dir /= flat;
    // Brake along v = sqrt(2 a s) with a short of the agent's acceleration: the crowd limits each
    // step's change of velocity to the full acceleration, so it can keep up with the curve.
    const float acc = Sane(agent.acceleration, 0.01f, 1.0e4f) * kBrakeShare;
    const float v = std::min({Sane(agent.speed, 0.0f, 1.0e3f), std::sqrt(2.0f * acc * s), s / dt});
    const glm::vec3 vel = dir * v;
    magbots_nav_request_velocity(crowd_, agent.crowdIndex_, glm::value_ptr(vel));
}

void NavWorld::PostStep(NavMeshAgent& agent, float dt) {
    using Phase = NavMeshAgent::Phase;
    if (agent.crowdIndex_ < 0) return;
    const AgentView view = Read(crowd_, agent.crowdIndex_);
    const AgentView* ag = &view;
    if (!ag->active) return;
    bool arrived = false;
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) agent.warnedNoPath_ = false;
    if (agent.phase_ == Phase::Pathing && !PathPending(agent) && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
        ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
        agent.pathEnd_ = ag->target;
        arrived = RemainingDistance(agent) <= AimDistance(agent) + kArriveEpsilon;
    } else if (agent.phase_ == Phase::Braking) {
        // Arrived when within the aim, or when this step's move passed by it.
        const glm::vec3 a = agent.brakeFrom_, b = ag->npos, e = agent.pathEnd_;
        const glm::vec3 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 0.0f ? std::clamp(glm::dot(e - a, ab) / len2, 0.0f, 1.0f) : 1.0f;
        arrived = glm::distance(a + ab * t, e) - AimDistance(agent) <= kArriveEpsilon;
    }
    if (arrived) {
        agent.phase_ = Phase::Arrived;
        if (AimDistance(agent) == 0.0f && ag->state == DT_CROWDAGENT_STATE_WALKING) {
            // No stopping distance: settle exactly on the point (it is within a few millimetres), so
            // remainingDistance reads 0 as callers expect.
            magbots_nav_move_agent(crowd_, agent.crowdIndex_, glm::value_ptr(agent.pathEnd_),
                                   glm::value_ptr(placementExtents));
            static const float kZero[3] = {0.0f, 0.0f, 0.0f};
            magbots_nav_set_velocity(crowd_, agent.crowdIndex_, kZero, 0);
            agent.pathEnd_ = Read(crowd_, agent.crowdIndex_).npos;
        }
    }
    WriteTransform(agent, true, dt);
}

void NavWorld::WriteTransform(NavMeshAgent& agent, bool rotate, float dt) {
    using Phase = NavMeshAgent::Phase;
    const AgentView view = Read(crowd_, agent.crowdIndex_);
    const AgentView* ag = &view;
    Transform& t = agent.transform();
    if (agent.updatePosition) {
        t.SetPosition(ToWorld(ag->npos) + glm::vec3(0.0f, agent.baseOffset, 0.0f));
        agent.lastWritten_ = t.position();
    }
    if (!rotate || !agent.updateRotation || agent.isStopped || dt <= 0.0f ||
        (agent.phase_ != Phase::Pathing && agent.phase_ != Phase::Braking))
        return;
    const float vx = ag->vel.x, vz = ag->vel.z;
    if (vx * vx + vz * vz < kMinTurnSpeed * kMinTurnSpeed) return;
    // Yaw about +y; a positive angle turns forward (+z) toward +x.
    const float target = std::atan2(vx, vz);
    const glm::vec3 f = t.forward();
    const float current = std::atan2(f.x, f.z);
    float delta = std::remainder(target - current, 2.0f * glm::pi<float>());
    const float maxStep = glm::radians(Sane(agent.angularSpeed, 0.0f, 1.0e5f)) * dt;
    delta = std::clamp(delta, -maxStep, maxStep);
    t.SetRotation(glm::angleAxis(current + delta, glm::vec3(0.0f, 1.0f, 0.0f)));
}

}  // namespace engine
