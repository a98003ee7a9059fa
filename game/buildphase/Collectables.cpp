#include "game/buildphase/Collectables.h"

#include <glm/gtx/norm.hpp>

#include "engine/core/Core.h"
#include "engine/motion/TweenSystem.h"
#include "engine/physics/Collider.h"
#include "engine/render/OutlineHighlight.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/Magnet.h"
#include "game/buildphase/TutorialManager.h"
#include "game/frame/SA.h"

namespace game {

engine::Event<> Collectables::OnCollected;

namespace {
// A part this close to its pull target (world units) counts as caught, before it touches it.
constexpr float kCatchDistance = 1.3f;
// Local height a part settles back to when it leaves the pick-up volume uncaught.
constexpr float kRestHeight = 0.55f;
const std::string kDisabeObject = "DisabeObject";
}  // namespace

void Collectables::Awake() {
    home = transform().parent();
}

void Collectables::Start() {
    stageToken_ = Magnet::stageChange.Subscribe([this](int s) { HandleStageChange(s); });
    tutorialToken_ = TutorialManager::Action_tutorial1.Subscribe([this] { StartTutorial(); });
    tutorialEndToken_ = TutorialManager::Action_tutorial1end.Subscribe([this] { EndTutorial(); });

    if (!spawned) {
        if (gameObjects.empty()) {
            engine::Log::Warning("Collectables: part \"" + gameObject().name +
                                 "\" has no visual templates (gameObjects is empty); it counts as stage 1");
        } else {
            const int index = engine().random().Range(0, static_cast<int>(gameObjects.size()));
            engine::GameObject* visual = engine().templates().Instantiate(gameObjects[index], &transform());
            if (visual) {
                visual->transform().SetPosition(transform().position());
                spawned = visual;
            }
        }
    }
    engine::Random& random = engine().random();
    randomPos = glm::vec3(random.Range(-0.5f, 0.5f), random.Range(-0.3f, 0.3f), 0.0f);
    StartCollectables();
}

void Collectables::StartCollectables() {
    if (engine::GameObject* visual = spawned.get()) {
        if (Parts* marker = visual->GetComponent<Parts>())
            partStage = PartStageFromInt(ToInt(marker->stage));
        else
            engine::Log::Warning("Collectables: visual \"" + visual->name + "\" of part \"" +
                                 gameObject().name + "\" has no Parts marker; it counts as stage 1");
    }
    if (!highlightEffect) {
        highlightEffect = gameObject().GetComponent<engine::OutlineHighlight>();
        if (!highlightEffect && spawned)
            highlightEffect = spawned->GetComponentInChildren<engine::OutlineHighlight>(true);
    }
    if (GameManager::instance) GameManager::instance->AddStageCollectable(ToInt(partStage));
    // Stage-1 parts keep the colour their highlight was given; every later stage starts out of reach.
    if (partStage != PartStage::stage1) SetOutline(outlineColorRed);
}

void Collectables::SetOutline(const glm::vec4& color) {
    if (engine::OutlineHighlight* h = highlightEffect.get()) h->outlineColor = color;
}

void Collectables::HandleStageChange(int newStage) {
    if (newStage == ToInt(partStage)) SetOutline(outlineColor);
}

bool Collectables::MagnetReaches() const {
    const Magnet* m = Magnet::Instance;
    return m && ToInt(m->GetPartStage()) >= ToInt(partStage);
}

void Collectables::OnTriggerStay(engine::Collider& other) {
    if (!SA::IsGame() || colledted || !MagnetReaches() || !other.gameObject().CompareTag("Magnet")) return;
    Magnet& magnet = *Magnet::Instance;
    // Several parts may reach the carry point in one physics step, all of them from contacts found
    // before the first catch closed the volume: once the magnet is full the rest wait.
    if (magnet.isFull()) return;
    if (!started) {
        // Inside the physics step this is the fixed step, so the pull speed does not follow the frame rate.
        step = speed * engine().time().deltaTime();
        started = true;
    }
    const glm::vec3 goal = magnet.GetMovePos() + randomPos;
    const glm::vec3 here = transform().position();
    const glm::vec3 toGoal = goal - here;
    const float distance = glm::length(toGoal);
    const glm::vec3 next = (distance <= step || distance <= 0.0f) ? goal : here + toGoal * (step / distance);
    transform().SetPosition(next);
    if (glm::distance(next, goal) >= kCatchDistance) return;

    if (GameManager::instance) GameManager::instance->StageCollected(ToInt(partStage));
    SA::PlayHaptic(SA::HapticTypes::LightImpact);
    colledted = true;
    EndTutorial();
    // The director's stage completion above may have raised the magnet; it is still the same one.
    if (Magnet::Instance) Magnet::Instance->Collected(gameObject());
    if (!OnCollected.empty()) OnCollected.Raise();
}

void Collectables::OnTriggerExit(engine::Collider& other) {
    if (colledted || !MagnetReaches() || !other.gameObject().CompareTag("Magnet")) return;
    engine::DOLocalMoveY(transform(), kRestHeight, 0.25f);
}

void Collectables::MoveToDrop(engine::Transform* area) {
    // Off the magnet, keeping its world position: back under the level it lay in (whose child list
    // already has room for it, so a drop never grows a list), or the scene's root without one.
    transform().SetParent(home.get(), true);
    dropArea = area;
    drop = true;
    if (area) {
        engine::DOJump(transform(), area->position(), 2.0f, 1, 0.8f, false);
        engine::DOScale(transform(), glm::vec3(0.25f), 0.8f);
    }
    Invoke(kDisabeObject, 1.0f, [this] { DisabeObject(); });
}

void Collectables::DisabeObject() {
    gameObject().SetActive(false);
}

void Collectables::StartTutorial() {
    if (engine::GameObject* a = arrow.get()) a->SetActive(true);
}

void Collectables::EndTutorial() {
    if (engine::GameObject* a = arrow.get()) a->SetActive(false);
}

void Collectables::OnDisable() {
    Magnet::stageChange.Unsubscribe(stageToken_);
    stageToken_ = {};
}

void Collectables::OnDestroy() {
    Magnet::stageChange.Unsubscribe(stageToken_);
    TutorialManager::Action_tutorial1.Unsubscribe(tutorialToken_);
    TutorialManager::Action_tutorial1end.Unsubscribe(tutorialEndToken_);
    stageToken_ = tutorialToken_ = tutorialEndToken_ = {};
}

}  // namespace game
