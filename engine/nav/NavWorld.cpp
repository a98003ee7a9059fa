#include "engine/nav/NavWorld.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <bit>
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

namespace engine {

// Nearest returns references as unsigned int and destinationRef_ stores one, so a Detour build
// with 64-bit references would lose bits.
static_assert(sizeof(dtPolyRef) == sizeof(unsigned int), "NavMeshAgent stores 32-bit polygon references");

namespace {

constexpr unsigned short kWalkFlag = 0x01;  // the flag every baked polygon carries
constexpr int kQueryNodes = 2048;
using namespace navrules;

dtCrowdAgentParams MakeParams(const NavMeshAgent& a, bool finalApproach) {
    dtCrowdAgentParams p;
    std::memset(&p, 0, sizeof(p));
    p.radius = Sane(a.radius, 0.05f, 50.0f);
    p.height = Sane(a.height, 0.1f, 100.0f);
    p.maxAcceleration = Sane(a.acceleration, 0.0f, 1.0e4f);
    // A stopped agent keeps its path and corners but wants no speed: the crowd decelerates it.
    p.maxSpeed = a.isStopped ? 0.0f : Sane(a.speed, 0.0f, 1.0e3f);
    // Ranges grow with the agent: a radius of 0.5 looks for neighbours within 6 m and optimises
    // its path within 15 m.
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = Sane(a.separationWeight, 0.0f, 20.0f);
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
    // On the last stretch the agent steers straight onto its spot: avoidance samples velocities
    // coarsely and would make it overshoot or hover (other agents are still pushed apart).
    if (a.obstacleAvoidance != ObstacleAvoidance::None && !finalApproach) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    // Low to High map to the slots 0 to 3 that SetMesh fills, so Good is 2. None would be -1 and
    // is clamped to 0, which has no effect because its avoidance flag is off.
    p.obstacleAvoidanceType =
        static_cast<unsigned char>(std::clamp(static_cast<int>(a.obstacleAvoidance) - 1, 0, 3));
    p.queryFilterType = 0;
    return p;
}

bool PathStatePending(unsigned char state) {
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

}  // namespace

// Detour allocates these objects itself, so they must go back through its own free functions and
// not through delete.
void NavWorld::DetourFree::operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
void NavWorld::DetourFree::operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
void NavWorld::DetourFree::operator()(dtCrowd* p) const { dtFreeCrowd(p); }

NavWorld::NavWorld(Scene& scene) : scene_(&scene) { agents_.reserve(kMaxAgents); }

NavWorld::~NavWorld() {
    // Needs the agent list, so it runs before the list is cleared. Agents that outlive the world
    // are then left with a null pointer rather than a dangling one.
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
    crowd_.reset();
    TouchCrowd();
    query_.reset();
    navMesh_.reset();
    polygonCount_ = 0;
}

void NavWorld::ClearMesh() {
    DestroyMesh();
    // Back to "no mesh yet": SetDestination keeps points for a later mesh, whereas after a failed
    // bake it refuses them.
    meshFailed_ = false;
}

bool NavWorld::SetMesh(const NavMeshBakeResult& bake) {
    DestroyMesh();
    meshFailed_ = true;  // until the mesh below is in place
    if (!bake.ok || bake.data.empty()) return false;
    const int size = static_cast<int>(bake.data.size());
    auto* data = static_cast<unsigned char*>(dtAlloc(bake.data.size(), DT_ALLOC_PERM));
    if (!data) return false;
    std::memcpy(data, bake.data.data(), bake.data.size());

    std::unique_ptr<dtNavMesh, DetourFree> mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
        // A failed init never took ownership of the tile.
        dtFree(data);
        Log::Warning("NavWorld: the navigation mesh data was rejected by Detour; agents stay put");
        return false;
    }
    std::unique_ptr<dtNavMeshQuery, DetourFree> query(dtAllocNavMeshQuery());
    std::unique_ptr<dtCrowd, DetourFree> crowd(dtAllocCrowd());
    if (!query || dtStatusFailed(query->init(mesh.get(), kQueryNodes)) || !crowd ||
        !crowd->init(kMaxAgents, 1.0f, mesh.get())) {
        Log::Warning("NavWorld: could not set up the navigation queries; agents stay put");
        return false;
    }

