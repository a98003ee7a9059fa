// Deferred destruction of objects and components, and weak references to them.
#include "core_test_util.h"

namespace coretest {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Scene;

// These tests destroy objects and components and check when weak references stop resolving and
// which notifications arrive. SetUp builds Parent with a nested Child plus a separate root,
// Watcher, and gives each object a Probe that writes to the shared trace. A test then calls
// Destroy, directly or from a probe's hook, and ticks the engine, because removal happens at the
// end of a frame. The parent, child and watcher references are taken once in SetUp and are the
// means of seeing whether an object still exists.
class Destroy : public EngineTest {
protected:
    void SetUp() override {
        LoadScene([this](Scene& s) {
            GameObject& parent = s.CreateGameObject("Parent");
            AddProbe(parent, "P");
            GameObject& child = s.CreateGameObject("Child", &parent.transform());
            AddProbe(child, "C");
            AddProbe(s.CreateGameObject("Watcher"), "W");
        });
        // This tick gets the three Start calls out of the way, so a later Lifecycle() list holds
        // only what the test itself caused.
        eng.Tick();
        trace.Clear();
        parent = scene().Find("Parent");
        child = scene().Find("Child");
        watcher = scene().Find("Watcher")->GetComponent<Probe>();
    }
    Ref<GameObject> parent, child;
    Ref<Probe> watcher;
};

TEST_F(Destroy, ObjectLivesUntilTheEndOfTheFrameThenDisablesAndDestroys) {
    Ref<Probe> probe = parent->GetComponent<Probe>();
    bool aliveInLateUpdate = false;
    watcher->hook = [&](Probe&, std::string_view what) {
        if (what == "Update") eng.Destroy(*parent);
        if (what == "LateUpdate") aliveInLateUpdate = static_cast<bool>(parent) && static_cast<bool>(child);
    };
    eng.Tick();
    EXPECT_TRUE(aliveInLateUpdate);
    EXPECT_FALSE(parent);
    EXPECT_FALSE(child);
    EXPECT_FALSE(probe);
    EXPECT_EQ(parent.get(), nullptr);
    // Disable the whole subtree, then destroy it; all after the frame's LateUpdates.
    Lines tail(trace.lines.end() - 4, trace.lines.end());
    EXPECT_EQ(tail, (Lines{"P.OnDisable", "C.OnDisable", "P.OnDestroy", "C.OnDestroy"}));
    // IndexOf gives the first occurrence, which is enough here because the trace covers a single
    // frame.
    EXPECT_GT(trace.IndexOf("P.OnDisable"), trace.IndexOf("W.LateUpdate"));
    EXPECT_EQ(scene().Find("Child", true), nullptr);
    // Watcher is the only root left, and the object count of 1 shows that Child went with its
    // parent instead of becoming a root.
    EXPECT_EQ(scene().roots().size(), 1u);
    EXPECT_EQ(scene().objectCount(), 1u);

    trace.Clear();
    // The hook dereferences parent on each Update, and parent no longer resolves, so it has to go
    // before the next tick.
    watcher->hook = nullptr;
    eng.Tick();
    EXPECT_EQ(trace.Count("W.Update"), 1);
    // rfind with position 0 can only match at the start, so this is a prefix test: nothing but
    // Watcher may still be notified.
    for (const auto& line : trace.lines) EXPECT_EQ(line.rfind("W.", 0), 0u) << line;
}

TEST_F(Destroy, DestroyedObjectIsHiddenFromLookUpsAtOnce) {
    eng.Destroy(*child);
    EXPECT_TRUE(child->destroyed());
    EXPECT_EQ(scene().Find("Child", true), nullptr);
    EXPECT_TRUE(child);  // still resolves until the frame ends
    eng.Tick();
    EXPECT_FALSE(child);
    EXPECT_TRUE(parent);
    EXPECT_EQ(parent->transform().childCount(), 0u);
    EXPECT_EQ(trace.Lifecycle(), (Lines{"C.OnDisable", "C.OnDestroy"}));
}

TEST_F(Destroy, InactiveObjectGetsOnDestroyWithoutOnDisable) {
    // Deactivating delivers OnDisable to both probes here, and the Clear below drops those lines;
    // the destruction must not send them again.
    parent->SetActive(false);
    trace.Clear();
    eng.Destroy(*parent);
    eng.Tick();
    EXPECT_EQ(trace.Lifecycle(), (Lines{"P.OnDestroy", "C.OnDestroy"}));
}

TEST_F(Destroy, NeverAwokenComponentGetsNoOnDestroy) {
    GameObject& sleeper = scene().CreateGameObject("Sleeper");
    // The object has to be inactive before the probe is added, otherwise the probe would wake
    // inside AddComponent.
    sleeper.SetActive(false);
    AddProbe(sleeper, "S");
    eng.Destroy(sleeper);
    eng.Tick();
    EXPECT_EQ(trace.Count("S.OnDestroy"), 0);
    EXPECT_EQ(scene().Find("Sleeper", true), nullptr);
}

TEST_F(Destroy, DestroyingTwiceNotifiesOnce) {
    eng.Destroy(*child);
    eng.Destroy(*child);
    // Child is now due twice over, by its own requests and as part of Parent's subtree, yet each
    // notification may come only once.
    eng.Destroy(*parent);
    eng.Tick();
    EXPECT_EQ(trace.Count("C.OnDestroy"), 1);
    EXPECT_EQ(trace.Count("P.OnDestroy"), 1);
    EXPECT_EQ(trace.Count("C.OnDisable"), 1);
}

TEST_F(Destroy, DestroyFromNotificationsIsSafe) {
    // OnDestroy of one object destroys another (handled in the same pass); Awake destroys its own object.
    parent->GetComponent<Probe>()->hook = [&](Probe&, std::string_view what) {
        if (what == "OnDestroy") eng.Destroy(watcher->gameObject());
    };
    GameObject& fleeting = scene().CreateGameObject("Fleeting");
    // On an active object Awake would run before AddProbe returns, too early for the hook; keeping
    // the object inactive delays it until SetActive(true).
    fleeting.SetActive(false);
    AddProbe(fleeting, "F").hook = [&](Probe& self, std::string_view what) {
        if (what == "Awake") eng.Destroy(self.gameObject());
    };
    fleeting.SetActive(true);
    Ref<GameObject> fleetingRef = fleeting;
    eng.Destroy(*parent);
    eng.Tick();
    EXPECT_FALSE(parent);
    EXPECT_FALSE(watcher);
    EXPECT_FALSE(fleetingRef);
    EXPECT_EQ(trace.Count("W.OnDestroy"), 1);
    // Unlike a component that never woke, this one has had its Awake, so it is owed an OnDestroy.
    EXPECT_EQ(trace.Count("F.OnDestroy"), 1);
    EXPECT_EQ(scene().objectCount(), 0u);
}

TEST_F(Destroy, DestroyInsideOnDisableOfADyingObject) {
    child->GetComponent<Probe>()->hook = [&](Probe& self, std::string_view what) {
        if (what == "OnDisable") eng.Destroy(self.gameObject());  // already dying
    };
    eng.Destroy(*parent);
    eng.Tick();
    EXPECT_EQ(trace.Count("C.OnDestroy"), 1);
    EXPECT_FALSE(child);
}

TEST_F(Destroy, DelayedDestroyWaitsForScaledTime) {
    // At 1/60 s per tick the delay is 30 ticks of running time: 27, then 2, then 1. The 60 ticks
    // at time scale 0 add nothing.
    eng.Destroy(*child, 0.5f);
    EXPECT_FALSE(child->destroyed());
    Ticks(27);  // 0.45 s
    EXPECT_TRUE(child);
    eng.time().timeScale = 0.0f;
    Ticks(60);
    EXPECT_TRUE(child);  // frozen with game time
    eng.time().timeScale = 1.0f;
    Ticks(2);  // 0.4833 s
    EXPECT_TRUE(child);
    eng.Tick();  // 0.5 s
    EXPECT_FALSE(child);
    EXPECT_TRUE(parent);
}

TEST_F(Destroy, ComponentAloneIsRemovedAndTheObjectStays) {
    GameObject& go = *parent;
    Probe& second = AddProbe(go, "P2");
    Ref<Probe> first = go.GetComponent<Probe>();
    trace.Clear();
    eng.Destroy(*first);
    EXPECT_EQ(go.GetComponent<Probe>(), &second);  // hidden from look-ups at once
    EXPECT_FALSE(first->isActiveAndEnabled());
    eng.Tick();
    EXPECT_FALSE(first);
    EXPECT_TRUE(parent);
    EXPECT_EQ(go.components().size(), 1u);
    // P2 woke before the trace was cleared, so only its Start is left for this tick; the removal
    // of the first probe follows at the end of the frame.
    EXPECT_EQ(trace.Lifecycle(), (Lines{"P2.Start", "P.OnDisable", "P.OnDestroy"}));
    EXPECT_EQ(trace.Count("P.Update"), 0);  // destroyed components no longer update
    EXPECT_EQ(trace.Count("P2.Update"), 1);
    EXPECT_EQ(trace.Count("C.Update"), 1);
}

TEST_F(Destroy, RefsToReusedSlotsStayNull) {
    Ref<GameObject> old = child;
    eng.Destroy(*child);
    eng.Tick();
    // New objects may reuse the slot; the old handle's generation no longer matches.
    for (int i = 0; i < 8; ++i) scene().CreateGameObject("Fresh");
    EXPECT_FALSE(old);
    EXPECT_EQ(old.get(), nullptr);
    Ref<GameObject> none;
    EXPECT_FALSE(none);
    EXPECT_TRUE(none == nullptr);
}

}  // namespace
}  // namespace coretest
