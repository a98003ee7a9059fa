#include "engine/motion/TweenSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

// ---- handle --------------------------------------------------------------------------------------

Tween& Tween::SetEase(Ease ease) {
    // Takes effect from the next step even on a running tween, where the value can jump because
    // elapsed time is kept.
    if (system_)
        if (auto* s = system_->Resolve(index_, generation_)) s->ease = ease;
    return *this;
}

// Ignored once the start value has been read. During the wait it replaces whatever delay is left,
// and a non-finite value counts as no delay, since an infinite one would never run out.
Tween& Tween::SetDelay(float seconds) {
    if (system_)
        if (auto* s = system_->Resolve(index_, generation_); s && !s->started)
            s->delay = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    return *this;
}

Tween& Tween::SetUpdate(bool unscaledTime) {
    if (system_)
        if (auto* s = system_->Resolve(index_, generation_)) s->unscaled = unscaledTime;
    return *this;
}

// A tween holds one callback, so a second call replaces the first.
Tween& Tween::OnComplete(std::function<void()> callback) {
    if (system_)
        if (auto* s = system_->Resolve(index_, generation_)) s->onComplete = std::move(callback);
    return *this;
}

// The flag drives both the jump to the end value and the callback: a plain kill leaves the value
// where it is and stays silent.
void Tween::Kill(bool complete) {
    if (system_ && system_->Resolve(index_, generation_)) system_->End(index_, complete, complete);
}

bool Tween::IsActive() const {
    return system_ && system_->Resolve(index_, generation_) != nullptr;
}

// ---- system --------------------------------------------------------------------------------------

TweenSystem::TweenSystem(Engine& engine) : engine_(&engine) {
    slots_.resize(kInitialCapacity);
    freeSlots_.reserve(kInitialCapacity);
    freshSlots_.reserve(kInitialCapacity);
    // Lowest slots first, so a quiet game keeps using the same few.
    for (std::size_t i = kInitialCapacity; i-- > 0;) freeSlots_.push_back(static_cast<std::uint32_t>(i));
}

// Repeated calls return the same system, so several setup paths may call this.
TweenSystem& TweenSystem::Install(Engine& engine) {
    if (auto* existing = engine.FindSystem<TweenSystem>()) return *existing;
    return engine.AddSystem<TweenSystem>(engine);
}

// Null for a freed slot and also for one that has since been reused: the index still fits then,
// but the generation no longer does.
TweenSystem::Slot* TweenSystem::Resolve(std::uint32_t index, std::uint32_t generation) {
    if (index >= slots_.size()) return nullptr;
    Slot& s = slots_[index];
    return s.active && s.generation == generation ? &s : nullptr;
}

Tween TweenSystem::Create(Kind kind, Transform* transform, const Object& target, float duration) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    highWater_ = std::max(highWater_, index + 1);
    Slot& s = slots_[index];
    const std::uint32_t generation = s.generation;
    s = Slot{};
    s.generation = generation;
    s.active = true;
    s.fresh = inPass_;
    if (inPass_) freshSlots_.push_back(index);
    s.kind = kind;
    s.ease = kind == Kind::Punch ? Ease::Linear : Ease::OutQuad;
    s.target = target.id();
    s.owner = transform ? transform->gameObject().id() : ObjectId{};
    s.duration = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
    ++active_;
    return Tween(this, index, generation);
}

void TweenSystem::Free(std::uint32_t index) {
    Slot& s = slots_[index];
    // Freeing twice would put the index on the free list twice and give one slot to two tweens.
    if (!s.active) return;
    s.active = false;
    // Drop captured state now: callbacks may hold resources.
    s.getter = nullptr;
    s.setter = nullptr;
    s.onComplete = nullptr;
    // Skips 0 on wrap-around, because that is the generation of a default-constructed handle.
    if (++s.generation == 0) s.generation = 1;
    freeSlots_.push_back(index);
    --active_;
}

Tween TweenSystem::DOScale(Transform& target, glm::vec3 to, float duration) {
    Tween t = Create(Kind::Scale, &target, target, duration);
    slots_[t.index_].to = glm::vec4(to, 0.0f);
    return t;
}