    // Avoidance qualities Low, Medium, Good, High (ObstacleAvoidance minus one).
    dtObstacleAvoidanceParams avoid;
    std::memcpy(&avoid, crowd->getObstacleAvoidanceParams(0), sizeof(avoid));
    const unsigned char kDivs[4] = {5, 5, 7, 7}, kRings[4] = {2, 2, 2, 3}, kDepth[4] = {1, 2, 3, 3};
    for (int i = 0; i < 4; ++i) {
        avoid.velBias = 0.5f;
        avoid.adaptiveDivs = kDivs[i];
        avoid.adaptiveRings = kRings[i];
        avoid.adaptiveDepth = kDepth[i];
        crowd->setObstacleAvoidanceParams(i, &avoid);
    }
    dtQueryFilter* filter = crowd->getEditableFilter(0);
    filter->setIncludeFlags(kWalkFlag);
    filter->setExcludeFlags(0);

    meshFailed_ = false;
    navMesh_ = std::move(mesh);
    query_ = std::move(query);
    crowd_ = std::move(crowd);
    TouchCrowd();
    polygonCount_ = bake.polygonCount;
    heightOffset_ = bake.cellHeight;
    for (std::size_t i = 0; i < agents_.size(); ++i) AddToCrowd(*agents_[i], agents_[i]->transform().position());
    return true;
}

bool NavWorld::SamplePosition(const glm::vec3& source, float maxDistance, glm::vec3& hit) const {
    // Written as a negated comparison so that a NaN distance is refused as well.
    if (!query_ || !Finite(source) || !(maxDistance > 0.0f)) return false;
    const float r = std::min(maxDistance, 1.0e4f);
    const glm::vec3 ext(r);
    glm::vec3 nearest;
    if (!Nearest(ToNav(source), ext, nearest)) return false;
    const glm::vec3 p = ToWorld(nearest);
    // The search covers a box, whose corners lie farther away than maxDistance. With a limit of 1,
    // a hit offset by 0.9 in both x and z is 1.27 away and is refused. `hit` is written only on
    // success.
    if (glm::distance(p, source) > maxDistance) return false;
    hit = p;
    return true;
}

bool NavWorld::HasPath(const glm::vec3& from, const glm::vec3& to) const {
    if (!query_ || !crowd_ || !Finite(from) || !Finite(to)) return false;
    glm::vec3 a, b;
    const dtPolyRef startRef = Nearest(ToNav(from), placementExtents, a);
    const dtPolyRef endRef = Nearest(ToNav(to), placementExtents, b);
    if (!startRef || !endRef) return false;
    if (startRef == endRef) return true;
    std::vector<dtPolyRef> path(2048);
    int count = 0;
    const dtStatus status = query_->findPath(startRef, endRef, glm::value_ptr(a), glm::value_ptr(b),
                                             crowd_->getFilter(0), path.data(), &count, static_cast<int>(path.size()));
    // Detour also reports success for a partial path that ends at the closest polygon it reached,
    // so the last polygon has to be the wanted one.
    return dtStatusSucceed(status) && count > 0 && path[static_cast<std::size_t>(count) - 1] == endRef;
}

unsigned int NavWorld::Nearest(const glm::vec3& nav, const glm::vec3& extents, glm::vec3& nearest) const {
    // Returns 0 and leaves `nearest` untouched when nothing is found. crowd_ is used unchecked
    // below because it is set and cleared together with query_.
    if (!query_ || !Finite(nav)) return 0;
    dtPolyRef ref = 0;
    float p[3];
    query_->findNearestPoly(glm::value_ptr(nav), glm::value_ptr(extents), crowd_->getFilter(0), &ref, p);
    if (ref) nearest = V(p);
    return ref;
}

std::size_t NavWorld::crowdAgentCount() const {
    return static_cast<std::size_t>(
        std::count_if(agents_.begin(), agents_.end(), [](const NavMeshAgent* a) { return a->crowdIndex_ >= 0; }));
}

// ---- agents --------------------------------------------------------------------------------------

void NavWorld::Register(NavMeshAgent& agent) {
    // Registering twice is harmless; a second entry would step the agent twice per frame.
    if (std::find(agents_.begin(), agents_.end(), &agent) != agents_.end()) return;
    agents_.push_back(&agent);
    agent.world_ = this;
    // Without a crowd the agent just waits in the list until SetMesh adds it.
    if (crowd_) AddToCrowd(agent, agent.transform().position());
}

void NavWorld::Unregister(NavMeshAgent& agent) {
    RemoveFromCrowd(agent);
    agents_.erase(std::remove(agents_.begin(), agents_.end(), &agent), agents_.end());
    agent.world_ = nullptr;
}

void NavWorld::RemoveFromCrowd(NavMeshAgent& agent) {
    TouchCrowd();
    if (crowd_ && agent.crowdIndex_ >= 0 && agent.crowdIndex_ < kMaxAgents) crowd_->removeAgent(agent.crowdIndex_);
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
    TouchCrowd();
    const int idx = crowd_->addAgent(glm::value_ptr(nearest), &params);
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
    // This also replaces the crowd's path target, so walking on afterwards takes a new
    // requestMoveTarget.
    if (crowd_ && agent.crowdIndex_ >= 0) crowd_->requestMoveVelocity(agent.crowdIndex_, kZero);
}

void NavWorld::Move(NavMeshAgent& agent, const glm::vec3& offset) {
    if (!crowd_ || agent.crowdIndex_ < 0) {
        if (!agent.warnedOffMesh_) Log::Warning(Name(agent) + ": Move on an agent that is not on the navigation mesh");
        agent.warnedOffMesh_ = true;
        return;
    }
    if (!Finite(offset) || glm::dot(offset, offset) == 0.0f) return;
    dtCrowdAgent* ag = crowd_->getEditableAgent(agent.crowdIndex_);
    if (!ag || !ag->active || ag->state != DT_CROWDAGENT_STATE_WALKING || ag->corridor.getPathCount() == 0) return;
    const glm::vec3 target = V(ag->npos) + offset;
    TouchCrowd();
    if (ag->corridor.movePosition(glm::value_ptr(target), query_.get(), crowd_->getFilter(0)))
        dtVcopy(ag->npos, ag->corridor.getPos());
    WriteTransform(agent, false, 0.0f);
}

glm::vec3 NavWorld::Velocity(const NavMeshAgent& agent) const {
    if (!crowd_ || agent.crowdIndex_ < 0) return glm::vec3(0.0f);
    return V(crowd_->getAgent(agent.crowdIndex_)->vel);
}

void NavWorld::SetVelocity(NavMeshAgent& agent, const glm::vec3& velocity) {
    if (!crowd_ || agent.crowdIndex_ < 0 || !Finite(velocity)) return;
    dtCrowdAgent* ag = crowd_->getEditableAgent(agent.crowdIndex_);
    TouchCrowd();
    dtVcopy(ag->vel, glm::value_ptr(velocity));
    dtVcopy(ag->nvel, glm::value_ptr(velocity));
    if (glm::dot(velocity, velocity) == 0.0f) dtVset(ag->dvel, 0.0f, 0.0f, 0.0f);
}

bool NavWorld::PathPending(const NavMeshAgent& agent) const {
    if (!agent.hasDestination_ || agent.phase_ != NavMeshAgent::Phase::Pathing) return false;
    // Counts as pending from SetDestination until the crowd answers, including the frames before
    // PreStep has sent the request.
    if (agent.destinationPending_ || agent.needRequest_ || !crowd_ || agent.crowdIndex_ < 0) return true;
    return PathStatePending(crowd_->getAgent(agent.crowdIndex_)->targetState);
}

float NavWorld::RemainingDistance(const NavMeshAgent& agent) const {
    using Phase = NavMeshAgent::Phase;
    if (!agent.hasDestination_) return 0.0f;
    if (!crowd_ || agent.crowdIndex_ < 0) return glm::distance(agent.transform().position(), agent.destination_);
    const dtCrowdAgent* ag = crowd_->getAgent(agent.crowdIndex_);
    const glm::vec3 pos = V(ag->npos);
    switch (agent.phase_) {
        case Phase::Idle:
        case Phase::Failed: return 0.0f;
        case Phase::Braking:
        // While braking and after arrival the crowd follows velocity requests and has no path
        // target, so the stored end point is used.
        case Phase::Arrived: return glm::distance(pos, agent.pathEnd_);
        case Phase::Pathing: break;
    }
    // No usable corners yet, so this is the straight line to the requested spot.
    if (PathPending(agent) || ag->targetState != DT_CROWDAGENT_TARGET_VALID)
        return glm::distance(pos, agent.navDestination_);
    if (ag->ncorners == 0) return glm::distance(pos, V(ag->corridor.getTarget()));
    float sum = 0.0f;
    glm::vec3 from = pos;
    // Adds up the legs: from (0, 0, 0) over corners (3, 0, 0) and (3, 0, 4) gives 3 + 4 = 7.
    for (int i = 0; i < ag->ncorners; ++i) {
        const glm::vec3 c = V(&ag->cornerVerts[i * 3]);
        sum += glm::distance(from, c);
        from = c;
    }
    // The corners stop after a few turns; the rest is taken as a straight line.
    if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))
        sum += glm::distance(from, V(ag->corridor.getTarget()));
    return sum;
}

