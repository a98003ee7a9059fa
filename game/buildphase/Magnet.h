// Magnet: the component on the player's vehicle that carries collected robot parts. It owns the
// capacity, the parts carried now, the magnet's part stage (which parts it may pick up) and its look,
// which grows twice in a level: the two-head form, then the crane vehicle with an arm. At the drop
// area (or when time runs out) it hands its load to the hologram robot one part every 0.1 s.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/motion/TweenSystem.h"
#include "game/buildphase/Parts.h"

namespace engine {
class GameObject;
}

namespace game {

class Magnet : public engine::Component {
public:
    // The scene's magnet; a second one destroys itself at creation.
    static Magnet* Instance;
    // Raised by every stage rise with the new stage number (0..10), before any form switch.
    static engine::Event<int> stageChange;

    glm::vec4 color1{0.35f, 0.95f, 1.0f, 1.0f};  // outline of the magnet visuals while not full
    glm::vec4 color2{1.0f, 0.30f, 0.30f, 1.0f};  // outline while full
    // The parts carried now, in pick-up order (reserved to the capacity, so carrying never allocates).
    std::vector<engine::Ref<engine::GameObject>> collectedObjects;
    engine::Ref<engine::GameObject> parentCollected;  // carried parts hang under it
    int collectedAmount = 0;
    engine::Ref<engine::GameObject> magnet;  // holder of the pick-up sphere (SphereCollider, tag "Magnet")
    int maxCollectable = 5;                  // capacity, parts
    glm::vec3 sizeTextOffset{0.0f};          // offset of "Size UP!" from the level slider, pixels
    engine::Ref<engine::GameObject> levelSlider;     // UI element beside which "Size UP!" shows
    engine::Ref<engine::GameObject> particleObject;  // lightning around the magnet
    engine::Ref<engine::GameObject> magnet1;         // first head (with an outline)
    engine::Ref<engine::GameObject> magnet2;         // second head of the two-head form (with an outline)
    engine::Ref<engine::GameObject> vehicle;         // crane-vehicle look of the third form (with an outline)
    engine::Ref<engine::GameObject> player;          // car look of the first two forms
    engine::Ref<engine::GameObject> vehicleArm;      // arm tip of the crane; carry point of that form
    // Further lightning, scaled with the capacity bonus.
    std::vector<engine::Ref<engine::GameObject>> lightningParticles;
    std::vector<engine::Ref<engine::GameObject>> colliders;  // scene list; nothing reads it

    // A part that reached the carry point hands itself over.
    void Collected(engine::GameObject& collectedObj);
    // Capacity from the upgrade shop: the level's initial capacity plus the bought bonus.
    void SetCapacity(int size);
    bool isFull() const { return collectedAmount >= maxCollectable; }
    // End of time: unloads whatever is carried.
    void EndMagnet();
    void UpdateCapacityText();
    // One stage up (at most stage11); stageSkip 1 or 2 asks for the two-head or the crane form early.
    void UpgradePartStage(int stageSkip);
    PartStage GetPartStage() const { return stage; }
    // The carry point, world position.
    glm::vec3 GetMovePos() const;
    // The same, for a caller that has just read the magnet's own world position (`ownPosition` must
    // be transform().position() as it is now).
    glm::vec3 GetMovePos(const glm::vec3& ownPosition) const;
    // Starts the unloading when something is carried.
    void EnterDropArea();
    // Delivers at once whatever is still carried, finishing an unloading under way: the robot is built
    // from the delivered count when it is revealed, and the vehicle (with this magnet) is hidden then,
    // which would otherwise stop the unloading with parts still on board.
    void DeliverAll();

    bool dropping() const { return dropping_; }
    bool inStage2Form() const { return stage2; }
    bool inStage3Form() const { return stage3; }
    float VfxScale() const { return vfxScale; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void HandleMagnetFull(bool full);
    void UpgradeMagnet();
    void CheckCapacity();
    // The unloading: begins here, then Update hands over one part every 0.1 s of game time.
    void StartDrop();
    void DropNext();
    // The wait after a handed-over part is over: count it off and hand over the next.
    void StepDrop();
    void FinishDrop();
    void StageText();
    void SwitchStage2();
    void SwitchStage3();
    void ReserveCarried();

    PartStage stage = PartStage::stage1;
    bool stage2 = false;
    bool stage3 = false;
    glm::vec3 particleScale{1.0f};
    glm::vec3 colliderScale{1.0f};
    float vfxScale = 0.0f;

    bool dropping_ = false;
    std::size_t dropIndex_ = 0;  // next carried entry to hand over
    float dropWait_ = 0.0f;      // game seconds left before the next step of the unloading
    engine::Tween punch_;
    engine::EventToken fullToken_;
};

}  // namespace game
