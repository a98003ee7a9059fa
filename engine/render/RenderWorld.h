// RenderWorld: the render components of one Engine (renderers, cameras, lights, particles, outlines,
// virtual cameras), registered while enabled, plus the scene-wide render settings. Exists headless too.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Engine;
class MeshRenderer;
class Camera;
class Light;
class ParticleSystem;
class OutlineHighlight;
class VirtualCamera;
class CameraRig;

// An unordered set of pointers with O(1) add and remove; the element keeps its own slot index.
template <class T>
class RenderList {
public:
    void Add(T* item, int& slot) {
        if (slot >= 0) return;
        slot = static_cast<int>(items_.size());
        items_.push_back(item);
        slots_.push_back(&slot);
    }
    void Remove(int& slot) {
        if (slot < 0 || slot >= static_cast<int>(items_.size())) return;
        const auto last = items_.size() - 1;
        items_[static_cast<std::size_t>(slot)] = items_[last];
        slots_[static_cast<std::size_t>(slot)] = slots_[last];
        *slots_[static_cast<std::size_t>(slot)] = slot;
        items_.pop_back();
        slots_.pop_back();
        slot = -1;
    }
    const std::vector<T*>& items() const { return items_; }
    std::size_t size() const { return items_.size(); }

private:
    std::vector<T*> items_;
    std::vector<int*> slots_;
};

struct RenderSettings {
    glm::vec3 ambientSky{0.50f, 0.53f, 0.60f};     // ambient light from above (linear 0..1)
    glm::vec3 ambientGround{0.34f, 0.32f, 0.30f};  // ambient light from below
    float shadowDistance = 45.0f;                  // world units in front of the main camera that get shadows
    int shadowMapSize = 512;                       // texels per side (256..4096); soft shadows filter 2 × 2
};

class RenderWorld {
public:
    // The world of `engine`, created on first use. Lives as long as the process; every component
    // leaves it when disabled, so a destroyed Engine leaves it empty.
    static RenderWorld& Of(Engine& engine);

    RenderSettings settings;

    RenderList<MeshRenderer> renderers;
    RenderList<Camera> cameras;
    RenderList<Light> lights;
    RenderList<ParticleSystem> particles;
    RenderList<OutlineHighlight> outlines;
    RenderList<VirtualCamera> virtualCameras;
    RenderList<CameraRig> rigs;

    // The enabled Camera tagged "MainCamera", else the enabled camera of lowest depth; null if none.
    Camera* mainCamera() const;
    // The first enabled light (the sun).
    Light* sun() const { return lights.items().empty() ? nullptr : lights.items().front(); }

    // Increases each time a virtual camera is enabled (ties in priority go to the latest).
    std::uint64_t NextActivationStamp() { return ++activationCounter_; }

    // Moves every camera that has a CameraRig; runs once per frame (the first caller wins).
    void DriveCameraRigs(std::int64_t frame, float deltaTime, float unscaledDeltaTime);

private:
    std::uint64_t activationCounter_ = 0;
    std::int64_t lastRigFrame_ = -1;
};

}  // namespace engine
