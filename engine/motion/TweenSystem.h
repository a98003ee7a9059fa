// Tween service: timed changes of transforms (scale, punch, jump, moves, rotation) and of any value behind
// a getter and setter (colours), with eases, delays, callbacks and kill by target, from a reused pool.
#pragma once

#include <concepts>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/motion/Ease.h"

namespace engine {

class TweenSystem;

// A handle to one tween. Copyable and safe after the tween finished or was killed (calls then do
// nothing). Setters return the handle for chaining: DOScale(t, {1, 1, 1}, 0.5f).SetEase(Ease::OutBack).
class Tween {
public:
    Tween() = default;

    // Progress curve; the default is OutQuad (Linear for punches, whose oscillation carries its own shape).
    Tween& SetEase(Ease ease);
    // Seconds before the tween starts; its start value is read when the delay is over.
    Tween& SetDelay(float seconds);
    // true: advances with real (unscaled) time, so it runs while the game is paused.
    Tween& SetUpdate(bool unscaledTime);
    // Runs once when the tween reaches its end (also on Kill with complete), never when its target dies.
    Tween& OnComplete(std::function<void()> callback);

    // Stops the tween; with `complete` it first jumps to its end value and runs its completion callback.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }

private:
    friend class TweenSystem;
    Tween(TweenSystem* system, std::uint32_t index, std::uint32_t generation)
        : system_(system), index_(index), generation_(generation) {}
    TweenSystem* system_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

class TweenSystem final : public EngineSystem {
public:
    // Slots made up front; the pool grows past it only if that many tweens run at once.
    static constexpr std::size_t kInitialCapacity = 256;

    explicit TweenSystem(Engine& engine);
    // Finds the engine's tween system or adds one. Call while setting the engine up, not from a hook.
    static TweenSystem& Install(Engine& engine);

    void Tweens() override;

    // Local scale to `to`.
    Tween DOScale(Transform& target, glm::vec3 to, float duration);
    // Local scale swings around its current value by up to `punch` and settles back on it exactly.
    // vibrato: swings per second; elasticity 0..1: how far each swing goes past the rest value.
    Tween DOPunchScale(Transform& target, glm::vec3 punch, float duration, int vibrato = 10,
                       float elasticity = 1.0f);
    // World position to `endPosition` in `numJumps` hops, each rising `jumpPower` above the straight line.
    // snapping: whole-unit positions.
    Tween DOJump(Transform& target, glm::vec3 endPosition, float jumpPower, int numJumps, float duration,
                 bool snapping = false);
    Tween DOMove(Transform& target, glm::vec3 to, float duration);
    Tween DOLocalMove(Transform& target, glm::vec3 to, float duration);
    // One local axis only; the other two stay free for other code.
    Tween DOLocalMoveX(Transform& target, float to, float duration) {
        return LocalMoveAxis(target, 0, to, duration);
    }
    Tween DOLocalMoveY(Transform& target, float to, float duration) {
        return LocalMoveAxis(target, 1, to, duration);
    }
    Tween DOLocalMoveZ(Transform& target, float to, float duration) {
        return LocalMoveAxis(target, 2, to, duration);
    }
    Tween DOLocalRotateQuaternion(Transform& target, glm::quat to, float duration);

    // Any four-float value of `target` (a colour, an anchored position in xy, ...). The getter is read
    // when the tween starts; the setter gets each new value while `target` exists.
    Tween DOValue(const Object& target, std::function<glm::vec4()> getter,
                  std::function<void(const glm::vec4&)> setter, glm::vec4 to, float duration);
    Tween DOColor(const Object& target, std::function<glm::vec4()> getter,
                  std::function<void(const glm::vec4&)> setter, glm::vec4 to, float duration) {
        return DOValue(target, std::move(getter), std::move(setter), to, duration);
    }
    // A colour field of a component: DOColor(image, &Image::color, red, 1.0f).
    template <class T, class Owner>
    requires std::derived_from<T, Object> && std::derived_from<T, Owner> Tween
    DOColor(T& target, glm::vec4 Owner::*member, glm::vec4 to, float duration) {
        T* t = &target;  // only dereferenced while the target still exists
        return DOValue(
            target, [t, member] { return t->*member; }, [t, member](const glm::vec4& v) { t->*member = v; },
            to, duration);
    }
    Tween DOFloat(const Object& target, std::function<float()> getter, std::function<void(float)> setter,
                  float to, float duration);

