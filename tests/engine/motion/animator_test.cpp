// Animator: bool parameters, states posing child transforms, transitions, Play from the start, and
// animation events calling methods registered by name on the object's components.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "motion_test_util.h"

namespace {

using engine::AnimationClip;
using engine::Animator;
using engine::Transform;
using motiontest::MotionFixture;

// Records the animation events it receives.
struct Listener : engine::Component, engine::AnimationEventReceiver {
    // Handler names in the order they fired, so a test can compare both the sequence and the
    // count.
    std::vector<std::string> calls;
    Listener() {
        // The handlers capture this, so they may only run while the listener is alive.
        RegisterAnimationEvent("Hit", [this] { calls.push_back("Hit"); });
        RegisterAnimationEvent("Step", [this] { calls.push_back("Step"); });
    }
};

class AnimatorTest : public MotionFixture {
protected:
    // The arm hangs under the box that carries the Animator, which lets clips address it by the
    // path "Arm". The listener sits on that same box, where the Animator's events reach it.
    engine::GameObject& arm = eng.activeScene().CreateGameObject("Arm", &box.transform());
    Animator& animator = box.AddComponent<Animator>();
    Listener& listener = box.AddComponent<Listener>();

    // A clip that turns the arm's x position into the clip time, so poses are easy to read.
    static AnimationClip TimeClip(float length, bool loop, std::string target = "Arm") {
        AnimationClip clip;
        clip.length = length;
        clip.loop = loop;
        clip.targets = {std::move(target)};
        clip.sample = [](float time, std::span<Transform* const> targets) {
            if (targets[0]) {
                glm::vec3 edited = targets[0]->localPosition();
                edited.x = time;
                targets[0]->SetLocalPosition(edited);
            }
        };
        return clip;
    }
    static AnimationClip HeightClip(float height) {
        AnimationClip clip;
        clip.length = 1.0f;
        clip.loop = true;
        clip.targets = {""};
        clip.sample = [height](float, std::span<Transform* const> targets) {
            {
                glm::vec3 edited = targets[0]->localPosition();
                edited.y = height;
                targets[0]->SetLocalPosition(edited);
            }
        };
        return clip;
    }
};

TEST_F(AnimatorTest, BoolParametersKeepTheirValuesAndUnknownNamesWarnOnce) {
    animator.AddBool("move");
    animator.AddBool("gate", true);
    EXPECT_FALSE(animator.GetBool("move"));
    EXPECT_TRUE(animator.GetBool("gate"));
    animator.SetBool("move", true);
    EXPECT_TRUE(animator.GetBool("move"));
    engine::Log::Capture log;
    // Setting an unknown name neither creates the parameter nor warns again. The single warning
    // counted below covers these five calls and the GetBool and HasParameter calls after them.
    for (int i = 0; i < 5; ++i) animator.SetBool("canMov", true);
    EXPECT_FALSE(animator.GetBool("canMov"));
    EXPECT_FALSE(animator.HasParameter("canMov"));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("no parameter \"canMov\"", engine::LogLevel::Warning));
}

TEST_F(AnimatorTest, TheFirstStateStartsAndItsClipPosesTheChild) {
    animator.AddState("Idle", TimeClip(1.0f, false));
    animator.AddState("Walk", TimeClip(1.0f, false));
    Seconds(0.5);
    EXPECT_TRUE(animator.IsInState("Idle"));
    EXPECT_NEAR(arm.transform().localPosition().x, 0.5f, 1e-4f);
    Seconds(1.0);
    EXPECT_FLOAT_EQ(arm.transform().localPosition().x, 1.0f);  // a clip that does not loop holds its end
    EXPECT_FLOAT_EQ(animator.normalizedTime(), 1.0f);
}

TEST_F(AnimatorTest, TransitionsFollowBoolConditions) {
    animator.AddBool("move");
    animator.AddState("Idle", HeightClip(0.0f));
    animator.AddState("Move", HeightClip(1.0f));
    animator.AddTransition({"Idle", "Move", {{"move", true}}});
    animator.AddTransition({"Move", "Idle", {{"move", false}}});
    Frames(3);
    EXPECT_TRUE(animator.IsInState("Idle"));
    animator.SetBool("move", true);
    Frames(1);
    EXPECT_TRUE(animator.IsInState("Move"));
    EXPECT_FLOAT_EQ(box.transform().localPosition().y, 1.0f);
    animator.SetBool("move", false);
    Frames(1);
    EXPECT_TRUE(animator.IsInState("Idle"));
    EXPECT_FLOAT_EQ(box.transform().localPosition().y, 0.0f);
}

