#include "game/buildphase/Magnet.h"

#include <algorithm>

#include "engine/core/Core.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Platform.h"
#include "engine/render/OutlineHighlight.h"
#include "engine/ui/RectTransform.h"
#include "game/arena/DamageIndicator.h"
#include "game/buildphase/Collectables.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/HologramParts.h"
#include "game/buildphase/LevelTimer.h"
#include "game/buildphase/PlayerScript.h"
#include "game/levels/DataLimits.h"
#include "game/sound/Sfx.h"

namespace game {

Magnet* Magnet::Instance = nullptr;
engine::Event<int> Magnet::stageChange;

namespace {
// Game seconds between two parts of an unloading.
constexpr float kDropInterval = 0.1f;
// Carried entries reserved beyond the capacity: parts caught while an unloading counts down.
constexpr std::size_t kMinCarriedReserve = 64;

void SetOutlineOf(const engine::Ref<engine::GameObject>& go, const glm::vec4& color) {
    if (!go) return;
    if (auto* h = go->GetComponent<engine::OutlineHighlight>()) h->outlineColor = color;
}
}  // namespace

void Magnet::Awake() {
    if (Instance && Instance != this) {
        engine().Destroy(*this);
        return;
    }
    Instance = this;
    ReserveCarried();
}

void Magnet::Start() {
    fullToken_ = GameManager::MagnetFull.Subscribe([this](bool full) { HandleMagnetFull(full); });
    if (particleObject) particleScale = particleObject->transform().localScale();
    if (magnet) colliderScale = magnet->transform().localScale();
    CheckCapacity();
}

void Magnet::OnDisable() {
    GameManager::MagnetFull.Unsubscribe(fullToken_);
    fullToken_ = {};
}

void Magnet::OnDestroy() {
    GameManager::MagnetFull.Unsubscribe(fullToken_);
    fullToken_ = {};
    if (Instance == this) Instance = nullptr;
}

void Magnet::ReserveCarried() {
    // Never more than a level can hold: a capacity beyond it (a damaged curve) reserves no more.
    const std::size_t wanted =
        std::clamp<std::size_t>(2u * static_cast<std::size_t>(std::max(0, maxCollectable)),
                                kMinCarriedReserve, limits::kMaxLevelParts);
    if (collectedObjects.capacity() < wanted) collectedObjects.reserve(wanted);
}

// --- Capacity ---------------------------------------------------------------------------------------

void Magnet::CheckCapacity() {
    if (!magnet) return;
    if (auto* sphere = magnet->GetComponent<engine::SphereCollider>())
        sphere->SetIsTrigger(collectedAmount < maxCollectable);
}

void Magnet::UpdateCapacityText() {
    if (GameManager::instance) GameManager::instance->SetCapacityText(collectedAmount, maxCollectable);
}

void Magnet::SetCapacity(int size) {
    maxCollectable = size;
    ReserveCarried();
    UpgradeMagnet();
    UpdateCapacityText();
}

void Magnet::UpgradeMagnet() {
    const int initial = GameManager::instance ? GameManager::instance->initCapacity : maxCollectable;
    const int bonus = maxCollectable - initial;
    vfxScale = static_cast<float>(bonus) * 0.01f;
    for (const auto& l : lightningParticles)
        if (l) l->transform().SetLocalScale(glm::vec3(1.0f + 2.0f * vfxScale));
    if (particleObject) particleObject->transform().SetLocalScale(particleScale + glm::vec3(2.0f * vfxScale));
    const float c = static_cast<float>(std::clamp(bonus, 0, 20));
    const float s = c * 0.02f * 1.5f + 0.6f;
    if (magnet1) magnet1->transform().SetLocalScale(glm::vec3(s));
    if (magnet2) magnet2->transform().SetLocalScale(glm::vec3(s));
}

void Magnet::HandleMagnetFull(bool full) {
    const glm::vec4& color = full ? color2 : color1;
    SetOutlineOf(magnet1, color);
    SetOutlineOf(magnet2, color);
    SetOutlineOf(vehicle, color);
}

// --- Collecting ---------------------------------------------------------------------------------------

void Magnet::Collected(engine::GameObject& collectedObj) {
    collectedObjects.emplace_back(collectedObj);
    if (parentCollected) collectedObj.transform().SetParent(&parentCollected->transform(), true);
    collectedAmount += 1;
    UpdateCapacityText();
    CheckCapacity();
}

namespace {
// The carry point: under the crane arm's tip in the crane form, else over the magnet.
constexpr glm::vec3 kUnderArm{0.0f, -0.7f, 0.0f};
constexpr glm::vec3 kOverMagnet{0.0f, 1.0f, 0.0f};
}  // namespace

glm::vec3 Magnet::GetMovePos() const {
    if (stage3 && vehicleArm) return vehicleArm->transform().position() + kUnderArm;
    return transform().position() + kOverMagnet;
}

glm::vec3 Magnet::GetMovePos(const glm::vec3& ownPosition) const {
    if (stage3 && vehicleArm) return vehicleArm->transform().position() + kUnderArm;
    return ownPosition + kOverMagnet;
}

// --- Drop ---------------------------------------------------------------------------------------------

void Magnet::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().CompareTag("DropArea")) EnterDropArea();
}

