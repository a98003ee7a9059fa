// Steady play must not allocate: frames with running tweens, a looping Animator firing events,
// fingers moving under a listening joystick and keys being held.
#include "allocation_counter.h"
#include "engine/input/Input.h"
#include "motion_test_util.h"

namespace {

// Starts tweens, a looping animation with an event, a held finger and a held key, lets them settle
// for 30 frames, then counts allocations over 120 more. The assertions after the count prove that
// the measured work really ran, since an idle engine would also allocate nothing.
struct Steps : engine::Component, engine::AnimationEventReceiver {
    int steps = 0;
    Steps() {
        RegisterAnimationEvent("Step", [this] { ++steps; });
    }
};

class SteadyAllocation : public motiontest::MotionFixture {};

TEST_F(SteadyAllocation, TweensAnimatorAndInputDoNotAllocatePerFrame) {
    auto& input = engine::InputSystem::Install(eng);
    auto& stick = eng.activeScene().CreateGameObject("Stick").AddComponent<engine::VirtualJoystick>();
    auto& arm = eng.activeScene().CreateGameObject("Arm", &box.transform());
    auto& steps = box.AddComponent<Steps>();
    auto& animator = box.AddComponent<engine::Animator>();
    animator.AddBool("move");
    engine::AnimationClip walk;
    walk.length = 0.25f;
    walk.loop = true;
    walk.targets = {"Arm"};
    walk.sample = [](float t, std::span<engine::Transform* const> targets) {
        if (targets[0]) {
            glm::vec3 edited = targets[0]->localPosition();
            edited.y = t;
            targets[0]->SetLocalPosition(edited);
        }
    };
    animator.AddState("Walk", std::move(walk));
    animator.AddEvent("Walk", 0.1f, "Step");

    tweens.DOLocalMoveX(box.transform(), 100.0f, 1000.0f);
    tweens.DOScale(arm.transform(), glm::vec3(2.0f), 1000.0f).SetUpdate(true);
    platform.QueuePointer({engine::PointerEvent::Phase::Down, 1, {100, 100}});
    platform.QueueKey({'w', true, false});
    Frames(30);  // warm up: vectors reach their working sizes

    {
        testsupport::CountAllocations counter;
        for (int i = 0; i < 120; ++i) {
            platform.QueuePointer(
                {engine::PointerEvent::Phase::Move, 1, {100.0f + static_cast<float>(i), 100.0f}});
            platform.QueueKey({'w', true, true});
            animator.SetBool("move", (i / 10) % 2 == 0);
            eng.Tick();
        }
        EXPECT_EQ(counter.count(), 0);
    }
    EXPECT_GE(steps.steps, 9);  // one every 0.25 s over 2.5 s
    EXPECT_TRUE(stick.held());
    EXPECT_TRUE(input.GetKey('w'));
    EXPECT_GT(box.transform().localPosition().x, 0.0f);
}

}  // namespace