TEST_F(AnimatorTest, ExitTimeTransitionReturnsAfterTheClip) {
    animator.AddState("Idle", HeightClip(0.0f));
    animator.AddState("Punch", TimeClip(0.5f, false));
    // There is no condition here, only an exit time of 1.0 clip lengths. After 0.4 s the 0.5 s
    // clip is at 0.8 and stays; after 0.6 s it is at 1.2 and has left.
    animator.AddTransition({"Punch", "Idle", {}, 1.0f});
    Frames(1);
    animator.Play("Punch");
    Seconds(0.4);
    EXPECT_TRUE(animator.IsInState("Punch"));
    Seconds(0.2);
    EXPECT_TRUE(animator.IsInState("Idle"));
}

TEST_F(AnimatorTest, AnyStateTransitionDoesNotRestartItsOwnTarget) {
    animator.AddBool("dead");
    animator.AddState("Idle", HeightClip(0.0f));
    animator.AddState("Die", TimeClip(2.0f, false));
    animator.AddTransition({"", "Die", {{"dead", true}}});
    Frames(1);
    animator.SetBool("dead", true);
    // The condition remains true for this whole second. If the transition could enter the state it
    // is already in, the state time would be reset again and again and would never come near 0.9.
    Seconds(1.0);
    EXPECT_TRUE(animator.IsInState("Die"));
    EXPECT_GT(animator.stateTime(), 0.9f);  // not re-entered every frame
}

TEST_F(AnimatorTest, PlayStartsTheStateFromTheBeginningEvenWhenPlaying) {
    animator.AddState("Idle", HeightClip(0.0f));
    animator.AddState("Shoot", TimeClip(1.0f, false));
    animator.AddEvent("Shoot", 0.0f, "Hit");
    animator.Play("Shoot");
    Seconds(0.5);
    EXPECT_NEAR(animator.stateTime(), 0.5f, 1e-4f);
    EXPECT_EQ(listener.calls.size(), 1u);
    animator.Play("Shoot");
    EXPECT_FLOAT_EQ(animator.stateTime(), 0.0f);
    Frames(1);
    EXPECT_NEAR(arm.transform().localPosition().x, 1.0f / 60.0f, 1e-5f);
    EXPECT_EQ(listener.calls.size(), 2u);  // the event at the start fires again
    engine::Log::Capture log;
    animator.Play("Nope");
    EXPECT_TRUE(animator.IsInState("Shoot"));
    EXPECT_TRUE(log.Contains("no state \"Nope\"", engine::LogLevel::Warning));
}

TEST_F(AnimatorTest, EventsFireOnceWhenTheirTimePasses) {
    animator.AddState("Melee", TimeClip(1.0f, false));
    animator.AddEvent("Melee", 0.5f, "Hit");
    // Added after the later event on purpose: firing follows event time, not the order of the
    // AddEvent calls.
    animator.AddEvent("Melee", 0.25f, "Step");
    Seconds(0.2);
    EXPECT_TRUE(listener.calls.empty());
    Seconds(0.1);
    EXPECT_EQ(listener.calls, std::vector<std::string>{"Step"});
    // The total is now 2.3 seconds, but the clip ended at 1.0 and does not loop, so neither event
    // comes round a second time.
    Seconds(2.0);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"Step", "Hit"}));
}

TEST_F(AnimatorTest, OneLongStepFiresEveryPassedEventInOrder) {
    animator.AddState("Melee", TimeClip(1.0f, false));
    animator.AddEvent("Melee", 0.5f, "Hit");
    animator.AddEvent("Melee", 0.25f, "Step");
    // A single step from 0 to 0.9 crosses both 0.25 and 0.5. Checking only the time reached at the
    // end of the step would lose events on slow frames.
    animator.Advance(0.9f);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"Step", "Hit"}));
}

TEST_F(AnimatorTest, LoopingStatesFireTheirEventsEveryCycle) {
    animator.AddState("Walk", TimeClip(0.5f, true));
    animator.AddEvent("Walk", 0.1f, "Step");
    Seconds(2.0);
    EXPECT_EQ(listener.calls.size(), 4u);
    EXPECT_LT(arm.transform().localPosition().x, 0.5f);
    EXPECT_NEAR(animator.normalizedTime(), 4.0f, 0.05f);
}

