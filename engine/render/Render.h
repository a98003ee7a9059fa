// Public header of the 3D renderer: meshes, materials, renderers, light, cameras, camera rig, particles,
// outlines and the RenderSystem with its GL device. Include this rather than the single headers.
#pragma once

#include "engine/render/Camera.h"
#include "engine/render/CameraRig.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OutlineHighlight.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderWorld.h"