// ---- frame ---------------------------------------------------------------------------------------

void NavWorld::LateFrame() { Step(scene_->engine().time().deltaTime()); }

void NavWorld::SceneUnloading() { DestroyMesh(); }

namespace {
// Detour's path queue searches at most 100 nodes an update and keeps a finished request two more
// updates; a request an agent abandoned (it was told to hold instead) runs on inside the queue. After
// this many resting updates any such search of its 4096-node pool is over and its slot free.
constexpr int kRestUpdatesBeforeSkipping = 4096 / 100 + 4;

bool PositiveZero(const float* v) { return std::bit_cast<std::uint32_t>(v[0]) == 0 && std::bit_cast<std::uint32_t>(v[1]) == 0 && std::bit_cast<std::uint32_t>(v[2]) == 0; }
}  // namespace

// Every agent on the mesh asks for no velocity, has none, and stands clear of every other: Detour's
// update then moves nobody (no desired speed, so every avoidance sample is zero, nothing to push
// apart, and the corridor already holds the projected spot).
bool NavWorld::CrowdAtRest() const {
    // Every agent in the crowd is one of ours (crowdIndex_ >= 0).
    for (std::size_t i = 0; i < agents_.size(); ++i) {
        if (agents_[i]->crowdIndex_ < 0) continue;
        const dtCrowdAgent* a = crowd_->getAgent(agents_[i]->crowdIndex_);
        if (!a->active || a->state != DT_CROWDAGENT_STATE_WALKING ||
            a->targetState != DT_CROWDAGENT_TARGET_VELOCITY || !PositiveZero(a->targetPos) || !PositiveZero(a->vel))
            return false;
        for (std::size_t j = i + 1; j < agents_.size(); ++j) {
            if (agents_[j]->crowdIndex_ < 0) continue;
            const dtCrowdAgent* b = crowd_->getAgent(agents_[j]->crowdIndex_);
            const float dx = a->npos[0] - b->npos[0], dz = a->npos[2] - b->npos[2];
            const float reach = a->params.radius + b->params.radius;
            if (!(dx * dx + dz * dz > reach * reach)) return false;
        }
    }
    return true;
}

