/*
 * Finds or creates the one RenderWorld of an engine, and answers the scene-wide questions of which
 * camera is the main one and whether the rigs have moved this frame.
 */
#include "engine/render/RenderWorld.h"

#include <memory>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraRig.h"

namespace engine {

RenderWorld& RenderWorld::Of(Engine& engine) {
    // Few engines live in one process (one per test at most); a short list suffices.
    static std::vector<std::pair<const Engine*, std::unique_ptr<RenderWorld>>> worlds;
    for (auto& [owner, world] : worlds)
        if (owner == &engine) return *world;
    // Held by pointer so a world keeps its address when the list grows; RenderSystem stores that
    // address.
    worlds.emplace_back(&engine, std::make_unique<RenderWorld>());
    return *worlds.back().second;
}

Camera* RenderWorld::mainCamera() const {
    Camera* best = nullptr;
    for (Camera* c : cameras.items()) {
        if (c->gameObject().CompareTag("MainCamera")) return c;
        // The strict comparison keeps the earlier camera in the list on equal depth.
        if (!best || c->depth < best->depth) best = c;
    }
    return best;
}

void RenderWorld::DriveCameraRigs(std::int64_t frame, float deltaTime, float unscaledDeltaTime) {
    // Starts at -1, so frame 0 still runs.
    if (frame == lastRigFrame_) return;
    lastRigFrame_ = frame;
    for (CameraRig* rig : rigs.items()) rig->Step(rig->ignoreTimeScale ? unscaledDeltaTime : deltaTime);
}

}  // namespace engine