void Magnet::EndMagnet() {
    if (collectedAmount > 0) EnterDropArea();
}

void Magnet::EnterDropArea() {
    // A second unloading over the same list would deliver every part twice; the one running finishes.
    if (collectedObjects.empty() || dropping_) return;
    StartDrop();
}

void Magnet::StartDrop() {
    dropping_ = true;
    Sfx::Play("drop");
    if (PlayerScript::Instance) PlayerScript::Instance->canPlayerMove = false;
    if (GameManager::instance) GameManager::instance->PlayFullText(false);
    if (LevelTimer::Instance) LevelTimer::Instance->FreezeTime();
    dropIndex_ = 0;
    DropNext();
}

void Magnet::DropNext() {
    if (dropIndex_ >= collectedObjects.size()) {
        FinishDrop();
        return;
    }
    if (GameManager::instance) GameManager::instance->SetPart(1);
    engine::Transform* target = HologramParts::Instance ? HologramParts::Instance->SpawnLocation() : nullptr;
    if (engine::GameObject* part = collectedObjects[dropIndex_].get())
        if (auto* c = part->GetComponent<Collectables>()) c->MoveToDrop(target);
    dropWait_ = kDropInterval;
}

void Magnet::Update() {
    if (!dropping_) return;
    dropWait_ -= engine().time().deltaTime();
    // A hair of slack so six frames of 1/60 s make one 0.1 s wait.
    if (dropWait_ > 1e-5f) return;
    StepDrop();
}

void Magnet::StepDrop() {
    collectedAmount -= 1;
    ++dropIndex_;
    DropNext();
}

void Magnet::DeliverAll() {
    if (!dropping_) EnterDropArea();
    // Each step hands over one part; the last one finishes the unloading.
    while (dropping_) StepDrop();
}

void Magnet::FinishDrop() {
    dropping_ = false;
    if (LevelTimer::Instance) LevelTimer::Instance->UnfreezeTime();
    // Once the build phase is over (time up, or the robot complete) the car stays where it is; the
    // countdown, which runs only while the car may move, stays stopped with it.
    const bool buildOver = GameManager::instance && GameManager::instance->BuildPhaseOver();
    if (PlayerScript::Instance && !buildOver) PlayerScript::Instance->canPlayerMove = true;
    UpdateCapacityText();
    collectedObjects.clear();
    CheckCapacity();
}

// --- Stages and forms -------------------------------------------------------------------------------