TEST_F(AnimatorTest, AnEventThatPlaysAnotherStateEndsTheOldWindow) {
    struct Switcher : engine::Component, engine::AnimationEventReceiver {
        Animator* animator = nullptr;
        Switcher() {
            RegisterAnimationEvent("Switch", [this] { animator->Play("Other"); });
        }
    };
    auto& switcher = box.AddComponent<Switcher>();
    // The handler follows this pointer without a test, so it must be set before the Animator first
    // advances.
    switcher.animator = &animator;
    animator.AddState("First", TimeClip(1.0f, false));
    animator.AddState("Other", TimeClip(1.0f, false));
    animator.AddEvent("First", 0.1f, "Switch");
    animator.AddEvent("First", 0.2f, "Hit");
    // The step covers both events of the first state. The one at 0.1 switches state from inside
    // the event dispatch, so the one at 0.2 belongs to a state that is no longer playing and must
    // be dropped.
    animator.Advance(0.5f);
    EXPECT_TRUE(animator.IsInState("Other"));
    EXPECT_TRUE(listener.calls.empty());
}

TEST_F(AnimatorTest, AnEventWithoutReceiverWarnsOnce) {
    engine::Log::Capture log;
    animator.AddState("Walk", TimeClip(0.1f, true));
    animator.AddEvent("Walk", 0.05f, "Footstep");
    // The event passes about ten times in this second, yet only the first pass may warn.
    Seconds(1.0);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("animation event \"Footstep\" has no receiver", engine::LogLevel::Warning));
}

TEST_F(AnimatorTest, ReceiversCanDropTheirHandlers) {
    animator.AddState("Melee", TimeClip(1.0f, true));
    animator.AddEvent("Melee", 0.5f, "Hit");
    // Only the handler goes; the event stays on the state and, when its time passes, is reported
    // like one that never had a receiver.
    listener.UnregisterAnimationEvent("Hit");
    engine::Log::Capture log;
    Seconds(1.0);
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_TRUE(log.Contains("has no receiver"));
}

TEST_F(AnimatorTest, NestedTargetsAndMissingOrDestroyedOnes) {
    auto& hand = eng.activeScene().CreateGameObject("Hand", &arm.transform());
    AnimationClip clip;
    clip.length = 1.0f;
    clip.loop = true;
    clip.targets = {"Arm/Hand", "Tail"};
    std::vector<bool> present;
    clip.sample = [&](float, std::span<Transform* const> t) {
        present = {t[0] != nullptr, t[1] != nullptr};
        if (t[0]) {
            glm::vec3 edited = t[0]->localPosition();
            edited.z = 2.0f;
            t[0]->SetLocalPosition(edited);
        }
    };
    engine::Log::Capture log;
    animator.AddState("Wave", std::move(clip));
    Frames(1);
    EXPECT_EQ(present, (std::vector<bool>{true, false}));
    EXPECT_FLOAT_EQ(hand.transform().localPosition().z, 2.0f);
    EXPECT_TRUE(log.Contains("animates \"Tail\"", engine::LogLevel::Warning));
    eng.Destroy(hand);
    Frames(2);
    EXPECT_EQ(present, (std::vector<bool>{false, false}));
}

TEST_F(AnimatorTest, SpeedAndPausedGame) {
    animator.AddState("Idle", TimeClip(10.0f, false));
    animator.speed = 2.0f;
    Seconds(0.5);
    EXPECT_NEAR(animator.stateTime(), 1.0f, 1e-3f);
    eng.time().timeScale = 0.0f;
    Seconds(0.5);
    EXPECT_NEAR(animator.stateTime(), 1.0f, 1e-3f);
    // Speed still applies to unscaled time: 0.5 s at speed 2 adds 1.0, taking the state from 1.0
    // to 2.0 although the game is paused.
    animator.unscaledTime = true;
    Seconds(0.5);
    EXPECT_NEAR(animator.stateTime(), 2.0f, 1e-3f);
}

TEST_F(AnimatorTest, ADisabledAnimatorHoldsItsPose) {
    animator.AddState("Idle", TimeClip(10.0f, false));
    Seconds(0.5);
    animator.SetEnabled(false);
    Seconds(0.5);
    EXPECT_NEAR(arm.transform().localPosition().x, 0.5f, 1e-3f);
}

// What the next step's transition must be, worked out from the names every time: the first
// transition in order whose state matches (an any-state one never restarts its own target), whose
// parameters all exist and match, whose exit time has passed and whose target exists.
struct NamedMachine {
    std::vector<std::string> states;
    std::vector<std::pair<std::string, bool>> bools;
    std::vector<engine::AnimatorTransition> transitions;

