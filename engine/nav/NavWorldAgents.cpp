// The agent side of NavWorld that both navigation back ends share: dropping a path, resolving a
// destination onto the mesh and warping. Everything back-end specific goes through Nearest,
// AddToCrowd and Hold (NavWorld.cpp on the desktop, web/NavWorldWeb.cpp in the browser).
#include "engine/nav/NavWorld.h"

#include <glm/glm.hpp>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavAgentRules.h"
#include "engine/nav/NavMeshAgent.h"

namespace engine {

using namespace navrules;

void NavWorld::DropPath(NavMeshAgent& agent) {
    agent.hasDestination_ = false;
    agent.destinationPending_ = false;
    agent.needRequest_ = false;
    agent.phase_ = NavMeshAgent::Phase::Idle;
    Hold(agent);
}

bool NavWorld::SetDestination(NavMeshAgent& agent, const glm::vec3& worldTarget, bool force) {
    const bool repeatRefusal = glm::all(glm::equal(worldTarget, agent.lastRefused_));
    if (!Finite(worldTarget)) {
        if (!repeatRefusal) Log::Warning(Name(agent) + ": destination is not a finite point; the agent stays put");
        agent.lastRefused_ = worldTarget;
        DropPath(agent);
        return false;
    }
    if (!crowd_ && meshFailed_) {
        if (!repeatRefusal)
            Log::Warning(Name(agent) + ": SetDestination " + Describe(worldTarget) +
                         " but the scene has no navigation mesh (its bake failed); the agent stays put");
        agent.lastRefused_ = worldTarget;
        DropPath(agent);
        return false;
    }
    if (!crowd_) {
        // No mesh yet: keep the point; it is resolved when the mesh is baked.
        agent.destination_ = worldTarget;
        agent.hasDestination_ = true;
        agent.destinationPending_ = true;
        agent.needRequest_ = true;
        agent.phase_ = NavMeshAgent::Phase::Pathing;
        return true;
    }
    if (agent.crowdIndex_ < 0) {
        if (!repeatRefusal)
            Log::Warning(Name(agent) + ": SetDestination " + Describe(worldTarget) +
                         " on an agent that is not on the navigation mesh; it stays put");
        agent.lastRefused_ = worldTarget;
        return false;
    }
    glm::vec3 snapped;
    const unsigned int ref = Nearest(ToNav(worldTarget), destinationExtents, snapped);  // a polygon reference
    if (!ref) {
        if (!repeatRefusal)
            Log::Warning(Name(agent) + ": destination " + Describe(worldTarget) +
                         " is not near the navigation mesh; the agent stays put");
        agent.lastRefused_ = worldTarget;
        DropPath(agent);
        return false;
    }
    if (!force && agent.hasDestination_ && !agent.destinationPending_ && ref == agent.destinationRef_ &&
        glm::distance(snapped, agent.navDestination_) < 1.0e-4f && agent.phase_ != NavMeshAgent::Phase::Failed)
        return true;
    agent.navDestination_ = snapped;
    agent.pathEnd_ = snapped;
    agent.destinationRef_ = ref;
    agent.destination_ = ToWorld(snapped);
    agent.hasDestination_ = true;
    agent.destinationPending_ = false;
    agent.needRequest_ = true;
    agent.phase_ = NavMeshAgent::Phase::Pathing;
    agent.lastRefused_ = glm::vec3(1.0e30f);
    return true;
}

bool NavWorld::Warp(NavMeshAgent& agent, const glm::vec3& worldPosition) {
    if (!crowd_) {
        // Joins there when the mesh is ready.
        agent.transform().SetPosition(worldPosition);
        agent.lastWritten_ = agent.transform().position();
        return false;
    }
    glm::vec3 nearest;
    if (!Nearest(ToNav(worldPosition - glm::vec3(0.0f, agent.baseOffset, 0.0f)), placementExtents, nearest)) {
        Log::Warning(Name(agent) + ": cannot warp to " + Describe(worldPosition) +
                     ", it is not near the navigation mesh; the agent stays where it was");
        return false;
    }
    return AddToCrowd(agent, worldPosition);
}

}  // namespace engine