Tween TweenSystem::DOPunchScale(Transform& target, glm::vec3 punch, float duration, int vibrato,
                                float elasticity) {
    Tween t = Create(Kind::Punch, &target, target, duration);
    Slot& s = slots_[t.index_];
    s.to = glm::vec4(punch, 0.0f);
    // Half-swings over the whole tween; at least out and back.
    const float swings = std::round(static_cast<float>(std::max(0, vibrato)) * s.duration);
    // Capped while still a float, so a huge product cannot overflow the conversion to int. Vibrato
    // 10 over 0.5 s gives 5 half-swings; over 0.1 s it gives 1, raised to 2.
    s.count = std::max(2, static_cast<int>(std::min(swings, 1000.0f)));
    s.amount = std::isfinite(elasticity) ? std::clamp(elasticity, 0.0f, 1.0f) : 1.0f;
    return t;
}

Tween TweenSystem::DOJump(Transform& target, glm::vec3 endPosition, float jumpPower, int numJumps,
                          float duration, bool snapping) {
    Tween t = Create(Kind::Jump, &target, target, duration);
    Slot& s = slots_[t.index_];
    s.to = glm::vec4(endPosition, 0.0f);
    s.amount = std::isfinite(jumpPower) ? jumpPower : 0.0f;
    // Zero or negative counts still make one hop.
    s.count = std::max(1, numJumps);
    s.snapping = snapping;
    return t;
}

Tween TweenSystem::DOMove(Transform& target, glm::vec3 to, float duration) {
    Tween t = Create(Kind::Move, &target, target, duration);
    slots_[t.index_].to = glm::vec4(to, 0.0f);
    return t;
}

Tween TweenSystem::DOLocalMove(Transform& target, glm::vec3 to, float duration) {
    Tween t = Create(Kind::LocalMove, &target, target, duration);
    slots_[t.index_].to = glm::vec4(to, 0.0f);
    return t;
}

Tween TweenSystem::LocalMoveAxis(Transform& target, int axis, float to, float duration) {
    Tween t = Create(Kind::LocalMove, &target, target, duration);
    Slot& s = slots_[t.index_];
    s.axis = static_cast<std::int8_t>(axis);
    // The other two components stay 0; Apply reads just the chosen axis.
    s.to[axis] = to;
    return t;
}

Tween TweenSystem::DOLocalRotateQuaternion(Transform& target, glm::quat to, float duration) {
    Tween t = Create(Kind::LocalRotate, &target, target, duration);
    // slerp expects unit quaternions, so the goal is normalized once here rather than at each
    // step.
    slots_[t.index_].toRotation = glm::normalize(to);
    return t;
}

Tween TweenSystem::DOValue(const Object& target, std::function<glm::vec4()> getter,
                           std::function<void(const glm::vec4&)> setter, glm::vec4 to, float duration) {
    Tween t = Create(Kind::Value, nullptr, target, duration);
    Slot& s = slots_[t.index_];
    s.getter = std::move(getter);
    s.setter = std::move(setter);
    s.to = to;
    return t;
}

Tween TweenSystem::DOFloat(const Object& target, std::function<float()> getter,
                           std::function<void(float)> setter, float to, float duration) {
    // The float travels in x of a four-float value. The wrappers are never empty themselves, so
    // they check the inner functions: without a getter the tween starts from 0, and without a
    // setter it runs with no effect.
    return DOValue(
        target, [g = std::move(getter)] { return glm::vec4(g ? g() : 0.0f, 0.0f, 0.0f, 0.0f); },
        [s = std::move(setter)](const glm::vec4& v) {
            if (s) s(v.x);
        },
        glm::vec4(to, 0.0f, 0.0f, 0.0f), duration);
}

void TweenSystem::Begin(Slot& s, Object& target) {
    s.started = true;
    auto* t = s.kind == Kind::Value ? nullptr : static_cast<Transform*>(&target);
    switch (s.kind) {
        case Kind::Scale:
        case Kind::Punch:
            s.from = glm::vec4(t->localScale(), 0.0f);
            break;
        case Kind::Jump:
        case Kind::Move:
            s.from = glm::vec4(t->position(), 0.0f);
            break;
        case Kind::LocalMove:
            s.from = glm::vec4(t->localPosition(), 0.0f);
            break;
        case Kind::LocalRotate:
            s.fromRotation = t->localRotation();
            break;
        case Kind::Value:
            s.from = s.getter ? s.getter() : s.to;
            break;
    }
}

