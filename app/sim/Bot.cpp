#include "app/sim/Bot.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <limits>

#include "engine/input/VirtualJoystick.h"
#include "engine/physics/Collider.h"
#include "game/arena/ArenaPatrolling.h"
#include "game/arena/PlayerTouchMovement.h"
#include "game/arena/PowerUP.h"
#include "game/arena/Robot.h"
#include "game/arena/Weapon.h"
#include "game/buildphase/Collectables.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/LevelSpawnManager.h"
#include "game/buildphase/LevelTimer.h"
#include "game/buildphase/Magnet.h"
#include "game/buildphase/PlayerScript.h"
#include "game/buildphase/UpgradeManager.h"
#include "game/frame/SA.h"
#include "game/frame/SaveData.h"
#include "game/ui/ButtonClick.h"

namespace sim {

namespace {

// Share of the joystick's travel the thumb deflects (well outside any dead zone, inside the rim).
constexpr float kDeflection = 0.9f;
// A held stick turns the heading slowly; beyond this angle (radians) the thumb lifts and touches
// again, which points the heading straight at the stick.
constexpr float kRepressAngle = 0.2f;
// The car stops once the part lies this share of the pick-up radius from the sphere's centre, and
// waits for the pull.
constexpr float kStopShare = 0.45f;
// ... or, for a part the magnet already pulls, this share.
constexpr float kPulledStopShare = 0.6f;
// Game seconds the bot waits over a part before it gives that part up, and seconds it chases one.
constexpr double kWaitLimit = 3.0;
constexpr double kChaseLimit = 25.0;
// Game seconds without progress while steering that count as stuck against a bound or a prop.
constexpr double kStuckLimit = 1.0;
// The magnet leaves the drop area this far past its edge (world units) before coming back, after
// waiting this long (game seconds) inside it for a drop that does not start.
constexpr float kLeaveMargin = 2.0f;
constexpr double kInsideLimit = 0.25;
// In the arena the robot walks until its target lies within this share of its attack radius.
constexpr float kArenaApproach = 0.7f;
// Share of the way from the pick-up sphere's centre to the carry point where the bot holds a part.
constexpr float kTowardsCarry = 0.5f;
// Game seconds between searches while no part is in reach.
constexpr double kSearchPause = 0.25;
// Seconds kept in hand when deciding the time left is just enough to reach the drop area.
constexpr float kDeliverMargin = 0.6f;
// Share of the countdown left at which its display turns red (a player who does not plan the way
// home notices then).
constexpr float kRedTimer = 0.2f;
// Arena: a second enemy closer than its own attack radius plus this margin is backed away from.
constexpr float kKiteMargin = 2.5f;
// Arena: the robot keeps this far inside the spread of the patrol points (world units).
constexpr float kArenaKeepIn = 1.0f;
// Arena: share of full health below which a heal pick-up is worth fetching.
constexpr float kHealBelow = 0.6f;
// Arena: a boost is fetched only with an enemy this close (world units), from at most this far.
constexpr float kBoostFightNear = 10.0f;
constexpr float kBoostDetour = 6.0f;
// Arena: a weapon pick-up is worth taking when it deals this much more per second than the one in hand.
constexpr float kBetterWeapon = 1.1f;
// Arena: game seconds between turns of the way round a target.
constexpr double kStrafeTurn = 2.5;
// Arena: game seconds between searches for pick-ups.
constexpr double kPickUpSearchPause = 0.25;

glm::vec2 XZ(const glm::vec3& v) { return {v.x, v.z}; }

// The wandering heading error at `now`: from `from` to `to` over `period` seconds from `start`.
float NoiseAngleAt(float from, float to, double start, double period, double now) {
    const double t = std::clamp((now - start) / period, 0.0, 1.0);
    return from + (to - from) * static_cast<float>(t);
}

// MAGBOTS_BOT_DEBUG set (with --trace): the bot traces its view of every frame while it steers.
bool DebugTrace() {
    static const bool on = std::getenv("MAGBOTS_BOT_DEBUG") != nullptr;
    return on;
}

std::uint64_t Bits(engine::ObjectId id) {
    return (static_cast<std::uint64_t>(id.index) << 32) | id.generation;
}

// The world centre (x, z) and radius of the magnet's pick-up sphere; the magnet's own position
// (`magnetXZ`) and a radius of 1 when the scene has none.
void PickUpSphere(const game::Magnet& magnet, glm::vec2 magnetXZ, ShapeWalk& walk, glm::vec2& centre, float& radius) {
    centre = magnetXZ;
    radius = 1.0f;
    if (!magnet.magnet) return;
    if (const auto* s = magnet.magnet->GetComponent<engine::SphereCollider>()) {
        const engine::ColliderWorldShape w = walk.Of(*s);
        if (w.valid()) {
            centre = XZ(w.position);
            radius = w.radius;
        }
    }
}

// The drop area's centre (x, z) and a radius inside which the magnet surely touches it. `cache`
// keeps the area found last: a level has one, so it is searched for again only once that one is
// gone, hidden or retagged (a scene search compares the tag of every object, every frame).
bool DropArea(engine::Scene& scene, engine::Ref<engine::GameObject>& cache, ShapeWalk& walk, glm::vec2& centre,
              float& radius) {
    engine::GameObject* area = cache.get();
    if (!area || area->scene() != &scene || area->destroyed() || !area->activeInHierarchy() ||
        !area->CompareTag("DropArea")) {
        area = scene.FindWithTag("DropArea");
        cache = area;
    }
    if (!area) return false;
    if (const auto* c = area->GetComponent<engine::Collider>()) {
        const engine::ColliderWorldShape w = walk.Of(*c);
        if (w.valid()) {
            centre = XZ(w.position);
            radius = w.shape == engine::ColliderShape::Sphere ? w.radius : std::min(w.halfExtents.x, w.halfExtents.z);
            return true;
        }
    }
    centre = XZ(area->transform().position());
    radius = 0.5f;
    return true;
}

}  // namespace

Bot::Bot(engine::Engine& engine, Thumb& thumb, std::FILE* trace) : eng_(engine), thumb_(thumb), trace_(trace) {
    pickUps_.reserve(16);
}

void Bot::SetPersona(Persona persona, std::uint64_t seed) {
    persona_ = persona;
    traits_ = &TraitsOf(persona);
    rng_.seed(seed * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(persona) + 1);
    ResetHand();
}

void Bot::ResetHand() {
    delayHead_ = delayCount_ = 0;
    acting_ = {};
    noiseFrom_ = noiseTo_ = 0.0f;
    noiseStart_ = noiseNext_ = 0.0;
}

float Bot::NoiseAngle(double now) {
    const float amplitude = traits_->steerNoise;
    if (amplitude <= 0.0f) return 0.0f;
    const double period = std::max(traits_->noisePeriod, 0.05);
    if (now >= noiseNext_) {
        noiseFrom_ = NoiseAngleAt(noiseFrom_, noiseTo_, noiseStart_, period, now);
        noiseTo_ = std::uniform_real_distribution<float>(-amplitude, amplitude)(rng_);
        noiseStart_ = now;
        noiseNext_ = now + period;
    }
    return NoiseAngleAt(noiseFrom_, noiseTo_, noiseStart_, period, now);
}

void Bot::Act(Command wanted, bool arena) {
    const double now = eng_.time().time();
    if (traits_->reactionSeconds > 0.0) {
        // Queue what the bot wants now; carry out what it wanted a reaction time ago.
        if (delayCount_ == kDelaySlots) {
            delayHead_ = (delayHead_ + 1) % kDelaySlots;
            --delayCount_;
        }
        delay_[(delayHead_ + delayCount_) % kDelaySlots] = {now, wanted};
        ++delayCount_;
        while (delayCount_ > 0 && delay_[delayHead_].at <= now - traits_->reactionSeconds) {
            acting_ = delay_[delayHead_].command;
            delayHead_ = (delayHead_ + 1) % kDelaySlots;
            --delayCount_;
        }
    } else {
        acting_ = wanted;
    }
    if (!acting_.hold) {
        thumb_.Release();
        return;
    }
    glm::vec2 w = acting_.dir;
    if (const float a = NoiseAngle(now); a != 0.0f) {
        const float c = std::cos(a), s = std::sin(a);
        w = {w.x * c - w.y * s, w.x * s + w.y * c};
    }
    if (arena) {
        ArenaSteerNow(w);
    } else {
        SteerNow(w);
    }
}

void Bot::Trace(const char* format, ...) const {
    if (!trace_) return;
    std::fprintf(trace_, "[%9.2f] bot: ", eng_.time().unscaledTime());
    va_list args;
    va_start(args, format);
    std::vfprintf(trace_, format, args);
    va_end(args);
    std::fputc('\n', trace_);
}

void Bot::BeginAttempt() {
    goal_ = Goal::Collect;
    target_ = -1;
    waitSince_ = stuckSince_ = -1.0;
    nextSearch_ = 0.0;
    insideSince_ = -1.0;
    leaving_ = false;
    wasDropping_ = false;
    targeted_ = givenUp_ = deliveries_ = 0;
    dropArea_.reset();
    ResetHand();
    // The first card of the game shows when play first starts on the first level.
    readUntil_ = -1.0;
    readPending_ = traits_->readSeconds > 0.0 && game::SA::SaveData && game::SA::SaveData->level == 0 &&
                   game::SA::SaveData->tutorial == 0;
    parts_.clear();
    std::vector<game::Collectables*> found;
    eng_.activeScene().FindObjectsOfType<game::Collectables>(found);
    parts_.reserve(found.size());
    for (game::Collectables* c : found) parts_.push_back({engine::Ref<game::Collectables>(*c), false});
    Trace("attempt begins with %zu parts lying", parts_.size());
}

bool Bot::HasBuildPhase() const {
    return game::PlayerScript::Instance && game::Magnet::Instance && game::LevelTimer::Instance &&
           game::PlayerScript::Instance->joystick;
}

game::UpgradeManager* Bot::ChooseUpgrade() const {
    game::GameManager* gm = game::GameManager::instance;
    if (!gm) return nullptr;
    // The shop tutorial makes the buttons free and opens one at a time: take the open one.
    for (const engine::Ref<game::UpgradeManager>& ref : gm->upgrades) {
        game::UpgradeManager* u = ref.get();
        if (!u || !u->isTutorial || u->isMaxLevel || !u->gameObject().activeInHierarchy() || !u->button) continue;
        if (u->button->enabled() && thumb_.CanTap(u->button->gameObject())) return u;
    }
    game::UpgradeManager* best = nullptr;
    for (const engine::Ref<game::UpgradeManager>& ref : gm->upgrades) {
        game::UpgradeManager* u = ref.get();
        if (!u || !u->gameObject().activeInHierarchy() || u->isMaxLevel || !u->HaveMoney()) continue;
        if (!u->button || !u->button->enabled() || !thumb_.CanTap(u->button->gameObject())) continue;
        // Time and capacity decide how many parts arrive (the robot's health follows the delivered
        // share), power how hard the robot hits in the arena: all three help, the cheapest first.
        if (!best || u->buyCost < best->buyCost) best = u;
    }
    return best;
}

bool Bot::Lying(const Part& p) const {
    const game::Collectables* c = p.part.get();
    if (!c || p.givenUp || c->IsCollected()) return false;
    const game::Magnet* m = game::Magnet::Instance;
    if (!m || game::ToInt(c->GetPartStage()) > game::ToInt(m->GetPartStage())) return false;
    return c->gameObject().activeInHierarchy();
}

glm::vec2 Bot::ClampToBounds(glm::vec2 car) const {
    const game::PlayerScript* p = game::PlayerScript::Instance;
    if (!p) return car;
    return {std::clamp(car.x, p->xClamp.x, p->xClamp.y), std::clamp(car.y, p->zClamp.x, p->zClamp.y)};
}

int Bot::NearestPart(glm::vec2 magnetXZ, glm::vec2 offset, float reach) const {
    int best = -1;
    float bestD = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        if (!Lying(parts_[i])) continue;
        const glm::vec2 q = XZ(parts_[i].part->transform().position());
        // Where the car must stand to hold its magnet over the part, and whether the bounds allow it.
        const glm::vec2 stand = ClampToBounds(q - offset);
        if (glm::length(stand + offset - q) > reach * kStopShare) continue;
        const float d = glm::length(q - magnetXZ);
        if (d < bestD) {
            bestD = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void Bot::Steer(glm::vec2 w) { Act({glm::length(w) >= 1e-4f, w}, false); }

void Bot::SteerNow(glm::vec2 w) {
    const float len = glm::length(w);
    if (len < 1e-4f) {
        thumb_.Release();
        return;
    }
    w /= len;
    const game::PlayerScript* p = game::PlayerScript::Instance;
    const engine::VirtualJoystick* stick = p ? p->joystick.get() : nullptr;
    if (!stick) return;
    const float travel = stick->radiusPixels() * kDeflection;
    if (thumb_.down()) {
        const glm::vec2 heading(p->moveDir.x, p->moveDir.z);
        const float hl = glm::length(heading);
        const float angle = hl > 1e-4f ? std::acos(std::clamp(glm::dot(heading / hl, w), -1.0f, 1.0f)) : 3.2f;
        if (angle > kRepressAngle) {
            // Lift now; the next frame touches again pointing the new way.
            thumb_.Release();
            return;
        }
        // Stick x is world x and stick y (screen up) is world z.
        thumb_.MoveTo(thumb_.pressedAt() + w * travel);
        return;
    }
    glm::vec2 at;
    if (!thumb_.FreeSpot(at)) return;
    thumb_.Press(at);
    thumb_.MoveTo(at + w * travel);
}

void Bot::Stop() { Act({}, false); }

void Bot::EndBuild() {
    thumb_.Release();
    ResetHand();
}

void Bot::ArenaFrame() {
    const Command c = ArenaCommand();
    // The idle player's thumb never comes down in the arena.
    if (!traits_->arenaStick) {
        thumb_.Release();
        return;
    }
    Act(c, true);
}

void Bot::ArenaSteerNow(glm::vec2 w) {
    const game::PlayerTouchMovement* control = game::PlayerTouchMovement::Instance;
    const float len = glm::length(w);
    if (!control || len < 1e-4f) {
        thumb_.Release();
        return;
    }
    // The arena's joystick: stick x is world x, stick y is world z; half its width is the travel.
    const float travel = control->JoystickSize.x * 0.5f * kDeflection;
    if (!thumb_.down()) {
        glm::vec2 spot;
        if (!thumb_.FreeSpot(spot)) return;
        thumb_.Press(spot);
    }
    thumb_.MoveTo(thumb_.pressedAt() + w / len * travel);
}

namespace {

// Damage per second of a weapon with that damage per hit and interval, plus the robot's flat bonus.
float PerSecond(float damage, float interval, float bonus) { return (damage + bonus) / std::max(interval, 0.05f); }

// Distance of `p` from the segment a..b and how far along it (0..1) its nearest point lies.
float FromSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float& along) {
    const glm::vec2 ab = b - a;
    const float l2 = glm::dot(ab, ab);
    along = l2 > 1e-6f ? std::clamp(glm::dot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * along));
}

}  // namespace

Bot::Command Bot::ArenaCommand() {
    const game::GameManager* gm = game::GameManager::instance;
    const game::PlayerTouchMovement* control = game::PlayerTouchMovement::Instance;
    engine::GameObject* robot = gm ? gm->robot.get() : nullptr;
    if (DebugTrace())
        Trace("arena: robot %s (active %d, self %d, parent %s) control %s canRobotMove %d", robot ? "set" : "missing",
              robot && robot->activeInHierarchy() ? 1 : 0, robot && robot->activeSelf() ? 1 : 0,
              robot && robot->transform().parent() ? robot->transform().parent()->gameObject().name.c_str() : "-",
              control ? "up" : "missing", control && control->canRobotMove ? 1 : 0);
    if (!robot || !control || !control->canRobotMove || !robot->activeInHierarchy()) return {};
    const glm::vec2 at = XZ(robot->transform().position());
    enemies_.clear();
    eng_.activeScene().FindAllWithTag("RobotEnemy", enemies_);
    // Each place is read once (nothing moves while the bot decides).
    const engine::GameObject* nearest = nullptr;
    const engine::GameObject* second = nullptr;
    glm::vec2 nearestAt{0.0f}, secondAt{0.0f};
    float best = std::numeric_limits<float>::max(), secondBest = best;
    for (const engine::GameObject* e : enemies_) {
        if (!e->activeInHierarchy()) continue;
        if (const auto* r = e->GetComponent<game::Robot>(); r && r->died) continue;
        const glm::vec2 p = XZ(e->transform().position());
        const float d = glm::length(p - at);
        if (d < best) {
            second = nearest;
            secondAt = nearestAt;
            secondBest = best;
            best = d;
            nearest = e;
            nearestAt = p;
        } else if (d < secondBest) {
            secondBest = d;
            second = e;
            secondAt = p;
        }
    }
    const auto* self = robot->GetComponent<game::Robot>();
    const float radius = self ? self->radius : 4.0f;
    const float reach = radius * kArenaApproach;
    if (DebugTrace())
        Trace("arena: robot at (%.1f %.1f) health %d/%d %s, %zu enemies, nearest %.1f away, second %.1f, reach %.1f",
              at.x, at.y, self ? self->CurrentHealth() : 0, self ? self->MaxHealth() : 0,
              self ? game::ToString(self->selectedWeapon).data() : "-", enemies_.size(), nearest ? best : -1.0f,
              second ? secondBest : -1.0f, reach);
    if (!nearest) return {};
    const glm::vec2 target = nearestAt;

    // Pick-ups: a search a few times a second (they only disappear, when taken).
    const double now = eng_.time().time();
    if (now >= nextPickUpSearch_ || now < nextPickUpSearch_ - 1.0) {
        nextPickUpSearch_ = now + kPickUpSearchPause;
        pickUps_.clear();
        found_.clear();
        eng_.activeScene().FindAllWithTag("PowerUP", found_);
        for (engine::GameObject* g : found_) pickUps_.emplace_back(*g);
        std::vector<game::Weapon*>& weapons = weaponScratch_;
        weapons.clear();
        eng_.activeScene().FindObjectsOfType<game::Weapon>(weapons);
        for (game::Weapon* w : weapons) pickUps_.emplace_back(w->gameObject());
    }
    const float health = self && self->MaxHealth() > 0 ? static_cast<float>(self->CurrentHealth()) / self->MaxHealth() : 1.0f;
    const float bonus = self ? self->bonusDamage : 0.0f;
    const float holding = self ? PerSecond(self->currentDamage, self->fireRate, bonus) : 0.0f;
    const engine::GameObject* fetch = nullptr;
    glm::vec2 fetchAt{0.0f};
    float fetchScore = std::numeric_limits<float>::max();
    for (const engine::Ref<engine::GameObject>& ref : pickUps_) {
        const engine::GameObject* g = ref.get();
        if (!g || !g->activeInHierarchy()) continue;
        bool wanted = true;
        float detour = traits_->pickUpDetour;
        if (const auto* pu = g->GetComponent<game::PowerUP>()) {
            if (pu->powerUP == game::PowerUPs::health) {
                wanted = self && self->CurrentHealth() < self->MaxHealth() &&
                         (traits_->pickUpsOnTheWayOnly || health < kHealBelow);
            } else if (!traits_->pickUpsOnTheWayOnly) {
                // A boost lasts seconds: worth it only with a fight about to start, and close by.
                wanted = best < kBoostFightNear;
                detour = std::min(detour, kBoostDetour);
            }
        } else if (const auto* w = g->GetComponent<game::Weapon>()) {
            if (!self || w->weapon == self->selectedWeapon) continue;
            wanted = traits_->pickUpsOnTheWayOnly || PerSecond(w->damage, w->firerate, bonus) > holding * kBetterWeapon;
        } else {
            continue;
        }
        if (!wanted) continue;
        const glm::vec2 q = XZ(g->transform().position());
        float score;
        if (traits_->pickUpsOnTheWayOnly) {
            // Only what lies on the straight way to the enemy, ahead of the robot.
            float along = 0.0f;
            score = FromSegment(q, at, target, along);
            if (score > traits_->pickUpDetour || along <= 0.0f || best <= reach) continue;
        } else {
            score = glm::length(q - at);
            if (score > detour) continue;
        }
        if (score < fetchScore) {
            fetchScore = score;
            fetch = g;
            fetchAt = q;
        }
    }
    if (fetch) return {true, fetchAt - at};

    glm::vec2 w{0.0f};
    const glm::vec2 toTarget = (target - at) / std::max(best, 1e-3f);
    if (traits_->kites && second) {
        const auto* other = second->GetComponent<game::Robot>();
        const float otherRadius = other ? other->radius : 4.0f;
        const float otherReach = otherRadius + kKiteMargin;
        // Backing away only pays while the robot outranges that enemy; otherwise it just loses time.
        if (secondBest < otherReach && radius > otherRadius) {
            // Back away from the second enemy, keeping the first one in range.
            w = (at - secondAt) / std::max(secondBest, 1e-3f);
            if (best > reach) w += toTarget;
        }
    }
    if (w == glm::vec2(0.0f)) {
        const auto* enemy = nearest->GetComponent<game::Robot>();
        const float enemyRadius = enemy ? enemy->radius : 4.0f;
        if (best > reach) {
            w = toTarget;
        } else if (traits_->kites && enemyRadius + 0.5f < radius && best < enemyRadius + 0.5f) {
            // A melee enemy: step back out of its reach while it stays in ours.
            w = -toTarget;
        } else if (traits_->kites && second) {
            // In reach with more enemies about: circle the target, so that the others' shots, aimed
            // where the robot stood, miss; the way round turns every few seconds.
            if (now >= strafeTurn_) {
                strafeSign_ = -strafeSign_;
                strafeTurn_ = now + kStrafeTurn;
            }
            w = glm::vec2(-toTarget.y, toTarget.x) * strafeSign_;
        }
    }
    if (w == glm::vec2(0.0f)) return {};
    if (traits_->kites && game::ArenaPatrolling::Instance) {
        // Stay within the patrol points' spread, off the fence, where backing away ends.
        glm::vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
        for (const engine::Ref<engine::GameObject>& p : game::ArenaPatrolling::Instance->patrolPoints)
            if (const engine::GameObject* g = p.get()) {
                const glm::vec2 q = XZ(g->transform().position());
                lo = glm::min(lo, q);
                hi = glm::max(hi, q);
            }
        if (lo.x <= hi.x) {
            lo += kArenaKeepIn;
            hi -= kArenaKeepIn;
            if (at.x < lo.x) w.x += 1.0f;
            if (at.x > hi.x) w.x -= 1.0f;
            if (at.y < lo.y) w.y += 1.0f;
            if (at.y > hi.y) w.y -= 1.0f;
        }
    }
    return {true, w};
}

void Bot::Frame() {
    game::PlayerScript* player = game::PlayerScript::Instance;
    game::Magnet* magnet = game::Magnet::Instance;
    game::LevelTimer* timer = game::LevelTimer::Instance;
    if (!player || !magnet || !timer) return;
    const double now = eng_.time().time();
    if (readPending_) {
        readPending_ = false;
        readUntil_ = now + traits_->readSeconds;
        Trace("reads the first card for %.1f s", traits_->readSeconds);
    }
    if (readUntil_ >= 0.0 && now < readUntil_) {
        thumb_.Release();
        return;
    }

    // Unloading: the car may not move; the thumb rests.
    if (magnet->dropping() || !player->canPlayerMove) {
        if (magnet->dropping() && !wasDropping_) {
            ++deliveries_;
            Trace("drop of %d parts", magnet->collectedAmount);
        }
        wasDropping_ = magnet->dropping();
        leaving_ = false;
        insideSince_ = -1.0;
        Stop();
        goal_ = Goal::Collect;
        target_ = -1;
        return;
    }
    wasDropping_ = false;

    const glm::vec2 car = XZ(player->transform().position());
    glm::vec2 sphere;
    float reach;
    const glm::vec3 magnetAt = magnet->transform().position();
    const glm::vec2 magnetPos = XZ(magnetAt);
    PickUpSphere(*magnet, magnetPos, pickUpWalk_, sphere, reach);
    // Where a part should lie for a quick pull: between the sphere's centre and the carry point (the
    // crane's arm tip stands off to one side), so its way to the carry point stays inside the sphere.
    const glm::vec2 carry = XZ(magnet->GetMovePos(magnetAt));
    if (glm::length(carry - sphere) < reach) sphere = glm::mix(sphere, carry, kTowardsCarry);
    const glm::vec2 offset = sphere - car;

    // Stuck: steering but not moving (a bound or a prop in the way): give the target up.
    if (thumb_.down() && glm::length(car - lastCar_) < 1e-3f) {
        if (stuckSince_ < 0.0) stuckSince_ = now;
    } else {
        stuckSince_ = -1.0;
    }
    lastCar_ = car;

    glm::vec2 drop{0.0f};
    float dropRadius = 0.5f;
    const bool haveDrop = DropArea(eng_.activeScene(), dropArea_, dropWalk_, drop, dropRadius);
    const float toDrop = std::max(0.0f, glm::length(drop - magnetPos) - dropRadius * 0.5f);
    const float eta = toDrop / std::max(player->moveSpeed, 0.1f) + kDeliverMargin;

    if (target_ >= 0 && !Lying(parts_[static_cast<std::size_t>(target_)])) {
        target_ = -1;
        waitSince_ = -1.0;
    }
    const bool carrying = magnet->collectedAmount > 0;
    const bool homeTime = traits_->plansDelivery ? timer->timer <= eta : timer->Fill() < kRedTimer;
    if (goal_ == Goal::Collect && carrying && haveDrop && (magnet->isFull() || homeTime)) {
        goal_ = Goal::Deliver;
        Trace("deliver %d/%d with %.1f s left, %.1f to go", magnet->collectedAmount, magnet->maxCollectable,
              timer->timer, toDrop);
    }
    if (goal_ == Goal::Collect && target_ < 0 && now >= nextSearch_) {
        target_ = NearestPart(sphere, offset, reach);
        // With nothing in reach, look again a little later rather than every frame.
        nextSearch_ = target_ < 0 ? now + kSearchPause : now;
        targetSince_ = now;
        waitSince_ = -1.0;
        if (target_ >= 0) {
            ++targeted_;
            const game::Collectables& c = *parts_[static_cast<std::size_t>(target_)].part;
            Trace("target stage %d part %.1f away (magnet stage %d, %d/%d carried)", game::ToInt(c.GetPartStage()) + 1,
                  glm::length(XZ(c.transform().position()) - sphere), game::ToInt(magnet->GetPartStage()) + 1,
                  magnet->collectedAmount, magnet->maxCollectable);
        } else if (carrying && haveDrop) {
            goal_ = Goal::Deliver;
            Trace("nothing more to take: deliver %d", magnet->collectedAmount);
        }
    }

    if (goal_ == Goal::Deliver) {
        if (DebugTrace())
            Trace("deliver: car (%.2f %.2f) magnet (%.2f %.2f) drop (%.2f %.2f) r %.2f down %d heading (%.2f %.2f) bounds x %.1f..%.1f z %.1f..%.1f",
                  car.x, car.y, magnetPos.x, magnetPos.y, drop.x, drop.y, dropRadius, thumb_.down() ? 1 : 0,
                  player->moveDir.x, player->moveDir.z, player->xClamp.x, player->xClamp.y, player->zClamp.x,
                  player->zClamp.y);
        if (stuckSince_ >= 0.0 && now - stuckSince_ > kStuckLimit) Stop();  // let it re-aim
        // A drop starts when the magnet enters the area; one already inside (it came in empty, or the
        // car started there) must leave and come back.
        const float fromCentre = glm::length(drop - magnetPos);
        if (leaving_) {
            if (fromCentre > dropRadius + kLeaveMargin) leaving_ = false;
        } else if (fromCentre < dropRadius * 0.5f) {
            if (insideSince_ < 0.0) insideSince_ = now;
            if (now - insideSince_ > kInsideLimit) {
                leaving_ = true;
                Trace("in the drop area without a drop: leave and come back");
            }
        } else {
            insideSince_ = -1.0;
        }
        if (leaving_) {
            const glm::vec2 away = fromCentre > 1e-3f ? magnetPos - drop : glm::vec2(1.0f, 0.0f);
            Steer(away);
            return;
        }
        Steer(drop - magnetPos);
        return;
    }
    if (target_ < 0) {
        Stop();
        return;
    }
    Part& part = parts_[static_cast<std::size_t>(target_)];
    const glm::vec2 q = XZ(part.part->transform().position());
    const float d = glm::length(q - sphere);
    if (DebugTrace())
        Trace("car (%.1f %.1f) sphere (%.1f %.1f) part (%.1f %.1f) d %.2f reach %.2f down %d wait %d pulled %d heading (%.2f %.2f)",
              car.x, car.y, sphere.x, sphere.y, q.x, q.y, d, reach, thumb_.down() ? 1 : 0, waitSince_ >= 0.0 ? 1 : 0,
              part.part->IsStarted() ? 1 : 0, player->moveDir.x, player->moveDir.z);
    if (DebugTrace()) {
        const glm::vec3 mp = magnet->GetMovePos(), pp = part.part->transform().position();
        Trace("  carry point (%.2f %.2f %.2f) part (%.2f %.2f %.2f) 3d %.2f form3 %d", mp.x, mp.y, mp.z, pp.x, pp.y, pp.z,
              glm::length(mp - pp), magnet->inStage3Form() ? 1 : 0);
    }
    const bool stuck = stuckSince_ >= 0.0 && now - stuckSince_ > kStuckLimit;
    if (stuck || now - targetSince_ > kChaseLimit ||
        (waitSince_ >= 0.0 && now - waitSince_ > kWaitLimit)) {
        part.givenUp = true;
        ++givenUp_;
        Trace("gave up a part %.1f away (%s)", d, stuck ? "stuck" : "too long");
        target_ = -1;
        waitSince_ = stuckSince_ = -1.0;
        Stop();
        return;
    }
    // Close enough, or already gliding in: stand still so the pull can finish (moving the car swings
    // the crane's arm and the sphere with it, and a chase around the part never ends).
    if (d <= reach * kStopShare || (part.part->IsStarted() && d <= reach * kPulledStopShare)) {
        if (waitSince_ < 0.0) waitSince_ = now;
        Stop();
        return;
    }
    waitSince_ = -1.0;
    Steer(q - sphere);
}

namespace {

// FNV-1a over the values fed in; floats are quantised to a thousandth first, so the digest does not
// depend on the last bits of a sum.
struct Digest {
    std::uint64_t h = 1469598103934665603ull;
    void Add(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= (v >> (i * 8)) & 0xFFu;
            h *= 1099511628211ull;
        }
    }
    void Add(float f) { Add(static_cast<std::uint64_t>(static_cast<std::int64_t>(std::lround(f * 1000.0f)))); }
    void Add(const glm::vec3& v) {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    void Add(int i) { Add(static_cast<std::uint64_t>(static_cast<std::int64_t>(i))); }
    void Add(bool b) { Add(static_cast<std::uint64_t>(b ? 1 : 0)); }
};

}  // namespace

std::uint64_t Bot::StateHash() const {
    Digest d;
    d.Add(static_cast<int>(parts_.size()));
    for (const Part& p : parts_) {
        const game::Collectables* c = p.part.get();
        d.Add(c != nullptr);
        if (!c) continue;
        d.Add(c->gameObject().activeInHierarchy());
        d.Add(c->IsCollected());
        d.Add(game::ToInt(c->GetPartStage()));
        d.Add(c->transform().position());
    }
    if (const game::PlayerScript* p = game::PlayerScript::Instance) d.Add(p->transform().position());
    if (const game::Magnet* m = game::Magnet::Instance) {
        d.Add(m->collectedAmount);
        d.Add(m->maxCollectable);
        d.Add(game::ToInt(m->GetPartStage()));
    }
    if (const game::GameManager* gm = game::GameManager::instance) {
        d.Add(gm->collectedParts);
        d.Add(gm->TotalNeededParts);
        for (int s = 0; s < kStages; ++s) d.Add(gm->StageDone(s));
    }
    if (const game::LevelTimer* t = game::LevelTimer::Instance) d.Add(t->timer);
    if (game::SA::SaveData) d.Add(game::SA::SaveData->money);
    return d.h;
}

bool Bot::Observe(Snapshot& out) const {
    const game::Magnet* magnet = game::Magnet::Instance;
    const game::GameManager* gm = game::GameManager::instance;
    if (!magnet || !gm) return false;
    out.dropping = magnet->dropping();
    out.collectedAmount = magnet->collectedAmount;
    for (const engine::Ref<engine::GameObject>& ref : magnet->collectedObjects) {
        CarriedPart c;
        if (const engine::GameObject* go = ref.get()) {
            c.id = Bits(go->id());
            const auto* col = go->GetComponent<game::Collectables>();
            c.saysLying = col && !col->IsCollected();
        }
        out.carried.push_back(c);
    }
    for (int s = 0; s < kStages; ++s) out.stageDone[static_cast<std::size_t>(s)] = gm->StageDone(s);
    out.magnetStage = game::ToInt(magnet->GetPartStage());
    out.stage2Form = magnet->inStage2Form();
    out.stage3Form = magnet->inStage3Form();
    if (const game::LevelSpawnManager* lsm = game::LevelSpawnManager::scr) {
        out.indices.push_back({"level template", lsm->levelName - 1, lsm->levelCount});
    }
    return true;
}

}  // namespace sim