void NavWorld::Step(float dt) {
    if (!crowd_ || !std::isfinite(dt) || dt <= 0.0f) return;
    for (std::size_t i = 0; i < agents_.size(); ++i) PreStep(*agents_[i], dt);
    const bool atRest = skipRestingUpdates && CrowdAtRest();
    if (atRest && restUpdates_ >= kRestUpdatesBeforeSkipping) {
        // What the update would have done: only the replan clock of each (walking) agent runs on.
        for (NavMeshAgent* agent : agents_)
            if (agent->crowdIndex_ >= 0) crowd_->getEditableAgent(agent->crowdIndex_)->targetReplanTime += dt;
        ++skippedUpdates_;
    } else {
        crowd_->update(dt, nullptr);
        restUpdates_ = atRest ? restUpdates_ + 1 : 0;
    }
    for (std::size_t i = 0; i < agents_.size(); ++i) PostStep(*agents_[i], dt);
}

void NavWorld::PushParams(NavMeshAgent& agent) {
    const dtCrowdAgentParams params = MakeParams(agent, agent.phase_ == NavMeshAgent::Phase::Braking &&
                                                            agent.finalApproach_);
    const dtCrowdAgentParams& was = crowd_->getAgent(agent.crowdIndex_)->params;
    if (params.radius != was.radius || params.height != was.height || params.maxAcceleration != was.maxAcceleration ||
        params.maxSpeed != was.maxSpeed || params.collisionQueryRange != was.collisionQueryRange ||
        params.pathOptimizationRange != was.pathOptimizationRange || params.separationWeight != was.separationWeight ||
        params.updateFlags != was.updateFlags || params.obstacleAvoidanceType != was.obstacleAvoidanceType ||
        params.queryFilterType != was.queryFilterType)
        TouchCrowd();
    crowd_->updateAgentParameters(agent.crowdIndex_, &params);
}