void Magnet::UpgradePartStage(int stageSkip) {
    if (stageSkip == 2 && !stage3)
        SwitchStage3();
    else if (stageSkip == 1 && !stage2)
        SwitchStage2();
    stage = PartStageFromInt(ToInt(stage) + 1);
    stageChange.Raise(ToInt(stage));
    if (ToInt(stage) >= ToInt(PartStage::stage5)) {
        if (!stage2)
            SwitchStage2();
        else if (ToInt(stage) >= ToInt(PartStage::stage8) && !stage3)
            SwitchStage3();
    }
    // A punch still swinging would make the next one swing around a scale that is not the rest scale.
    punch_.Complete();
    punch_ = engine::DOPunchScale(transform(), glm::vec3(0.2f), 0.5f, 10, 1.0f);
}

void Magnet::StageText() {
    Sfx::Play("size_up");
    if (!DamageIndicator::scr) return;
    glm::vec3 at(0.0f);
    const engine::RectTransform* rect =
        levelSlider ? levelSlider->GetComponent<engine::RectTransform>() : nullptr;
    // Without a slider set in the scene the director's delivered-parts bar stands in for it.
    if (!rect && GameManager::instance && GameManager::instance->capaccityImage)
        rect = GameManager::instance->capaccityImage->GetComponent<engine::RectTransform>();
    if (rect)
        at = DamageIndicator::ScreenPositionOf(*rect);
    else {
        const glm::ivec2 screen = engine().platform().ScreenSize();
        at = glm::vec3(screen.x * 0.5f, screen.y * 0.75f, 0.0f);
    }
    DamageIndicator::scr->Show(at + sizeTextOffset, "Size UP!", DamageIndicator::ColorType::Blue, false);
}

void Magnet::SwitchStage2() {
    stage2 = true;
    StageText();
    if (GameManager::instance) GameManager::instance->ChangeCameraStg1();
    if (auto* box = GetComponent<engine::BoxCollider>()) {
        box->SetCenter({-0.14f, 0.5f, 0.0f});
        box->SetSize({2.87f, 1.37f, 0.35f});
    }
    if (magnet1) {
        magnet1->transform().SetLocalPosition({0.675f, 0.0f, 0.0f});
        magnet1->transform().SetLocalRotation(engine::Transform::Euler({0.0f, 0.0f, -16.2f}));
    }
    if (magnet2) magnet2->SetActive(true);
    if (particleObject) {
        engine::Transform& t = particleObject->transform();
        t.SetLocalPosition({-0.16f, 2.5f, 0.73f});
        t.SetLocalRotation(engine::Transform::Euler({90.0f, 0.0f, 0.0f}));
        t.SetLocalScale(glm::vec3(1.85f + 2.0f * vfxScale));
    }
}

void Magnet::SwitchStage3() {
    stage3 = true;
    StageText();
    if (GameManager::instance) GameManager::instance->ChangeCameraStg2();
    if (auto* box = GetComponent<engine::BoxCollider>()) {
        box->SetCenter({-0.292f, 2.47f, -1.81f});
        box->SetSize({1.47f, 1.55f, 0.35f});
    }
    if (parentCollected) parentCollected->transform().SetLocalPosition({0.06f, 2.46f, -1.35f});
    if (magnet1) magnet1->SetActive(false);
    if (magnet2) magnet2->SetActive(false);
    if (vehicle) {
        vehicle->SetActive(true);
        engine::DOPunchScale(vehicle->transform(), glm::vec3(0.2f), 0.2f, 10, 1.0f);
    }
    if (player) player->SetActive(false);
    if (particleObject) {
        engine::Transform& t = particleObject->transform();
        t.SetLocalPosition({0.0f, 3.45f, 0.73f});
        t.SetLocalRotation(engine::Transform::Euler({90.0f, 0.0f, 0.0f}));
        t.SetLocalScale(glm::vec3(2.32f + 2.0f * vfxScale));
    }
}

}  // namespace game
