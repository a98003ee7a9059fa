// ParticleSystem: a burst or stream of soft round particles simulated on the CPU in a fixed pool
// (no allocation while playing) and drawn as instanced billboards. Simulates headless too.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

struct MinMax {
    float min = 0.0f;
    float max = 0.0f;
    MinMax() = default;
    MinMax(float value) : min(value), max(value) {}
    MinMax(float lo, float hi) : min(lo), max(hi) {}
};

struct ParticleBurst {
    float time = 0.0f;  // seconds after Play
    int count = 10;
};

enum class ParticleShape {
    Sphere,  // directions over the whole sphere, from a point within `shapeRadius`
    Cone,    // directions within `shapeAngle` degrees of the transform's up (+y)
};

class ParticleSystem : public Component {
public:
    // Settings (read when particles are emitted; change them before Play).
    float duration = 1.0f;  // seconds of one emission cycle
    bool looping = false;
    bool playOnAwake = false;
    int maxParticles = 200;  // pool size (1..10000), fixed at Start or the first Play or Emit
    MinMax startLifetime{0.6f, 1.0f};  // seconds
    MinMax startSpeed{2.0f, 4.0f};     // units per second
    MinMax startSize{0.15f, 0.3f};     // world units across
    glm::vec4 startColor{1.0f, 1.0f, 1.0f, 1.0f};
    float gravityModifier = 0.5f;  // times 9.81 units/s² downward
    float drag = 0.0f;             // velocity lost per second, 0..
    float endSizeFactor = 0.3f;    // size at the end of a particle's life relative to its start
    float rateOverTime = 0.0f;     // particles per second while playing
    std::vector<ParticleBurst> bursts{ParticleBurst{}};
    ParticleShape shape = ParticleShape::Sphere;
    float shapeRadius = 0.1f;
    float shapeAngle = 25.0f;
    bool useUnscaledTime = false;

    // Restarts the emission cycle (bursts run again); living particles keep flying. With children,
    // particle systems below this object are played too.
    void Play(bool withChildren = true);
    // Stops emitting; living particles fade out unless `clear`.
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    // Emits `count` particles now (limited by the pool).
    void Emit(int count);
    // Advances the simulation by `seconds` (Update calls this with the frame delta).
    void Simulate(float seconds);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting_; }
    // Playing or particles still alive.
    bool IsAlive() const { return playing_ || alive_ > 0; }
    int particleCount() const { return alive_; }
    float time() const { return time_; }

    struct Particle {
        glm::vec3 position{0.0f};
        glm::vec3 velocity{0.0f};
        float age = 0.0f;
        float lifetime = 1.0f;
        float size = 0.2f;
        glm::vec4 color{1.0f};
    };
    // The living particles (world space), for the renderer.
    const Particle* particles() const { return pool_.data(); }

    void Awake() override;
    void Start() override;
    ~ParticleSystem() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void EnsurePool();
    void EmitOne(const glm::vec3& origin, const glm::quat& rotation);
    float RandomValue();
    float RandomRange(const MinMax& r) { return r.min + (r.max - r.min) * RandomValue(); }
    template <class F>
    void ForEachSystem(bool withChildren, F&& fn);

    std::vector<Particle> pool_;  // first alive_ entries are alive
    int alive_ = 0;
    int capacity_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
    float time_ = 0.0f;
    float emitAccumulator_ = 0.0f;
    std::size_t nextBurst_ = 0;
    std::uint32_t rng_ = 0x9E3779B9u;
    int slot_ = -1;
};

}  // namespace engine