void NavWorld::PreStep(NavMeshAgent& agent, float dt) {
    using Phase = NavMeshAgent::Phase;
    if (agent.crowdIndex_ < 0) return;
    if (agent.updatePosition) {
        const glm::vec3 p = agent.transform().position();
        // Code that moves the transform directly is treated as a warp to the new place. A jump
        // within 1 mm is ignored as rounding.
        if (glm::distance(p, agent.lastWritten_) > kOutsideMoveEpsilon && !Warp(agent, p))
            agent.lastWritten_ = p;  // refused: warn once, the crowd puts it back below
        // The warp may have left the agent outside the crowd, and the lines below need a valid
        // index.
        if (agent.crowdIndex_ < 0) return;
    }
    PushParams(agent);
    dtCrowdAgent* ag = crowd_->getEditableAgent(agent.crowdIndex_);
    if (ag->state != DT_CROWDAGENT_STATE_WALKING) return;
    const glm::vec3 pos = V(ag->npos);

    switch (agent.phase_) {
        case Phase::Idle:
        case Phase::Failed: Hold(agent); return;
        case Phase::Arrived:
            // Pushed off its spot by other agents: walk back.
            if (!agent.isStopped && glm::distance(pos, agent.pathEnd_) >
                                        agent.stoppingDistance + std::max(0.25f, agent.radius)) {
                // Leaves the switch as Pathing, so the block below requests a path in this same
                // frame. With stopping distance 0 and radius 0.5, this happens beyond 0.5 m.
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
        // The target state still describes the previous request at this point, so the method
        // returns and reads the answer on a later frame.
        if (agent.needRequest_) {
            crowd_->requestMoveTarget(agent.crowdIndex_, agent.destinationRef_, glm::value_ptr(agent.navDestination_));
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
            const glm::vec3 end = V(ag->corridor.getTarget());
            // pathEnd_ comes from the corridor, not from the destination, so an agent whose goal
            // is unreachable brakes at the nearest reachable point.
            if (glm::distance(pos, end) <= BrakeStart(agent)) {
                agent.pathEnd_ = end;
                agent.phase_ = Phase::Braking;
            }
        }
        // An agent that has just switched to Braking carries on below, so its first braking
        // request goes out in this frame.
        if (agent.phase_ == Phase::Pathing) return;
    }

    // Braking.
    const glm::vec3 toEnd = agent.pathEnd_ - pos;
    const float d = glm::length(toEnd);
    // What is left to travel before the aim, not before the end point itself.
    const float s = d - AimDistance(agent);
    // PushParams has already run this frame, so this takes effect on the next one.
    agent.finalApproach_ = s < 2.0f * Sane(agent.radius, 0.05f, 50.0f);
    agent.brakeFrom_ = pos;
    if (s <= kArriveEpsilon) {
        agent.phase_ = Phase::Arrived;
        Hold(agent);
        return;
    }
    // The extra metre keeps the phases from flipping back and forth: braking starts within about
    // 2.02 m by default and is given up only beyond 3.02 m.
    if (d > BrakeStart(agent) + 1.0f) {  // pushed well away: plan again
        agent.phase_ = Phase::Pathing;
        agent.needRequest_ = true;
        return;
    }
    glm::vec3 dir(toEnd.x, 0.0f, toEnd.z);
    const float flat = glm::length(dir);
    // Standing directly above or below the end gives no horizontal direction, and dividing by that
    // length would not be valid.
    if (flat < 1.0e-5f || agent.isStopped) {
        Hold(agent);
        return;
    }
    dir /= flat;
    // Brake along v = sqrt(2 a s) with a short of the agent's acceleration: the crowd limits each
    // step's change of velocity to the full acceleration, so it can keep up with the curve.
    const float acc = Sane(agent.acceleration, 0.01f, 1.0e4f) * kBrakeShare;
    // The smallest limit wins. With the defaults, 2 m left allows sqrt(24) = 4.9, capped to the
    // speed of 3.5; 1 m left allows 3.46. The s / dt term prevents passing the aim in one step:
    // 0.05 m left at dt 0.1 gives 0.5 rather than 0.77.
    const float v = std::min({Sane(agent.speed, 0.0f, 1.0e3f), std::sqrt(2.0f * acc * s), s / dt});
    const glm::vec3 vel = dir * v;
    crowd_->requestMoveVelocity(agent.crowdIndex_, glm::value_ptr(vel));
}

void NavWorld::PostStep(NavMeshAgent& agent, float dt) {
    using Phase = NavMeshAgent::Phase;
    if (agent.crowdIndex_ < 0) return;
    dtCrowdAgent* ag = crowd_->getEditableAgent(agent.crowdIndex_);
    if (!ag->active) return;
    bool arrived = false;
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) agent.warnedNoPath_ = false;
    if (agent.phase_ == Phase::Pathing && !PathPending(agent) && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
        ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
        agent.pathEnd_ = V(ag->corridor.getTarget());
        arrived = RemainingDistance(agent) <= AimDistance(agent) + kArriveEpsilon;
    } else if (agent.phase_ == Phase::Braking) {
        // Arrived when within the aim, or when this step's move passed by it.
        const glm::vec3 a = agent.brakeFrom_, b = V(ag->npos), e = agent.pathEnd_;
        const glm::vec3 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 0.0f ? std::clamp(glm::dot(e - a, ab) / len2, 0.0f, 1.0f) : 1.0f;
        arrived = glm::distance(a + ab * t, e) - AimDistance(agent) <= kArriveEpsilon;
    }
    if (arrived) {
        agent.phase_ = Phase::Arrived;
        if (AimDistance(agent) == 0.0f && ag->state == DT_CROWDAGENT_STATE_WALKING && ag->corridor.getPathCount() > 0) {
            // No stopping distance: settle exactly on the point (it is within a few millimetres), so
            // remainingDistance reads 0 as callers expect.
            TouchCrowd();
            if (ag->corridor.movePosition(glm::value_ptr(agent.pathEnd_), query_.get(), crowd_->getFilter(0)))
                dtVcopy(ag->npos, ag->corridor.getPos());
            dtVset(ag->vel, 0.0f, 0.0f, 0.0f);
            agent.pathEnd_ = V(ag->npos);
        }
    }
    WriteTransform(agent, true, dt);
}