    bool Has(const std::string& state) const {
        return std::find(states.begin(), states.end(), state) != states.end();
    }
    const bool* Bool(const std::string& name) const {
        for (const auto& b : bools)
            if (b.first == name) return &b.second;
        return nullptr;
    }
    std::string Next(const std::string& current, float normalizedTime) const {
        for (const engine::AnimatorTransition& t : transitions) {
            if (t.from.empty() ? t.to == current : t.from != current) continue;
            bool ok = true;
            for (const engine::AnimatorCondition& c : t.conditions) {
                const bool* v = Bool(c.parameter);
                if (!v || *v != c.value) ok = false;
            }
            if (!ok || (t.exitTime >= 0.0f && normalizedTime < t.exitTime) || !Has(t.to)) continue;
            return t.to;
        }
        return current;
    }
};

// Transitions look their states and parameters up by index, worked out once: after each change of a
// table (states, parameters and transitions added while it runs, names that exist only later, a
// state added again, Play, bools set, exit times), the state reached is the one the names give.
TEST_F(AnimatorTest, TransitionsByIndexReachTheStatesTheNamesGive) {
    NamedMachine names;
    auto addState = [&](const std::string& name, float length) {
        AnimationClip clip;
        clip.length = length;
        clip.loop = true;
        animator.AddState(name, clip);
        if (!names.Has(name)) names.states.push_back(name);
    };
    auto addBool = [&](const std::string& name, bool value) {
        animator.AddBool(name, value);
        for (auto& b : names.bools)
            if (b.first == name) {
                b.second = value;
                return;
            }
        names.bools.emplace_back(name, value);
    };
    auto set = [&](const std::string& name, bool value) {
        animator.SetBool(name, value);
        for (auto& b : names.bools)
            if (b.first == name) b.second = value;
    };
    auto addTransition = [&](engine::AnimatorTransition t) {
        names.transitions.push_back(t);
        animator.AddTransition(std::move(t));
    };
    engine::Log::Capture log;
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"idle and walk on move", [&] {
             addState("Idle", 1.0f);
             addState("Walk", 0.5f);
             addBool("move", false);
             addTransition({"Idle", "Walk", {{"move", true}}});
         }},
        {"move", [&] { set("move", true); }},
        {"to a state and on a parameter not there yet", [&] { addTransition({"Walk", "Run", {{"run", true}}}); }},
        {"the parameter arrives", [&] { addBool("run", true); }},
        {"the state arrives", [&] { addState("Run", 0.4f); }},
        {"from any state on a missing parameter", [&] { addTransition({"", "Idle", {{"stop", true}}}); }},
        {"the parameter arrives set", [&] { addBool("stop", true); }},
        {"any state does not restart its target", [] {}},
        {"the idle state added again", [&] { addState("Idle", 2.0f); }},
        {"stop cleared: idle walks", [&] { set("stop", false); }},
        {"walk runs", [] {}},
        {"an exit time back to walk", [&] { addTransition({"Run", "Walk", {}, 1.0f}); }},
        {"still running", [] {}},
        {"more of the run", [] {}},
        {"Play idle", [&] { animator.Play("Idle"); }},
        {"a parameter added before the first", [&] { addBool("alpha", true); }},
        {"a condition on two parameters", [&] { addTransition({"Walk", "Idle", {{"alpha", true}, {"run", false}}}); }},
        {"run cleared", [&] { set("run", false); }},
        {"move cleared", [&] { set("move", false); }},
        {"walk again by Play", [&] { animator.Play("Walk"); }},
    };
    std::vector<std::string> visited;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Advance enters the default state first when none is current.
        const std::string before = animator.currentStateName().empty() ? names.states.front()
                                                                       : std::string(animator.currentStateName());
        const std::string expected = names.Next(before, animator.normalizedTime());
        animator.Advance(0.3f);
        EXPECT_EQ(animator.currentStateName(), expected) << "from " << before;
        visited.push_back(std::string(animator.currentStateName()));
    }
    for (const char* state : {"Idle", "Walk", "Run"})
        EXPECT_NE(std::find(visited.begin(), visited.end(), state), visited.end()) << state;
    EXPECT_TRUE(log.Contains("no parameter \"run\"", engine::LogLevel::Warning));
    EXPECT_TRUE(log.Contains("no state \"Run\"", engine::LogLevel::Warning));
}

}  // namespace
