#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderWorld.h"

namespace engine {
namespace {
constexpr float kGravity = 9.81f;
constexpr int kMaxPool = 10000;
}  // namespace

ParticleSystem::~ParticleSystem() {
    if (slot_ >= 0) OnDisable();
}

void ParticleSystem::EnsurePool() {
    if (capacity_ > 0) return;
    capacity_ = std::clamp(maxParticles, 1, kMaxPool);
    pool_.resize(static_cast<std::size_t>(capacity_));
    // A different stream per system, fixed for the same object id: effects look varied but runs repeat.
    rng_ = 0x9E3779B9u ^ (id().index * 0x85EBCA6Bu) ^ 0x5bd1e995u;
    // Xorshift maps 0 to 0, so a zero seed would return 0 forever.
    if (rng_ == 0) rng_ = 1;
}

void ParticleSystem::Awake() {
    // Only this system: each child's own playOnAwake decides for that child.
    if (playOnAwake) Play(false);
}

void ParticleSystem::Start() { EnsurePool(); }

void ParticleSystem::OnEnable() {
    RenderWorld::Of(engine()).particles.Add(this, slot_);
}

void ParticleSystem::OnDisable() { RenderWorld::Of(engine()).particles.Remove(slot_); }

float ParticleSystem::RandomValue() {
    // xorshift32: cheap, good enough for looks, independent of the game's random source.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The upper 24 bits divided by 2^24 fit a float exactly, so the result is at least 0 and
    // always below 1.
    return static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
}

// Calls fn on this component, then on the systems of all descendants, whether enabled or not.
// Other systems on this same object are not visited. fn must not add or remove children or
// components, since the walk iterates over those lists.
template <class F>
void ParticleSystem::ForEachSystem(bool withChildren, F&& fn) {
    fn(*this);
    if (!withChildren) return;
    // Depth first below this object; no allocation.
    struct Walker {
        static void Walk(Transform& t, F& f) {
            for (Transform* child : t.children()) {
                for (const auto& c : child->gameObject().components())
                    if (auto* ps = dynamic_cast<ParticleSystem*>(c.get()); ps && !ps->destroyed()) f(*ps);
                Walk(*child, f);
            }
        }
    };
    Walker::Walk(transform(), fn);
}

void ParticleSystem::Play(bool withChildren) {
    ForEachSystem(withChildren, [](ParticleSystem& ps) {
        ps.EnsurePool();
        ps.playing_ = true;
        ps.emitting_ = true;
        ps.time_ = 0.0f;
        ps.emitAccumulator_ = 0.0f;
        ps.nextBurst_ = 0;
        ps.ResumeUpdates();
        // Bursts due at once appear in this frame, before the first Simulate.
        ps.Simulate(0.0f);
    });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    ForEachSystem(withChildren, [clear](ParticleSystem& ps) {
        ps.playing_ = false;
        ps.emitting_ = false;
        if (clear) ps.alive_ = 0;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEachSystem(withChildren, [](ParticleSystem& ps) { ps.alive_ = 0; });
}

void ParticleSystem::EmitOne(const glm::vec3& origin, const glm::quat& rotation) {
    if (alive_ >= capacity_) return;
    Particle& p = pool_[static_cast<std::size_t>(alive_++)];
    glm::vec3 dir;
    if (shape == ParticleShape::Cone) {
        const float maxAngle = glm::radians(std::clamp(shapeAngle, 0.0f, 180.0f));
        // Drawing the cosine evenly, not the angle, spreads directions evenly over the cap instead
        // of crowding them at the axis. With a 90 degree limit, a random value of 0.5 gives a
        // cosine of about 0.5, which is 60 degrees off the axis.
        const float cosA = 1.0f - RandomValue() * (1.0f - std::cos(maxAngle));
        const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
        const float phi = glm::two_pi<float>() * RandomValue();
        dir = rotation * glm::vec3(sinA * std::cos(phi), cosA, sinA * std::sin(phi));
    } else {
        const float z = RandomValue() * 2.0f - 1.0f;
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const float phi = glm::two_pi<float>() * RandomValue();
        dir = glm::vec3(r * std::cos(phi), z, r * std::sin(phi));
    }
    // The start point is shifted along the flight direction, so each particle moves outward from
    // the origin for a positive speed.
    p.position = origin + dir * (shapeRadius * RandomValue());
    p.velocity = dir * RandomRange(startSpeed);
    p.age = 0.0f;
    p.lifetime = std::max(RandomRange(startLifetime), 0.01f);
    p.size = std::max(RandomRange(startSize), 0.0f);
    p.color = startColor;
}

void ParticleSystem::Emit(int count) {
    EnsurePool();
    if (count <= 0) return;
    const glm::vec3 origin = transform().position();
    const glm::quat rotation = transform().rotation();
    for (int k = 0; k < count && alive_ < capacity_; ++k) EmitOne(origin, rotation);
    if (alive_ > 0) ResumeUpdates();
}

void ParticleSystem::Simulate(float dt) {
    if (!(dt >= 0.0f)) dt = 0.0f;
    // Age and move the living particles; the dead are replaced by the last living one.
    const glm::vec3 gravity(0.0f, -kGravity * gravityModifier, 0.0f);
    const float damping = drag > 0.0f ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
    // The step's fall and the living count are held in locals: the particle writes could otherwise
    // alias them, and they would be worked out or read again for every particle.
    const glm::vec3 fall = gravity * dt;
    Particle* const pool = pool_.data();
    int alive = alive_;
    for (int k = 0; k < alive;) {
        Particle& p = pool[k];
        p.age += dt;
        if (p.age >= p.lifetime) {
            p = pool[--alive];
            continue;
        }
        p.velocity = (p.velocity + fall) * damping;
        p.position += p.velocity * dt;
        ++k;
    }
    alive_ = alive;

    if (!playing_) return;
    const float before = time_;
    time_ += dt;
    if (emitting_) {
        const float cycle = std::max(duration, 0.01f);
        // Bursts whose time has come (a looping system starts its list again each cycle).
        while (true) {
            while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= time_) Emit(bursts[nextBurst_++].count);
            if (looping && time_ >= cycle) {
                time_ -= cycle;
                nextBurst_ = 0;
                continue;
            }
            break;
        }
        if (rateOverTime > 0.0f) {
            const float end = looping ? dt : std::max(0.0f, std::min(time_, cycle) - std::min(before, cycle));
            emitAccumulator_ += rateOverTime * end;
            const int n = static_cast<int>(emitAccumulator_);
            emitAccumulator_ -= static_cast<float>(n);
            Emit(n);
        }
        if (!looping && time_ >= cycle) emitting_ = false;
    }
    // A finished one-shot system stops playing once its last particle has died.
    if (!looping && !emitting_ && alive_ == 0) playing_ = false;
}

void ParticleSystem::Update() {
    // Neither playing nor anything alive: Simulate would change nothing (no particle to age, no
    // clock, no random draw), and only Play or Emit end that, so the system sits out the update loop
    // until one of them brings it back.
    if (!playing_ && alive_ == 0) {
        PauseUpdates();
        return;
    }
    const Time& t = engine().time();
    Simulate(useUnscaledTime ? t.unscaledDeltaTime() : t.deltaTime());
}

}  // namespace engine
