// Collectables: a robot part lying in a level. It picks one of its visual templates, learns its stage
// from that visual's Parts marker and counts itself into the director's stage counter; inside the
// magnet's pick-up volume (once the magnet has reached its stage) it glides to the carry point and is
// collected; when the magnet unloads, it jumps to the hologram, shrinks and disappears.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/buildphase/Parts.h"

namespace engine {
class GameObject;
class OutlineHighlight;
class Transform;
}  // namespace engine

namespace game {

class Collectables : public engine::Component {
public:
    // Raised after each collection; nothing in the game listens, it is there for scene events.
    static engine::Event<> OnCollected;

    float speed = 2.0f;  // pull speed, world units per second
    // Visual variants (template names, "Part/<stage>/<Variant>"); one is chosen at random.
    std::vector<std::string> gameObjects;
    // The visual in use: made at the first frame unless the scene set it.
    engine::Ref<engine::GameObject> spawned;
    // Tutorial arrow over this part (may be empty).
    engine::Ref<engine::GameObject> arrow;
    // Outline around the part; when the scene leaves it empty the first one on the part or its
    // visual is used.
    engine::Ref<engine::OutlineHighlight> highlightEffect;
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};     // once the magnet has reached this stage
    glm::vec4 outlineColorRed{1.0f, 0.0f, 0.0f, 1.0f};  // while the magnet's stage is too low

    // Sends a carried part to `dropArea` (the hologram piece being built): a jump, a shrink, then the
    // part is switched off 1 s later. A null target only detaches and switches the part off.
    void MoveToDrop(engine::Transform* dropArea);
    PartStage GetPartStage() const { return partStage; }
    bool IsCollected() const { return colledted; }
    bool IsStarted() const { return started; }
    bool IsDropping() const { return drop; }
    // Distance moved per physics step of the pull, fixed at the first qualifying contact.
    float PullStep() const { return step; }
    glm::vec3 RandomOffset() const { return randomPos; }

    void HandleStageChange(int newStage);
    void StartTutorial();
    void EndTutorial();
    void DisabeObject();

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    void StartCollectables();
    void SetOutline(const glm::vec4& color);
    // True when the magnet exists and has reached this part's stage.
    bool MagnetReaches() const;

    bool colledted = false;
    bool started = false;
    bool drop = false;
    engine::Ref<engine::Transform> dropArea;
    PartStage partStage = PartStage::stage1;
    glm::vec3 randomPos{0.0f};
    engine::Ref<engine::Transform> target;
    float step = 0.0f;
    engine::Ref<engine::Transform> home;  // the parent the part lay under (the level), taken at creation

    engine::EventToken stageToken_, tutorialToken_, tutorialEndToken_;
};

}  // namespace game