void TweenSystem::Apply(Slot& s, Object& target, float progress) {
    const bool end = progress >= 1.0f;
    const float e = end ? 1.0f : EaseProgress(s.ease, progress);
    auto* t = s.kind == Kind::Value ? nullptr : static_cast<Transform*>(&target);
    const glm::vec3 from(s.from), to(s.to);
    switch (s.kind) {
        case Kind::Scale:
            t->SetLocalScale(glm::mix(from, to, e));
            break;
        case Kind::Punch: {
            // A decaying oscillation that is exactly zero at both ends; swings past the rest value are
            // scaled by the elasticity.
            float swing = std::sin(glm::pi<float>() * static_cast<float>(s.count) * e);
            if (swing < 0.0f) swing *= s.amount;
            t->SetLocalScale(end ? from : from + to * (swing * (1.0f - e)));
            break;
        }
        case Kind::Jump: {
            glm::vec3 p = glm::mix(from, to, e);
            if (!end) {
                // Each hop is a parabola over its share of the (linear) time, peaking at the jump power.
                const float hops = progress * static_cast<float>(s.count);
                const float f = hops - std::floor(hops);
                p.y += s.amount * 4.0f * f * (1.0f - f);
            }
            if (s.snapping) p = glm::round(p);
            t->SetPosition(p);
            break;
        }
        case Kind::Move:
            t->SetPosition(glm::mix(from, to, e));
            break;
        case Kind::LocalMove:
            if (s.axis < 0)
                t->SetLocalPosition(glm::mix(from, to, e));
            else {
                glm::vec3 p = t->localPosition();
                p[s.axis] = from[s.axis] + (to[s.axis] - from[s.axis]) * e;
                t->SetLocalPosition(p);
            }
            break;
        case Kind::LocalRotate:
            t->SetLocalRotation(glm::slerp(s.fromRotation, s.toRotation, e));
            break;
        case Kind::Value:
            if (s.setter) s.setter(glm::mix(s.from, s.to, e));
            break;
    }
}

void TweenSystem::Tweens() {
    const Time& time = engine_->time();
    const float scaled = time.deltaTime();
    const float unscaled = time.unscaledDeltaTime();
    inPass_ = true;
    // Tweens made by callbacks during the pass may grow the pool; index, never hold a reference across a
    // callback.
    // Slots at or above the high-water mark were never handed out (free slots are reused lowest first).
    for (std::uint32_t i = 0; i < highWater_; ++i) {
        if (!slots_[i].active || slots_[i].fresh) continue;
        Object* target = Object::Find(slots_[i].target);
        if (!target) {
            Free(i);  // the target was destroyed: stop without a word or a callback
            continue;
        }
        Slot& s = slots_[i];
        float step = s.unscaled ? unscaled : scaled;
        if (!s.started) {
            s.delay -= step;
            if (s.delay > 0.0f) continue;
            step = -s.delay;
            s.delay = 0.0f;
            Begin(s, *target);
        }
        s.elapsed += step;
        const float progress = s.duration > 0.0f ? std::min(1.0f, s.elapsed / s.duration) : 1.0f;
        Apply(s, *target, progress);
        if (progress >= 1.0f) End(i, false, true);
    }
    // Only tweens made during this pass are fresh.
    for (const std::uint32_t i : freshSlots_) slots_[i].fresh = false;
    freshSlots_.clear();
    inPass_ = false;
}

void TweenSystem::End(std::uint32_t index, bool applyEnd, bool runCallback) {
    Slot& s = slots_[index];
    if (!s.active) return;
    Object* target = Object::Find(s.target);
    if (!target) {
        Free(index);  // a dead target never completes
        return;
    }
    if (applyEnd) {
        // A tween killed with completion during its delay has no start value yet, and punches and
        // single-axis moves need it to work out their end.
        if (!s.started) Begin(s, *target);
        Apply(s, *target, 1.0f);
    }
    // Moved out first because Free clears it, and called last so that the callback finds the tween
    // inactive and may start a new one, even in this same slot.
    std::function<void()> callback = runCallback ? std::move(s.onComplete) : nullptr;
    Free(index);
    if (callback) callback();
}