void NavWorld::WriteTransform(NavMeshAgent& agent, bool rotate, float dt) {
    using Phase = NavMeshAgent::Phase;
    // The agent must be in the crowd; callers check the index first or have just set it.
    const dtCrowdAgent* ag = crowd_->getAgent(agent.crowdIndex_);
    Transform& t = agent.transform();
    if (agent.updatePosition) {
        t.SetPosition(ToWorld(V(ag->npos)) + glm::vec3(0.0f, agent.baseOffset, 0.0f));
        // Read back from the transform rather than reusing the computed value, so rounding inside
        // the transform is not mistaken for an outside move.
        agent.lastWritten_ = t.position();
    }
    if (!rotate || !agent.updateRotation || agent.isStopped || dt <= 0.0f ||
        (agent.phase_ != Phase::Pathing && agent.phase_ != Phase::Braking))
        return;
    const float vx = ag->vel[0], vz = ag->vel[2];
    if (vx * vx + vz * vz < kMinTurnSpeed * kMinTurnSpeed) return;
    // Yaw about +y; a positive angle turns forward (+z) toward +x.
    const float target = std::atan2(vx, vz);
    const glm::vec3 f = t.forward();
    const float current = std::atan2(f.x, f.z);
    // Takes the short way round: turning from 170 to -170 degrees is a difference of -340, which
    // becomes +20.
    float delta = std::remainder(target - current, 2.0f * glm::pi<float>());
    // The largest turn for this frame: 120 degrees per second at dt 0.1 allows 12 degrees.
    const float maxStep = glm::radians(Sane(agent.angularSpeed, 0.0f, 1.0e5f)) * dt;
    delta = std::clamp(delta, -maxStep, maxStep);
    // Builds the rotation from yaw alone, so any pitch or roll on the transform is dropped while
    // the agent turns.
    t.SetRotation(glm::angleAxis(current + delta, glm::vec3(0.0f, 1.0f, 0.0f)));
}

}  // namespace engine
