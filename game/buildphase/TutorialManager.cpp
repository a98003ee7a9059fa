#include "game/buildphase/TutorialManager.h"

#include "engine/ui/RectTransform.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/QuestPointer.h"
#include "game/buildphase/TutorialCursor.h"
#include "game/buildphase/UpgradeManager.h"
#include "game/frame/SA.h"

namespace game {

TutorialManager* TutorialManager::Instance = nullptr;
engine::Event<> TutorialManager::Action_tutorial1;
engine::Event<> TutorialManager::Action_tutorial1end;

namespace {

void Show(const engine::Ref<engine::GameObject>& go, bool active) {
    if (engine::GameObject* g = go.get()) g->SetActive(active);
}

game::SaveData* Save() {
    return SA::SaveData.get();
}

}  // namespace

void TutorialManager::Awake() {
    Instance = this;
    // Attempts made before this one: the director counts this attempt at its own first frame, which
    // may come before or after ours, so the count is taken at creation, before either.
    if (game::SaveData* save = Save()) attemptsBefore_ = save->attemp;
}

void TutorialManager::Start() {
    // Designer references left empty fall back to what the director and the cursor registered.
    if (GameManager* director = GameManager::instance) {
        if (upgrades.empty()) upgrades = director->upgrades;
        if (!tapToStart) tapToStart = director->tapTostart;
    }
    if (!cursor && TutorialCursor::Instance) cursor = &TutorialCursor::Instance->gameObject();

    fullToken_ = GameManager::MagnetFull.Subscribe([this](bool full) { HandleFull(full); });
    buyToken_ = UpgradeManager::BuyHappened.Subscribe([this] { HandleBuy(); });
    subscribed_ = true;

    game::SaveData* save = Save();
    if (!save || save->level > 0) {
        gameObject().SetActive(false);
        return;
    }
    if (save->tutorial == 0) {
        StartSequence(StartTutorial1());
    } else if (save->tutorial == -1) {
        gameObject().SetActive(false);
        return;
    }
    if (save->tutorial == 1) StartTutorial2Once();
    if (attemptsBefore_ > 0 && save->level == 0) Invoke("StartTutorial3", 4.0f, [this] { StartTutorial3(); });
}

void TutorialManager::OnDisable() {
    Unsubscribe();
    tutorial2Running_ = false;  // deactivation stopped its sequences
}

void TutorialManager::OnDestroy() {
    Unsubscribe();
    if (Instance == this) Instance = nullptr;
}

void TutorialManager::Unsubscribe() {
    if (!subscribed_) return;
    subscribed_ = false;
    GameManager::MagnetFull.Unsubscribe(fullToken_);
    UpgradeManager::BuyHappened.Unsubscribe(buyToken_);
}

engine::Sequence TutorialManager::StartTutorial1() {
    while (!SA::IsGame()) co_await engine::WaitForSeconds{0.5f};
    Show(tutorial1, true);
    Action_tutorial1.Raise();
    co_await engine::WaitForSeconds{4.0f};
    if (game::SaveData* save = Save()) save->tutorial = 1;
    SA::Save();
    Show(tutorial1, false);
    Action_tutorial1end.Raise();
    // A magnet that filled while the first hint was up was ignored then (tutorial still 0): it
    // gets the carry hint now rather than never in this attempt.
    if (magnetFull_) StartTutorial2Once();
}

void TutorialManager::StartTutorial2Once() {
    // Every later run would wait for the same first delivery and write the same values, so one
    // running copy is enough however often the magnet fills up meanwhile.
    if (tutorial2Running_) return;
    tutorial2Running_ = true;
    StartSequence(StartTutorial2());
}

engine::Sequence TutorialManager::StartTutorial2() {
    while (!SA::IsGame()) co_await engine::WaitForSeconds{1.0f};
    Show(tutorial3, true);
    if (QuestPointer::Instance) QuestPointer::Instance->StartArrow();
    for (;;) {
        if (GameManager::instance && GameManager::instance->collectedParts != 0) {
            if (game::SaveData* save = Save()) save->tutorial = 2;
            SA::Save();
            if (QuestPointer::Instance) QuestPointer::Instance->StopArrow();
            Show(tutorial3, false);
            tutorial2Running_ = false;
            co_return;
        }
        co_await engine::WaitForSeconds{1.0f};
    }
}

void TutorialManager::HandleFull(bool full) {
    magnetFull_ = full;
    game::SaveData* save = Save();
    if (full && save && save->tutorial == 1 && isActiveAndEnabled()) StartTutorial2Once();
}

void TutorialManager::StartTutorial3() {
    game::SaveData* save = Save();
    if (!save || save->tutorial2 != 0) return;
    shopTutorial_ = true;
    Show(bg, true);
    Show(tapToStart, false);
    for (const auto& ref : upgrades) {
        if (UpgradeManager* u = ref.get()) {
            u->isTutorial = true;
            u->tutorialHold = true;
            u->Refresh();
            u->ButtonDeactive();
        }
    }
    Show(cursor, true);
    OpenStep(0);
}

void TutorialManager::HandleBuy() {
    ++buyCount_;
    if (buyCount_ >= 3) {
        EndTutorial3();
        return;
    }
    // Outside the shop tutorial a purchase only counts: freeing the next button then would let the
    // player press a button the money does not cover.
    if (!shopTutorial_) return;
    OpenStep(buyCount_);
}

void TutorialManager::OpenStep(int step) {
    // Only the button the hand points at is live; the one bought before it is held greyed again.
    for (std::size_t i = 0; i < upgrades.size(); ++i) {
        UpgradeManager* u = upgrades[i].get();
        if (!u) continue;
        const bool open = static_cast<int>(i) == step;
        u->tutorialHold = !open;
        if (open)
            u->ActivateButton();
        else
            u->ButtonDeactive();
    }
    PointCursorAt(step);
}

void TutorialManager::EndTutorial3() {
    shopTutorial_ = false;
    if (game::SaveData* save = Save()) save->tutorial2 = 1;
    SA::Save();
    Show(bg, false);
    Show(tapToStart, true);
    Show(cursor, false);
    for (const auto& ref : upgrades) {
        if (UpgradeManager* u = ref.get()) {
            u->tutorialHold = false;
            u->ActivateButton();
            u->isTutorial = false;
            u->Refresh();
        }
    }
}

void TutorialManager::PointCursorAt(int upgradeIndex) {
    if (upgradeIndex < 0 || static_cast<std::size_t>(upgradeIndex) >= upgrades.size()) return;
    UpgradeManager* u = upgrades[static_cast<std::size_t>(upgradeIndex)].get();
    engine::GameObject* c = cursor.get();
    if (!u || !c) return;
    if (auto* hand = c->GetComponent<TutorialCursor>()) {
        hand->PointAt(u->GetComponent<engine::RectTransform>(), {kCursorOffsetX, kCursorOffsetY});
    } else {
        c->transform().SetPosition(u->transform().position() +
                                   glm::vec3(kCursorOffsetX, kCursorOffsetY, 0.0f));
    }
}

void TutorialManager::StartTutorial4() {
    game::SaveData* save = Save();
    // A tutorial switched off (−1) stays off: the robot-complete step must not overwrite that flag.
    if (!save || save->level > 0 || save->tutorial < 0 || save->tutorial >= 3) return;
    Show(tutorial4, true);
    save->tutorial = 3;
    SA::Save();
}

void TutorialManager::StopTutorial4() {
    game::SaveData* save = Save();
    if (!save || save->level > 0 || save->tutorial < 0 || save->tutorial >= 4) return;
    Show(tutorial4, false);
    if (isActiveAndEnabled()) StartSequence(startArena());
}

engine::Sequence TutorialManager::startArena() {
    game::SaveData* save = Save();
    if (!save || save->tutorial3 == 1) {
        co_await engine::NextFrame{};
        co_return;
    }
    save->tutorial3 = 1;
    SA::Save();
    Show(tutorialArena, true);
    co_await engine::WaitForSeconds{3.0f};
    Show(tutorialArena, false);
}

}  // namespace game
