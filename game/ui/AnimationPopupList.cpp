#include "game/ui/AnimationPopupList.h"

#include <string>

#include "game/frame/SA.h"

namespace game {

std::vector<engine::Ref<AnimationPopupList>> AnimationPopupList::breakPoints;

void AnimationPopupList::AddBreakPoint() {
    breakPoints.emplace_back(this);
}

void AnimationPopupList::RemoveBreakPoint() {
    if (gameObject().activeInHierarchy()) BreakPointStep();
}

void AnimationPopupList::RemoveLastBreakPoint() {
    // Lists destroyed while paused have nothing left to resume.
    while (!breakPoints.empty() && !breakPoints.back()) breakPoints.pop_back();
    if (breakPoints.empty()) return;
    const std::size_t slot = breakPoints.size() - 1;
    AnimationPopupList* list = breakPoints[slot].get();
    ++list->currentIndex;  // past its break-point group
    // The step may pause this list again (appending it anew) and may enable other lists that pause
    // too; the entry that is done is the one taken here, wherever the others landed.
    list->RemoveBreakPoint();
    if (slot < breakPoints.size()) breakPoints.erase(breakPoints.begin() + static_cast<std::ptrdiff_t>(slot));
}

void AnimationPopupList::OnEnable() {
    if (onlyAnimationList)
        ListOnlyStep();
    else
        BreakPointStep();
}

void AnimationPopupList::OnDisable() {
    // The engine stops sequences when the object deactivates; a component switched off on an active
    // object must not keep revealing either, or the next enable would run two chains.
    StopTimer();
    if (onlyAnimationList) {
        for (ChildList& group : parentList.childList)
            for (const auto& entry : group.child)
                if (engine::GameObject* go = entry.get()) go->SetActive(false);
        currentIndex = 0;
        return;
    }
    for (ChildList& group : parentList.childList) {
        if (group.activated) continue;
        for (const auto& entry : group.child)
            if (engine::GameObject* go = entry.get()) go->SetActive(false);
    }
}

void AnimationPopupList::OnDestroy() {
    for (auto it = breakPoints.begin(); it != breakPoints.end();) {
        if (it->get() == this)
            it = breakPoints.erase(it);
        else
            ++it;
    }
}

void AnimationPopupList::ListOnlyStep() {
    const int count = static_cast<int>(parentList.childList.size());
    if (currentIndex < 0 || currentIndex >= count) return;
    ShowGroup(parentList.childList[static_cast<std::size_t>(currentIndex)], currentIndex);
    ++currentIndex;
    ScheduleNextStep();
}

void AnimationPopupList::BreakPointStep() {
    const int count = static_cast<int>(parentList.childList.size());
    if (currentIndex < 0 || currentIndex >= count) return;
    ChildList& group = parentList.childList[static_cast<std::size_t>(currentIndex)];
    group.activated = true;
    ShowGroup(group, currentIndex);
    if (group.isBreakPoint) {
        AddBreakPoint();
        engine::Log::Info("ret");
        return;  // stays on this group until resumed
    }
    ++currentIndex;
    ScheduleNextStep();
}

void AnimationPopupList::ShowGroup(ChildList& group, int groupIndex) {
    for (std::size_t i = 0; i < group.child.size(); ++i) {
        engine::GameObject* go = group.child[i].get();
        if (!go) {
            engine::Log::Warning("SA: AnimationPopupList - entry " + std::to_string(i) + " of group " +
                                 std::to_string(groupIndex) + " is null in " +
                                 SA::GetHierachyPath(transform()));
            continue;
        }
        go->SetActive(true);
    }
}

void AnimationPopupList::ScheduleNextStep() {
    // Revealing a group may have switched this list off (a group holding its own ancestor).
    if (!isActiveAndEnabled()) return;
    StopTimer();
    timer_ = StartSequence(SA::Timer(kStepSeconds, [this] { BreakPointStep(); }));
}

void AnimationPopupList::StopTimer() {
    if (timer_) StopSequence(timer_);
    timer_ = {};
}

}  // namespace game