int TweenSystem::Kill(const Object& target, bool complete) {
    const ObjectId id = target.id();
    int killed = 0;
    // Slots at or above the high-water mark were never handed out; a callback that makes a tween
    // raises the mark before the loop reaches it.
    for (std::uint32_t i = 0; i < highWater_; ++i) {
        const Slot& s = slots_[i];
        if (!s.active || !(s.target == id || s.owner == id)) continue;
        ++killed;
        End(i, complete, complete);
    }
    return killed;
}

int TweenSystem::KillAll(bool complete) {
    int killed = 0;
    for (std::uint32_t i = 0; i < highWater_; ++i) {
        if (!slots_[i].active) continue;
        ++killed;
        End(i, complete, complete);
    }
    return killed;
}

bool TweenSystem::IsTweening(const Object& target) const {
    const ObjectId id = target.id();
    return std::any_of(slots_.begin(), slots_.begin() + highWater_,
                       [&](const Slot& s) { return s.active && (s.target == id || s.owner == id); });
}

// ---- free functions ------------------------------------------------------------------------------

namespace detail {
// The flag is static, so the error appears once per run however many calls fail.
void ReportMissingTweenSystem() {
    static bool reported = false;
    if (reported) return;
    reported = true;
    Log::Error("Tween ignored: no TweenSystem on the engine (install one with TweenSystem::Install)");
}
}  // namespace detail

TweenSystem* FindTweenSystem(const Transform& target) {
    TweenSystem* system = target.gameObject().engine().FindSystem<TweenSystem>();
    if (!system) detail::ReportMissingTweenSystem();
    return system;
}

// Without a system this and the wrappers below return a default handle, on which chained setters
// do nothing.
Tween DOScale(Transform& target, glm::vec3 to, float duration) {
    auto* s = FindTweenSystem(target);
    return s ? s->DOScale(target, to, duration) : Tween{};
}
Tween DOPunchScale(Transform& target, glm::vec3 punch, float duration, int vibrato, float elasticity) {
    auto* s = FindTweenSystem(target);
    return s ? s->DOPunchScale(target, punch, duration, vibrato, elasticity) : Tween{};
}
Tween DOJump(Transform& target, glm::vec3 endPosition, float jumpPower, int numJumps, float duration,
             bool snapping) {
    auto* s = FindTweenSystem(target);
    return s ? s->DOJump(target, endPosition, jumpPower, numJumps, duration, snapping) : Tween{};
}
Tween DOMove(Transform& target, glm::vec3 to, float duration) {
    auto* s = FindTweenSystem(target);
    return s ? s->DOMove(target, to, duration) : Tween{};
}
Tween DOLocalMove(Transform& target, glm::vec3 to, float duration) {
    auto* s = FindTweenSystem(target);
    return s ? s->DOLocalMove(target, to, duration) : Tween{};
}
Tween DOLocalMoveX(Transform& target, float to, float duration) {
    auto* s = FindTweenSystem(target);
    return s ? s->DOLocalMoveX(target, to, duration) : Tween{};
}
Tween DOLocalMoveY(Transform& target, float to, float duration) {
    auto* s = FindTweenSystem(target);
    return s ? s->DOLocalMoveY(target, to, duration) : Tween{};
}
Tween DOLocalMoveZ(Transform& target, float to, float duration) {
    auto* s = FindTweenSystem(target);
    return s ? s->DOLocalMoveZ(target, to, duration) : Tween{};
}
Tween DOLocalRotateQuaternion(Transform& target, glm::quat to, float duration) {
    auto* s = FindTweenSystem(target);
    return s ? s->DOLocalRotateQuaternion(target, to, duration) : Tween{};
}
// Returns 0 both when nothing matched and when no system is installed; the latter also logs the
// error.
int DOKill(Transform& target, bool complete) {
    auto* s = FindTweenSystem(target);
    return s ? s->Kill(target, complete) : 0;
}

}  // namespace engine
