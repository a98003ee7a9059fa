// The popup list: group-by-group reveal on real time, break points and their resume, disable and
// enable in both modes, null entries and lists destroyed while paused.
#include <vector>

#include "popup_fixture.h"

namespace uikit {
namespace {

using game::AnimationPopupList;

class PopupListTest : public KitTest {
protected:
    // A panel holding the list and `groups` groups of two inactive children each.
    AnimationPopupList& MakeList(int groups, bool onlyAnimationList) {
        panel_ = &scene().CreateGameObject("Panel");
        panel_->SetActive(false);
        list_ = &panel_->AddComponent<AnimationPopupList>();
        list_->onlyAnimationList = onlyAnimationList;
        items_.assign(static_cast<std::size_t>(groups), {});
        for (int g = 0; g < groups; ++g) {
            AnimationPopupList::ChildList group;
            for (int i = 0; i < 2; ++i) {
                engine::GameObject& item = scene().CreateGameObject(
                    "Item" + std::to_string(g) + std::to_string(i), &panel_->transform());
                item.SetActive(false);
                group.child.emplace_back(&item);
                items_[static_cast<std::size_t>(g)].push_back(&item);
            }
            list_->parentList.childList.push_back(group);
        }
        return *list_;
    }

    // How many groups are fully shown; -1 when the shown objects are not a prefix of whole groups.
    int ShownGroups() const {
        int shown = 0;
        bool gap = false;
        for (const auto& group : items_) {
            int active = 0;
            for (const engine::GameObject* go : group) active += go->activeSelf() ? 1 : 0;
            if (active == 0) {
                gap = true;
            } else if (active != static_cast<int>(group.size()) || gap) {
                return -1;
            } else {
                ++shown;
            }
        }
        return shown;
    }

