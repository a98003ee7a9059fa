// Public header of the navigation module: bake a navigation mesh from marked static boxes with Recast,
// and walk agents on it with a Detour crowd. Include this rather than the single headers.
#pragma once

#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavWorld.h"
