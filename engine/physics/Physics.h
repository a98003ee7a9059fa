// Public header of the physics module (over Bullet): box and sphere colliders, rigid bodies, the
// per-scene physics world with trigger contacts, sphere overlaps and ray casts.
#pragma once

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