    engine::GameObject* panel_ = nullptr;
    AnimationPopupList* list_ = nullptr;
    std::vector<std::vector<engine::GameObject*>> items_;
};

// Both modes reveal group 1 at enable and one more group every 0.125 s (8 frames of 1/64 s).
TEST_F(PopupListTest, RevealsOneGroupEveryEighthOfASecondInBothModes) {
    for (bool onlyAnimationList : {true, false}) {
        SCOPED_TRACE(onlyAnimationList ? "list-only" : "break-point-aware");
        MakeList(4, onlyAnimationList);
        panel_->SetActive(true);
        EXPECT_EQ(ShownGroups(), 1);
        for (int frame = 1; frame <= 40; ++frame) {
            Frames(1);
            ASSERT_EQ(ShownGroups(), std::min(4, 1 + frame / 8)) << "after frame " << frame;
        }
        EXPECT_EQ(list_->currentIndex, 4);
        EXPECT_TRUE(AnimationPopupList::breakPoints.empty());
        eng_->Destroy(*panel_);
        Frames(1);
    }
}

TEST_F(PopupListTest, RealTimeStepsIgnoreTheGameTimeScale) {
    MakeList(3, true);
    eng_->time().timeScale = 0.0f;
    panel_->SetActive(true);
    Frames(8);
    EXPECT_EQ(ShownGroups(), 2);
    Frames(8);
    EXPECT_EQ(ShownGroups(), 3);
}

TEST_F(PopupListTest, BreakPointPausesUntilTheLastBreakPointIsRemoved) {
    // A break point on the second group holds in both modes: every group after the first goes
    // through the break-point-aware step.
    for (bool onlyAnimationList : {true, false}) {
        SCOPED_TRACE(onlyAnimationList ? "list-only" : "break-point-aware");
        MakeList(4, onlyAnimationList);
        list_->parentList.childList[1].isBreakPoint = true;
        engine::Log::Capture cap;
        panel_->SetActive(true);
        Frames(8);
        EXPECT_EQ(ShownGroups(), 2);
        EXPECT_TRUE(cap.Contains("ret", engine::LogLevel::Info));
        ASSERT_EQ(AnimationPopupList::breakPoints.size(), 1u);
        EXPECT_EQ(AnimationPopupList::breakPoints.back().get(), list_);
        Frames(64);  // paused: no timer runs
        EXPECT_EQ(ShownGroups(), 2);
        EXPECT_EQ(list_->currentIndex, 1);

        AnimationPopupList::RemoveLastBreakPoint();
        EXPECT_EQ(ShownGroups(), 3);  // at once
        EXPECT_TRUE(AnimationPopupList::breakPoints.empty());
        Frames(7);
        EXPECT_EQ(ShownGroups(), 3);
        Frames(1);
        EXPECT_EQ(ShownGroups(), 4);
        AnimationPopupList::RemoveLastBreakPoint();  // nothing paused: nothing happens
        EXPECT_EQ(list_->currentIndex, 4);
        eng_->Destroy(*panel_);
        Frames(1);
    }
}

TEST_F(PopupListTest, ResumingPausesAgainAtTheNextBreakPoint) {
    MakeList(4, false);
    list_->parentList.childList[0].isBreakPoint = true;
    list_->parentList.childList[2].isBreakPoint = true;
    panel_->SetActive(true);
    EXPECT_EQ(ShownGroups(), 1);
    AnimationPopupList::RemoveLastBreakPoint();
    EXPECT_EQ(ShownGroups(), 2);
    Frames(8);
    EXPECT_EQ(ShownGroups(), 3);
    ASSERT_EQ(AnimationPopupList::breakPoints.size(), 1u);
    AnimationPopupList::RemoveLastBreakPoint();
    EXPECT_EQ(ShownGroups(), 4);
    EXPECT_TRUE(AnimationPopupList::breakPoints.empty());
}

TEST_F(PopupListTest, BreakPointAwareListContinuesAfterDisableAndEnable) {
    MakeList(4, false);
    panel_->SetActive(true);
    Frames(8);
    ASSERT_EQ(ShownGroups(), 2);
    panel_->SetActive(false);
    Frames(40);  // the pending step died with the deactivation
    EXPECT_EQ(ShownGroups(), 2);
    EXPECT_EQ(list_->currentIndex, 2);
    panel_->SetActive(true);
    EXPECT_EQ(ShownGroups(), 3);  // the next group at once, the shown ones stay
    Frames(8);
    EXPECT_EQ(ShownGroups(), 4);
}

TEST_F(PopupListTest, ListOnlyModeRewindsAtDisableAndReplaysFromTheStart) {
    MakeList(4, true);
    panel_->SetActive(true);
    Frames(8);
    ASSERT_EQ(ShownGroups(), 2);
    panel_->SetActive(false);
    EXPECT_EQ(ShownGroups(), 0);
    EXPECT_EQ(list_->currentIndex, 0);
    Frames(40);
    panel_->SetActive(true);
    EXPECT_EQ(ShownGroups(), 1);
    Frames(24);
    EXPECT_EQ(ShownGroups(), 4);
}

TEST_F(PopupListTest, SwitchingTheComponentOffStopsThePendingStep) {
    // The object stays active, so only the list's own disable can stop its timer; a second enable
    // must not run two chains at once.
    MakeList(4, true);
    panel_->SetActive(true);
    list_->SetEnabled(false);
    Frames(16);
    EXPECT_EQ(ShownGroups(), 0);
    list_->SetEnabled(true);
    EXPECT_EQ(ShownGroups(), 1);
    Frames(8);
    EXPECT_EQ(ShownGroups(), 2);
    Frames(8);
    EXPECT_EQ(ShownGroups(), 3);
}

TEST_F(PopupListTest, NullEntryWarnsAndTheRestOfItsGroupIsShown) {
    MakeList(2, true);
    engine::GameObject& doomed = scene().CreateGameObject("Doomed");
    auto& first = list_->parentList.childList[0].child;
    first.insert(first.begin() + 1, engine::Ref<engine::GameObject>(&doomed));
    first.push_back(nullptr);
    eng_->Destroy(doomed);
    Frames(1);
    engine::Log::Capture cap;
    panel_->SetActive(true);
    EXPECT_EQ(ShownGroups(), 1);
    EXPECT_EQ(cap.Count(engine::LogLevel::Warning), 2u);
    EXPECT_TRUE(cap.Contains("SA: AnimationPopupList - ", engine::LogLevel::Warning));
    EXPECT_TRUE(cap.Contains("null", engine::LogLevel::Warning));
    Frames(8);
    EXPECT_EQ(ShownGroups(), 2);
}

TEST_F(PopupListTest, ListDestroyedWhilePausedIsNeverResumed) {
    AnimationPopupList& older = MakeList(3, false);
    older.parentList.childList[0].isBreakPoint = true;
    panel_->SetActive(true);
    engine::GameObject* olderPanel = panel_;
    auto olderItems = items_;

    AnimationPopupList& newer = MakeList(2, false);
    newer.parentList.childList[0].isBreakPoint = true;
    panel_->SetActive(true);
    ASSERT_EQ(AnimationPopupList::breakPoints.size(), 2u);
    eng_->Destroy(*panel_);
    Frames(1);

    // The paused list that remains is the one resumed.
    items_ = olderItems;
    AnimationPopupList::RemoveLastBreakPoint();
    EXPECT_EQ(ShownGroups(), 2);
    EXPECT_TRUE(AnimationPopupList::breakPoints.empty());
    EXPECT_TRUE(olderPanel->activeSelf());
}

}  // namespace
}  // namespace uikit
