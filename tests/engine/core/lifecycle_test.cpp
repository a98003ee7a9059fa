// Lifecycle order of component notifications: scene builds, run-time creation, activation, enabling.
#include "core_test_util.h"

namespace coretest {
namespace {

using engine::GameObject;
using engine::Scene;

// These tests drive components through scene builds, run-time creation, activation and enabling,
// and compare the notifications in the trace with the expected order. While a scene builder runs,
// notifications are held back; in a loaded scene, adding a component to an active object wakes it
// within the call. Start waits for a tick and comes before that component's first fixed step.
// Probe hooks change the hierarchy in the middle of a notification, to check that the walk over
// objects copes with it. Each test loads its own scene, because the fixture loads none.
class Lifecycle : public EngineTest {};

TEST_F(Lifecycle, SceneBuildHoldsNotificationsUntilTheBuilderReturns) {
    LoadScene([this](Scene& s) {
        GameObject& a = s.CreateGameObject("A");
        Probe& pa = AddProbe(a, "A");
        GameObject& b = s.CreateGameObject("B", &a.transform());
        Probe& pb = AddProbe(b, "B");
        GameObject& c = s.CreateGameObject("C");
        AddProbe(c, "C");
        // This marker in the same trace proves that no probe was notified while the builder was
        // still running.
        trace.Add("builder-end");
        // Values set after AddComponent must be visible in Awake.
        pa.value = 11;
        pb.value = 22;
    });
    // Hierarchy order, Awake and OnEnable per component.
    EXPECT_EQ(trace.lines, (Lines{"builder-end", "A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "C.Awake",
                                  "C.OnEnable"}));
    GameObject* a = scene().Find("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetComponent<Probe>()->seenInAwake, 11);
    EXPECT_EQ(scene().Find("B")->GetComponent<Probe>()->seenInAwake, 22);

    trace.Clear();
    eng.Tick();  // first frame: 1/60 s, no fixed step yet
    EXPECT_EQ(trace.lines, (Lines{"A.Start", "B.Start", "C.Start", "A.Update", "B.Update", "C.Update", "A.LateUpdate",
                                  "B.LateUpdate", "C.LateUpdate"}));
    trace.Clear();
    // The two frames add up to 0.0333 s, which covers one 0.02 s step and leaves about 0.0133 s.
    // Each phase runs for all components before the next phase begins.
    eng.Tick();  // 2/60 s: one fixed step, Start not again
    EXPECT_EQ(trace.lines, (Lines{"A.FixedUpdate", "B.FixedUpdate", "C.FixedUpdate", "A.Update", "B.Update", "C.Update",
                                  "A.LateUpdate", "B.LateUpdate", "C.LateUpdate"}));
}

TEST_F(Lifecycle, StartRunsBeforeTheFirstFixedUpdate) {
    // The frame has to be longer than a 0.02 s step; at the default 1/60 s the first tick has no
    // FixedUpdate to compare Start with.
    platform.SetFrameSeconds(0.05);  // every frame has fixed steps
    LoadScene([this](Scene& s) { AddProbe(s.CreateGameObject("A"), "A"); });
    trace.Clear();
    eng.Tick();
    // The checks below index into the trace, so a shorter one must stop the test here.
    ASSERT_GE(trace.lines.size(), 3u);
    EXPECT_EQ(trace.lines[0], "A.Start");
    EXPECT_EQ(trace.lines[1], "A.FixedUpdate");
    EXPECT_EQ(trace.Count("A.FixedUpdate"), 2);  // 0.05 s = two 0.02 s steps (0.01 carried over)
    EXPECT_EQ(trace.Count("A.Start"), 1);
}

TEST_F(Lifecycle, ComponentAddedAtRunTimeWakesAtOnceAndStartsNextTick) {
    LoadEmptyScene();
    GameObject& go = scene().CreateGameObject("Late");
    // Awake has already run when this returns, so a value set on the probe afterwards would come
    // too late for it.
    Probe& p = AddProbe(go, "P");
    EXPECT_EQ(trace.lines, (Lines{"P.Awake", "P.OnEnable"}));
    EXPECT_TRUE(p.awoken());
    EXPECT_FALSE(p.started());
    trace.Clear();
    eng.Tick();
    EXPECT_EQ(trace.lines, (Lines{"P.Start", "P.Update", "P.LateUpdate"}));
}

TEST_F(Lifecycle, ObjectCreatedInactiveWakesWhenActivated) {
    LoadEmptyScene();
    GameObject& go = scene().CreateGameObject("Sleeper");
    // Switched off before the probe is added, since adding it to an active object would wake it at
    // once.
    go.SetActive(false);
    Probe& p = AddProbe(go, "P");
    Ticks(3);
    EXPECT_TRUE(trace.lines.empty());
    EXPECT_FALSE(p.awoken());
    EXPECT_FALSE(p.isActiveAndEnabled());

    go.SetActive(true);
    EXPECT_EQ(trace.lines, (Lines{"P.Awake", "P.OnEnable"}));
    trace.Clear();
    // Three ticks made 0.05 s, used up by two 0.02 s steps with 0.01 s left over. This tick brings
    // that to about 0.0267 s, so exactly one FixedUpdate is due.
    eng.Tick();
    EXPECT_EQ(trace.lines, (Lines{"P.Start", "P.FixedUpdate", "P.Update", "P.LateUpdate"}));
}

TEST_F(Lifecycle, DisabledComponentAwakesButDoesNotEnableOrStartUntilEnabled) {
    // The probe is disabled while its notifications are still held back. Awake depends only on the
    // object being active, so it still comes; OnEnable and Start wait for the component to be
    // enabled.
    LoadScene([this](Scene& s) { AddProbe(s.CreateGameObject("A"), "A").SetEnabled(false); });
    EXPECT_EQ(trace.lines, (Lines{"A.Awake"}));
    Probe* p = scene().Find("A")->GetComponent<Probe>();
    Ticks(3);
    EXPECT_EQ(trace.lines, (Lines{"A.Awake"}));
    EXPECT_FALSE(p->started());

    trace.Clear();
    p->SetEnabled(true);
    EXPECT_EQ(trace.lines, (Lines{"A.OnEnable"}));
    eng.Tick();
    // Lifecycle() leaves out the per-frame lines, as this tick also contains a fixed step.
    EXPECT_EQ(trace.Lifecycle(), (Lines{"A.OnEnable", "A.Start"}));
    EXPECT_EQ(trace.Count("A.Update"), 1);

    trace.Clear();
    p->SetEnabled(false);
    p->SetEnabled(false);  // no second OnDisable
    eng.Tick();
    // The comparison uses all lines, so it also proves that the disabled probe got no update in
    // this tick.
    EXPECT_EQ(trace.lines, (Lines{"A.OnDisable"}));
}

TEST_F(Lifecycle, DisabledThenEnabledBeforeActivationRunsOnEnableOnce) {
    LoadEmptyScene();
    GameObject& go = scene().CreateGameObject("G");
    go.SetActive(false);
    Probe& p = AddProbe(go, "P");
    // Switching the component while its object is inactive notifies nobody; only the state it has
    // at activation counts.
    p.SetEnabled(false);
    p.SetEnabled(true);
    EXPECT_TRUE(trace.lines.empty());
    go.SetActive(true);
    EXPECT_EQ(trace.lines, (Lines{"P.Awake", "P.OnEnable"}));
}

TEST_F(Lifecycle, ReactivationEnablesAgainWithoutAwakeOrStart) {
    LoadScene([this](Scene& s) { AddProbe(s.CreateGameObject("A"), "A"); });
    // Start is used up here, so a repeated one after the reactivation would show in the trace.
    eng.Tick();
    GameObject& a = *scene().Find("A");
    trace.Clear();
    a.SetActive(false);
    a.SetActive(false);  // no second OnDisable
    EXPECT_EQ(trace.lines, (Lines{"A.OnDisable"}));
    Ticks(2);
    EXPECT_EQ(trace.lines, (Lines{"A.OnDisable"}));  // no updates while inactive
    a.SetActive(true);
    eng.Tick();
    EXPECT_EQ(trace.Lifecycle(), (Lines{"A.OnDisable", "A.OnEnable"}));
    EXPECT_EQ(trace.Count("A.Update"), 1);
}

TEST_F(Lifecycle, ParentDeactivationCascadesToActiveChildrenOnly) {
    LoadScene([this](Scene& s) {
        GameObject& p = s.CreateGameObject("P");
        AddProbe(p, "P");
        AddProbe(s.CreateGameObject("C", &p.transform()), "C");
        GameObject& off = s.CreateGameObject("Off", &p.transform());
        AddProbe(off, "Off");
        // The builder has not returned yet, so this object goes inactive before its probe could
        // wake.
        off.SetActive(false);
        // G sits under C, two levels below P, which shows that the cascade goes deeper than direct
        // children.
        AddProbe(s.CreateGameObject("G", &s.Find("C", true)->transform()), "G");
    });
    EXPECT_EQ(trace.lines, (Lines{"P.Awake", "P.OnEnable", "C.Awake", "C.OnEnable", "G.Awake", "G.OnEnable"}));
    eng.Tick();
    trace.Clear();

    GameObject& p = *scene().Find("P");
    GameObject& c = *scene().Find("C");
    p.SetActive(false);
    EXPECT_EQ(trace.lines, (Lines{"P.OnDisable", "C.OnDisable", "G.OnDisable"}));
    // C keeps its own active flag and is inactive only because of P. That is why reactivating P
    // alone brings C back, while "Off", whose own flag is false, stays as it was.
    EXPECT_TRUE(c.activeSelf());
    EXPECT_FALSE(c.activeInHierarchy());
    EXPECT_EQ(scene().Find("C"), nullptr);  // inactive objects are not found by default
    EXPECT_EQ(scene().Find("C", true), &c);
    eng.Tick();
    EXPECT_EQ(trace.lines.size(), 3u);  // nothing updates

    trace.Clear();
    p.SetActive(true);
    EXPECT_EQ(trace.lines, (Lines{"P.OnEnable", "C.OnEnable", "G.OnEnable"}));  // "Off" stays asleep
    EXPECT_FALSE(scene().Find("Off", true)->GetComponent<Probe>()->awoken());
}

TEST_F(Lifecycle, ReparentingUnderInactiveParentDisables) {
    LoadEmptyScene();
    GameObject& hidden = scene().CreateGameObject("Hidden");
    hidden.SetActive(false);
    GameObject& go = scene().CreateGameObject("Go");
    AddProbe(go, "Go");
    trace.Clear();
    // The object's own active flag is never touched in this test; the change of parent alone must
    // deliver OnDisable, and the return to root level OnEnable.
    go.transform().SetParent(&hidden.transform());
    EXPECT_EQ(trace.lines, (Lines{"Go.OnDisable"}));
    go.transform().SetParent(nullptr);
    EXPECT_EQ(trace.lines, (Lines{"Go.OnDisable", "Go.OnEnable"}));
}

TEST_F(Lifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
    LoadScene([this](Scene& s) { AddProbe(s.CreateGameObject("Spawner"), "S"); });
    Probe* spawner = scene().Find("Spawner")->GetComponent<Probe>();
    bool spawned = false;
    spawner->hook = [&](Probe& self, std::string_view what) {
        // The name has to be tested first: the engine's shutdown still notifies probes after the
        // test body has ended, when the local `spawned` no longer exists.
        if (what != "Update" || spawned) return;
        spawned = true;
        GameObject& go = self.gameObject().scene()->CreateGameObject("Spawned");
        AddProbe(go, "N");
    };
    eng.Tick();
    // The new probe wakes inside the spawner's Update, but its Start is not squeezed into the
    // running frame.
    EXPECT_EQ(trace.Lifecycle(), (Lines{"S.Awake", "S.OnEnable", "S.Start", "N.Awake", "N.OnEnable"}));
    EXPECT_EQ(trace.Count("N.Update"), 0);
    // LateUpdate was still to come when the probe was created, yet it is left out until the probe
    // has started.
    EXPECT_EQ(trace.Count("N.LateUpdate"), 0);
    trace.Clear();
    eng.Tick();  // a fixed step this frame: Start comes before the first FixedUpdate
    EXPECT_EQ(trace.lines.front(), "N.Start");
    EXPECT_EQ(trace.Count("N.Start"), 1);
    EXPECT_LT(trace.IndexOf("N.Start"), trace.IndexOf("N.FixedUpdate"));
    EXPECT_EQ(trace.Count("N.Update"), 1);
}

TEST_F(Lifecycle, AwakeThatDeactivatesItsObjectSkipsOnEnable) {
    LoadEmptyScene();
    GameObject& go = scene().CreateGameObject("Shy");
    // Keeps the probe asleep until its hook is in place; the hook has to see Awake.
    go.SetActive(false);
    Probe& p = AddProbe(go, "P");
    p.hook = [](Probe& self, std::string_view what) {
        if (what == "Awake") self.gameObject().SetActive(false);
    };
    // A second component behind P on the same object. P's Awake switches the object off before the
    // turn of Q, so Q must not wake at all.
    AddProbe(go, "Q");
    go.SetActive(true);
    EXPECT_EQ(trace.lines, (Lines{"P.Awake"}));
    EXPECT_FALSE(go.activeSelf());
}

// Awake of an earlier root that moves itself to the persistent scene must not make the next root
// miss its wake-up.
TEST_F(Lifecycle, DontDestroyOnLoadInAwakeDoesNotSkipTheNextRoot) {
    LoadScene([this](Scene& s) {
        Probe& boot = AddProbe(s.CreateGameObject("Boot"), "Boot");
        boot.hook = [this](Probe& self, std::string_view what) {
            // This takes Boot out of the root list while the list is being walked. With Boot, Next
            // and Last, Next moves from index 0 + 1 to index 0, and a walk that simply went on to
            // index 1 would land on Last.
            if (what == "Awake") eng.scenes().DontDestroyOnLoad(self.gameObject());
        };
        AddProbe(s.CreateGameObject("Next"), "Next");
        AddProbe(s.CreateGameObject("Last"), "Last");
    });
    EXPECT_EQ(trace.lines,
              (Lines{"Boot.Awake", "Boot.OnEnable", "Next.Awake", "Next.OnEnable", "Last.Awake", "Last.OnEnable"}));
}

TEST_F(Lifecycle, DontDestroyOnLoadFromTheBuilderStillWakesTheObject) {
    LoadScene([this](Scene& s) {
        GameObject& keep = s.CreateGameObject("Keep");
        Probe& p = AddProbe(keep, "Keep");
        // The object changes scene while its notifications are still held back, so they have to
        // follow it; the value set after the move must be visible in Awake as well.
        eng.scenes().DontDestroyOnLoad(keep);
        p.value = 5;
        trace.Add("builder-end");
    });
    EXPECT_EQ(trace.lines, (Lines{"builder-end", "Keep.Awake", "Keep.OnEnable"}));
    Probe* p = eng.scenes().persistentScene().Find("Keep")->GetComponent<Probe>();
    EXPECT_EQ(p->seenInAwake, 5);
    eng.Tick();
    // Objects in the persistent scene are updated by the same tick as those in the active one.
    EXPECT_EQ(trace.Count("Keep.Update"), 1);
}

// A builder that reparents an already running object must notify it at once, not hold it back.
TEST_F(Lifecycle, BuildDoesNotHoldBackObjectsThatAlreadyRun) {
    LoadEmptyScene();
    GameObject& running = scene().CreateGameObject("Running");
    AddProbe(running, "R");
    eng.templates().Register("Hidden", [](Scene& s) -> GameObject& {
        GameObject& root = s.CreateGameObject("HiddenRoot");
        root.SetActive(false);
        return root;
    });
    eng.templates().Register("Grab", [&running](Scene& s) -> GameObject& {
        GameObject& root = s.CreateGameObject("GrabRoot");
        GameObject& box = s.CreateGameObject("Box", &root.transform());
        // Box is inactive, so putting Running under it is enough to deactivate Running in the
        // middle of the build.
        box.SetActive(false);
        running.transform().SetParent(&box.transform());
        return root;
    });
    trace.Clear();
    ASSERT_NE(eng.templates().Instantiate("Grab"), nullptr);
    // The new objects carry no probes and R woke before the trace was cleared, so its single
    // OnDisable is all that may appear.
    EXPECT_EQ(trace.lines, (Lines{"R.OnDisable"}));
    EXPECT_FALSE(running.activeInHierarchy());
}

}  // namespace
}  // namespace coretest

namespace coretest {
namespace {

// The id tells several components of the same type apart in the look-up results.
struct Marker : engine::Component {
    explicit Marker(int v) : id(v) {}
    int id;
};

TEST_F(EngineTest, ComponentLookUpsFollowHierarchyOrderAndActivity) {
    LoadEmptyScene();
    engine::GameObject& root = scene().CreateGameObject("Root");
    engine::GameObject& a = scene().CreateGameObject("A", &root.transform());
    engine::GameObject& hidden = scene().CreateGameObject("Hidden", &root.transform());
    engine::GameObject& deep = scene().CreateGameObject("Deep", &hidden.transform());
    hidden.SetActive(false);
    a.AddComponent<Marker>(1);
    deep.AddComponent<Marker>(2);
    // Added last but attached to A, so hierarchy order puts it ahead of marker 2 on Deep, and the
    // default search, which skips inactive objects, returns ids 1 and 3.
    a.AddComponent<Marker>(3);

    // GetComponent looks at the object itself and not at its children.
    EXPECT_EQ(root.GetComponent<Marker>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Marker>()->id, 1);
    std::vector<Marker*> found;
    root.GetComponentsInChildren(found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1]->id, 3);
    found.clear();
    root.GetComponentsInChildren(found, true);
    EXPECT_EQ(found.size(), 3u);
    // The starting object is subject to the activity filter too: Hidden is inactive, so marker 2
    // below it only turns up when inactive objects are included.
    EXPECT_EQ(hidden.GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(hidden.GetComponentInChildren<Marker>(true)->id, 2);
    // The upward search begins with the object itself, and finds its marker even though Deep is
    // inactive in the hierarchy.
    EXPECT_EQ(deep.GetComponentInParent<Marker>()->id, 2);
    EXPECT_EQ(a.GetComponentInParent<Probe>(), nullptr);
    EXPECT_EQ(scene().FindObjectOfType<Marker>()->id, 1);
    found.clear();
    scene().FindObjectsOfType(found, true);
    EXPECT_EQ(found.size(), 3u);
    std::vector<Marker*> own;
    a.GetComponents(own);
    EXPECT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0]->GetComponent<Marker>(), own[0]);  // Component::GetComponent looks at its object
}

// Interfaces a component may implement beside Component, at different places in different types.
struct Greeter {
    virtual ~Greeter() = default;
    virtual int Greet() const = 0;
};
struct Counter {
    virtual ~Counter() = default;
    virtual int Count() const = 0;
};
struct GreeterFirst : Greeter, engine::Component {
    int Greet() const override { return 10; }
};
struct GreeterLast : engine::Component, Counter, Greeter {
    int Greet() const override { return 20; }
    int Count() const override { return 2; }
};
struct GreeterDerived : GreeterLast {
    long extra = 7;
    int Greet() const override { return 30; }
};

TEST_F(EngineTest, InterfaceLookUpsFindTheInterfacePartOfEachTypeEveryTime) {
    LoadEmptyScene();
    engine::GameObject& go = scene().CreateGameObject("Go");
    go.AddComponent<Marker>(1);
    auto& first = go.AddComponent<GreeterFirst>();
    auto& last = go.AddComponent<GreeterLast>();
    auto& derived = go.AddComponent<GreeterDerived>();
    const std::vector<engine::Component*> all = {go.components()[0].get(), &first, &last, &derived};
    // Asked again and again (the answer is remembered after the first time), each answer is the one
    // dynamic_cast gives, for every dynamic type, whatever order the types are asked in.
    for (int round = 0; round < 3; ++round) {
        for (engine::Component* c : all) {
            EXPECT_EQ(c->As<Greeter>(), dynamic_cast<Greeter*>(c));
            EXPECT_EQ(c->As<Counter>(), dynamic_cast<Counter*>(c));
            EXPECT_EQ(c->As<const Greeter>(), dynamic_cast<const Greeter*>(c));
        }
    }
    EXPECT_EQ(first.As<Greeter>()->Greet(), 10);
    EXPECT_EQ(last.As<Greeter>()->Greet(), 20);
    EXPECT_EQ(derived.As<Greeter>()->Greet(), 30);
    EXPECT_EQ(derived.As<Counter>()->Count(), 2);
    EXPECT_EQ(go.GetComponent<Greeter>(), static_cast<Greeter*>(&first));
    std::vector<Greeter*> greeters;
    go.GetComponents(greeters);
    ASSERT_EQ(greeters.size(), 3u);
    EXPECT_EQ(greeters[2], static_cast<Greeter*>(&derived));
}

TEST_F(EngineTest, HandlesResolveWhileTheObjectTableGrowsAndGoNullAfterDestroy) {
    LoadEmptyScene();
    engine::GameObject& first = scene().CreateGameObject("First");
    const engine::Ref<engine::GameObject> ref(first);
    std::vector<engine::ObjectId> ids;
    // Enough objects that the table's storage moves more than once.
    for (int i = 0; i < 5000; ++i) ids.push_back(scene().CreateGameObject("N" + std::to_string(i)).id());
    EXPECT_EQ(ref.get(), &first);
    for (std::size_t i = 0; i < ids.size(); i += 997) {
        auto* go = static_cast<engine::GameObject*>(engine::Object::Find(ids[i]));
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(go->name, "N" + std::to_string(i));
    }
    EXPECT_EQ(engine::Object::Find({}), nullptr);
    EXPECT_EQ(engine::Object::Find({0xFFFFFFF0u, 1}), nullptr);
    eng.Destroy(first);
    eng.Tick();
    EXPECT_EQ(ref.get(), nullptr);
    // The freed slot is taken again by a new object; the old handle still reads null.
    engine::GameObject& reuse = scene().CreateGameObject("Reuse");
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(engine::Object::Find(reuse.id()), &reuse);
}

// A probe that can sit out the update loop, as an idle effect does.
class Pausable : public Probe {
public:
    using Component::PauseUpdates;
    using Component::ResumeUpdates;
    using Component::updatesPaused;
    using Probe::Probe;
};

TEST_F(Lifecycle, PausedUpdatesSkipOnlyUpdateAndResumeInCreationOrder) {
    LoadEmptyScene();
    Probe& a = AddProbe(scene().CreateGameObject("A"), "A");
    Pausable& b = scene().CreateGameObject("B").AddComponent<Pausable>(trace, "B");
    Probe& c = AddProbe(scene().CreateGameObject("C"), "C");
    Ticks(2);
    const auto updates = [this] {
        Lines out;
        for (const auto& line : trace.lines)
            if (Trace::EndsWith(line, ".Update")) out.push_back(line);
        return out;
    };
    b.hook = [](Probe& self, std::string_view what) {
        if (what == "Update") static_cast<Pausable&>(self).PauseUpdates();
    };
    trace.Clear();
    eng.Tick();  // B pauses from inside its own Update: the rest of the pass goes on
    EXPECT_EQ(updates(), (Lines{"A.Update", "B.Update", "C.Update"}));
    EXPECT_TRUE(b.updatesPaused());
    b.hook = nullptr;
    trace.Clear();
    Ticks(3);
    EXPECT_EQ(trace.Count("B.Update"), 0);
    EXPECT_EQ(trace.Count("B.LateUpdate"), 3) << "only Update is paused";
    EXPECT_EQ(trace.Count("A.Update"), 3);

    // Resumed by a component that runs earlier in the pass: B runs in the same pass, in its place.
    a.hook = [&b](Probe&, std::string_view what) {
        if (what == "Update") b.ResumeUpdates();
    };
    trace.Clear();
    eng.Tick();
    a.hook = nullptr;
    EXPECT_EQ(updates(), (Lines{"A.Update", "B.Update", "C.Update"}));

    // Resumed by a component that runs later: B's turn in this pass is over; next frame it is back.
    b.PauseUpdates();
    c.hook = [&b](Probe&, std::string_view what) {
        if (what == "Update") b.ResumeUpdates();
    };
    trace.Clear();
    eng.Tick();
    c.hook = nullptr;
    EXPECT_EQ(trace.Count("B.Update"), 0);
    trace.Clear();
    eng.Tick();
    EXPECT_EQ(updates(), (Lines{"A.Update", "B.Update", "C.Update"}));

    // Disabling and enabling keep a pause; a resume while disabled takes effect on enable.
    b.PauseUpdates();
    b.SetEnabled(false);
    b.SetEnabled(true);
    trace.Clear();
    Ticks(2);
    EXPECT_EQ(trace.Count("B.Update"), 0);
    b.SetEnabled(false);
    b.ResumeUpdates();
    trace.Clear();
    Ticks(2);
    EXPECT_EQ(trace.Count("B.Update"), 0);
    b.SetEnabled(true);
    trace.Clear();
    eng.Tick();
    EXPECT_EQ(trace.Count("B.Update"), 1);
    EXPECT_LT(trace.IndexOf("A.Update"), trace.IndexOf("B.Update"));
    EXPECT_LT(trace.IndexOf("B.Update"), trace.IndexOf("C.Update"));
}

}  // namespace
}  // namespace coretest

