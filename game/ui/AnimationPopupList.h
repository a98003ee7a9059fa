// AnimationPopupList: reveals the scene objects of a panel group by group, one group every 0.125 s of
// real time, and can pause at marked groups until the game resumes it (RemoveLastBreakPoint).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Core.h"
#include "game/util/ConditionalHideAttribute.h"

namespace game {

class AnimationPopupList : public engine::Component {
public:
    // One group: revealed together.
    struct ChildList {
        std::vector<engine::Ref<engine::GameObject>> child;  // activated in order; null entries are skipped
        bool isBreakPoint = false;  // pause after revealing this group (break-point-aware steps only)
        bool activated = false;     // revealed by a break-point-aware step; never cleared
        static constexpr FieldAnnotation kFieldAnnotations[] = {
            {"isBreakPoint", ConditionalHideAttribute("onlyAnimationList", true, true)},
        };
    };
    struct Parent {
        std::vector<ChildList> childList;  // the groups, in reveal order
    };

    // Real seconds between two groups.
    static constexpr float kStepSeconds = 0.125f;

    // true: the first group is revealed by the list-only step and disabling rewinds the whole list;
    // false: every group goes through the break-point-aware step and disabling keeps what was shown.
    bool onlyAnimationList = true;
    Parent parentList;
    std::int32_t currentIndex = 0;  // next group to reveal

    // Lists paused at a break point, most recent last; shared by all lists of the process. Weak
    // handles: a list destroyed while paused reads null and is skipped.
    static std::vector<engine::Ref<AnimationPopupList>> breakPoints;

    // Resume controls of the kit.
    void AddBreakPoint();
    // Continues at currentIndex now, if this list's object is active.
    void RemoveBreakPoint();
    // Resumes the most recently paused list past its break-point group.
    static void RemoveLastBreakPoint();

    // Forgets the paused lists (a fresh process state).
    static void ResetProcess() { breakPoints.clear(); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ListOnlyStep();
    void BreakPointStep();
    void ShowGroup(ChildList& group, int groupIndex);
    void ScheduleNextStep();
    void StopTimer();

    engine::SequenceHandle timer_;
};

}  // namespace game
