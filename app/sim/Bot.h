// The bot's play policy for the build phase: drive to the nearest part the magnet can take, deliver
// when the magnet is full or when the time left is just enough to reach the drop area, and between
// attempts buy the cheapest useful upgrade. It acts only through the thumb (touch input); it reads the
// scene to decide, as a player reads the screen.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/sim/BotPersona.h"
#include "app/sim/Invariants.h"
#include "app/sim/Thumb.h"
#include "engine/core/Core.h"
#include "engine/physics/Collider.h"

namespace game {
class Collectables;
class UpgradeManager;
class Weapon;
}  // namespace game

namespace sim {

// A collider's world shape read again and again, through a pose walk kept for it: bit for bit
// Collider::ComputeWorldShape(), from what still stands of the last walk. Another collider starts the
// walk afresh.
struct ShapeWalk {
    engine::ObjectId collider;
    engine::ColliderPoseWalk walk;
    engine::ColliderWorldShape Of(const engine::Collider& c) {
        if (!(collider == c.id())) {
            collider = c.id();
            walk.Clear();
        }
        return c.ComputeWorldShape(walk);
    }
};

class Bot {
public:
    Bot(engine::Engine& engine, Thumb& thumb, std::FILE* trace);

    // The player model to play as (default skilled); `seed` seeds its steering noise, so the same
    // seed plays the same game.
    void SetPersona(Persona persona, std::uint64_t seed);
    Persona persona() const { return persona_; }

    // A fresh game scene is up (its level spawned): forget the last attempt, list the level's parts.
    void BeginAttempt();
    // The upgrade button to tap next before the start: the cheapest affordable one (time, capacity
    // or power), or null; while the shop tutorial runs, the button it opened.
    game::UpgradeManager* ChooseUpgrade() const;
    // During the build phase, before each frame: puts the thumb where it should be for that frame.
    void Frame();
    // The build phase is over: lifts the thumb.
    void EndBuild();
    // During the arena fight, before each frame: walks the robot towards the nearest living enemy and
    // stands once it is within the robot's attack radius (the robot aims and fires by itself). As the
    // persona plays: the skilled player also backs away from a second enemy and takes pick-ups near it,
    // the novice takes only pick-ups on its way, the idle player never touches the stick.
    void ArenaFrame();

    // Fills the invariant snapshot from the live scene; false when there is no build phase to look at.
    bool Observe(Snapshot& out) const;
    // Whether the scene holds a build phase (vehicle, magnet and countdown) the bot can drive.
    bool HasBuildPhase() const;

    // A 64-bit digest of the build phase's state (every part's pose and state, the vehicle, the
    // magnet, the director's counts, the countdown, the money), for golden runs: the same seed and
    // game give the same digest, a change that alters play changes it.
    std::uint64_t StateHash() const;

    // Counters of the attempt, for the trace and the tests.
    int partsTargeted() const { return targeted_; }
    int partsGivenUp() const { return givenUp_; }
    int deliveries() const { return deliveries_; }

private:
    enum class Goal { Collect, Deliver };
    // What the thumb should do: hold the stick towards a world direction (x, z), or rest.
    struct Command {
        bool hold = false;
        glm::vec2 dir{0.0f};
    };
    struct Delayed {
        double at = 0.0;
        Command command;
    };
    struct Part {
        engine::Ref<game::Collectables> part;
        bool givenUp = false;
    };

    void Trace(const char* format, ...) const;
    // Holds the stick towards a world direction (x, z), re-pressing the thumb when the heading must
    // turn far (a new touch snaps the heading to the stick; holding only turns it slowly).
    void Steer(glm::vec2 worldDirection);
    void Stop();
    // The persona's hand between the wanted command and the thumb: its reaction delay and heading
    // noise. `arena` picks the arena's stick (the build phase's otherwise).
    void Act(Command wanted, bool arena);
    void SteerNow(glm::vec2 worldDirection);
    void ArenaSteerNow(glm::vec2 worldDirection);
    void ResetHand();
    float NoiseAngle(double now);
    // The arena policy's wanted command for this frame.
    Command ArenaCommand();
    // The nearest lying part the magnet can take and the car can bring its magnet over; -1 if none.
    int NearestPart(glm::vec2 magnetXZ, glm::vec2 magnetOffset, float reach) const;
    glm::vec2 ClampToBounds(glm::vec2 carXZ) const;
    bool Lying(const Part& p) const;

    engine::Engine& eng_;
    Thumb& thumb_;
    std::FILE* trace_;
    std::vector<Part> parts_;
    engine::Ref<engine::GameObject> dropArea_;  // the level's drop area, as last found
    // The pose walks of the magnet's pick-up sphere and the drop area, read every build frame: a
    // walk keeps what still stands from the last one (bit for bit the full walk).
    ShapeWalk pickUpWalk_, dropWalk_;
    Persona persona_ = Persona::skilled;
    const PersonaTraits* traits_ = &TraitsOf(Persona::skilled);
    std::mt19937_64 rng_{0x5EEDu};
    // Reaction delay line: the wanted commands of the last frames, oldest first (a ring).
    static constexpr std::size_t kDelaySlots = 128;
    std::array<Delayed, kDelaySlots> delay_{};
    std::size_t delayHead_ = 0, delayCount_ = 0;
    Command acting_{};           // the command the thumb carries out now
    float noiseFrom_ = 0.0f, noiseTo_ = 0.0f;
    double noiseStart_ = 0.0, noiseNext_ = 0.0;
    double readUntil_ = -1.0;    // game time the first card is read until (< 0: no card to read)
    bool readPending_ = false;   // the card shows at the first build frame of this attempt
    std::vector<engine::GameObject*> enemies_;  // scratch of the arena search
    std::vector<engine::GameObject*> found_;    // scratch of the arena's pick-up search
    // The arena's pick-ups (power-ups and weapons), searched a few times a second.
    std::vector<engine::Ref<engine::GameObject>> pickUps_;
    std::vector<game::Weapon*> weaponScratch_;
    double nextPickUpSearch_ = 0.0;
    float strafeSign_ = 1.0f;    // way round the target: +1 anticlockwise, -1 clockwise
    double strafeTurn_ = 0.0;    // game time the way round turns next
    Goal goal_ = Goal::Collect;
    int target_ = -1;            // index into parts_
    double targetSince_ = 0.0;   // game time the current target was chosen
    double waitSince_ = -1.0;    // game time the car stopped over the target (< 0: not waiting)
    double nextSearch_ = 0.0;    // game time of the next search for a part
    double insideSince_ = -1.0;  // game time the magnet has been in the drop area without a drop
    bool leaving_ = false;       // driving out of the drop area to enter it again
    glm::vec2 lastCar_{0.0f};
    double stuckSince_ = -1.0;   // game time the car stopped making progress while steering
    bool wasDropping_ = false;
    int targeted_ = 0, givenUp_ = 0, deliveries_ = 0;
};

}  // namespace sim