namespace {

// A component that switches a child off from its own OnDisable, as a popup list does with its groups.
struct HidesChildOnDisable : engine::Component {
    // Not owned, and may stay null, in which case OnDisable does nothing.
    engine::GameObject* child = nullptr;
    void OnDisable() override {
        if (child) child->SetActive(false);
    }
};

struct EnableCounter : engine::Component {
    int enables = 0, disables = 0, starts = 0;
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
    void Start() override { ++starts; }
};

TEST(LifecycleCascade, ChildSwitchedOffDuringItsParentsOnDisableStillGetsOnDisableAndLaterStart) {
    // Declared before the engine that uses it, so it is destroyed after it.
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform, {});
    engine::GameObject* childPtr = nullptr;
    EnableCounter* counter = nullptr;
    eng.scenes().Register(0, "Cascade", [&](engine::Scene& s) {
        auto& parent = s.CreateGameObject("Parent");
        auto& child = s.CreateGameObject("Child", &parent.transform());
        parent.AddComponent<HidesChildOnDisable>().child = &child;
        counter = &child.AddComponent<EnableCounter>();
        childPtr = &child;
    });
    eng.scenes().LoadScene(0);
    eng.Run(0.0);
    engine::GameObject& parent = *eng.activeScene().Find("Parent");
    // Parent's OnDisable clears the child's own active flag before the cascade gets to the child.
    // A cascade that looked at that flag only then would take the child for already inactive and
    // leave out its OnDisable.
    parent.SetActive(false);  // before the child's first frame: its Start is still to come
    EXPECT_EQ(counter->disables, 1) << "owed an OnDisable although it was switched off on the way";
    parent.SetActive(true);
    // The child's own flag was cleared on the way, so activating the parent does not bring it
    // back; it needs its own call.
    childPtr->SetActive(true);
    // Once when the scene loaded and once on this reactivation.
    EXPECT_EQ(counter->enables, 2);
    eng.Tick();
    EXPECT_EQ(counter->starts, 1) << "enabled again, so its Start comes";
}

}  // namespace