    // Kills every tween of `target` (a transform, component, or a game object for its transform's tweens).
    // Returns how many were killed. With `complete` each jumps to its end and runs its callback first.
    int Kill(const Object& target, bool complete = false);
    int KillAll(bool complete = false);
    bool IsTweening(const Object& target) const;
    std::size_t activeCount() const { return active_; }

private:
    friend class Tween;
    enum class Kind : std::uint8_t { Scale, Punch, Jump, Move, LocalMove, LocalRotate, Value };

    struct Slot {
        std::uint32_t generation = 1;
        bool active = false;
        bool started = false;  // delay over, start value read
        bool fresh = false;    // created during this frame's pass: first advance next frame
        bool unscaled = false;
        bool snapping = false;
        Kind kind = Kind::Scale;
        Ease ease = Ease::OutQuad;
        std::int8_t axis = -1;  // LocalMove: 0..2 for one axis, -1 for all
        int count = 0;          // Punch: half-swings; Jump: hops
        ObjectId target;        // what must exist for the tween to run
        ObjectId owner;         // the target's game object (Kill by game object)
        float duration = 0.0f, delay = 0.0f, elapsed = 0.0f;
        float amount = 0.0f;  // Punch: elasticity; Jump: height
        glm::vec4 from{0.0f}, to{0.0f};
        glm::quat fromRotation{1.0f, 0.0f, 0.0f, 0.0f}, toRotation{1.0f, 0.0f, 0.0f, 0.0f};
        std::function<glm::vec4()> getter;
        std::function<void(const glm::vec4&)> setter;
        std::function<void()> onComplete;
    };

    Tween Create(Kind kind, Transform* transform, const Object& target, float duration);
    Tween LocalMoveAxis(Transform& target, int axis, float to, float duration);
    Slot* Resolve(std::uint32_t index, std::uint32_t generation);
    void Begin(Slot& s, Object& target);
    void Apply(Slot& s, Object& target, float progress);
    // Ends the tween in slot `index`: optionally jumps to its end value, then frees it and runs its
    // completion callback when asked.
    void End(std::uint32_t index, bool applyEnd, bool runCallback);
    void Free(std::uint32_t index);

    Engine* engine_;
    // A deque: slots keep their address while callbacks add tweens during a pass.
    std::deque<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<std::uint32_t> freshSlots_;  // slots made during the running pass
    std::size_t active_ = 0;
    std::uint32_t highWater_ = 0;  // one past the highest slot ever handed out (the pass stops there)
    bool inPass_ = false;
};

// The same operations, found through the target's engine (which must have a TweenSystem installed;
// without one they log an error once and return an inactive handle).
TweenSystem* FindTweenSystem(const Transform& target);
Tween DOScale(Transform& target, glm::vec3 to, float duration);
Tween DOPunchScale(Transform& target, glm::vec3 punch, float duration, int vibrato = 10,
                   float elasticity = 1.0f);
Tween DOJump(Transform& target, glm::vec3 endPosition, float jumpPower, int numJumps, float duration,
             bool snapping = false);
Tween DOMove(Transform& target, glm::vec3 to, float duration);
Tween DOLocalMove(Transform& target, glm::vec3 to, float duration);
Tween DOLocalMoveX(Transform& target, float to, float duration);
Tween DOLocalMoveY(Transform& target, float to, float duration);
Tween DOLocalMoveZ(Transform& target, float to, float duration);
Tween DOLocalRotateQuaternion(Transform& target, glm::quat to, float duration);
int DOKill(Transform& target, bool complete = false);

namespace detail {
void ReportMissingTweenSystem();
}
// A colour field of a component, through the component's engine.
template <class T, class Owner>
requires std::derived_from<T, Component> && std::derived_from<T, Owner> Tween
DOColor(T& target, glm::vec4 Owner::*member, glm::vec4 to, float duration) {
    if (auto* system = target.engine().template FindSystem<TweenSystem>())
        return system->DOColor(target, member, to, duration);
    detail::ReportMissingTweenSystem();
    return {};
}

}  // namespace engine
