// Scene loading (direct and in the background), the persistent scene, and templates.
#include "core_test_util.h"

#include <glm/gtc/epsilon.hpp>

namespace coretest {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Scene;

// Starts each test in the running Boot scene, with BootOnly in the active scene and Keeper and its
// Child in the persistent one. Game waits under index 1. The trace is empty at that point, so
// tests see just the lines they cause.
class Scenes : public EngineTest {
protected:
    void SetUp() override {
        eng.scenes().Register(0, "Boot", [this](Scene& s) {
            GameObject& keeper = s.CreateGameObject("Keeper");
            // The hook is assigned after the component is added and still catches Awake, because
            // objects wake only once the scene's build function has returned. Moving Keeper takes
            // its Child along.
            AddProbe(keeper, "K").hook = [this](Probe& self, std::string_view what) {
                if (what == "Awake") eng.scenes().DontDestroyOnLoad(self.gameObject());
            };
            AddProbe(s.CreateGameObject("Child", &keeper.transform()), "KC");
            AddProbe(s.CreateGameObject("BootOnly"), "B");
        });
        eng.scenes().Register(1, "Game", [this](Scene& s) { AddProbe(s.CreateGameObject("Player"), "G"); });
        // This puts the event in the same trace as the component calls, so that tests can check
        // their relative order.
        eng.scenes().sceneLoaded.Subscribe([this](Scene& s) { trace.Add("sceneLoaded:" + s.name()); });
        // LoadScene only files a request. Run(0.0) carries it out, and the Tick lets the Start
        // calls happen before the trace is cleared.
        eng.scenes().LoadScene(0);
        eng.Run(0.0);
        eng.Tick();
        trace.Clear();
    }
};

TEST_F(Scenes, FirstLoadWakesTheSceneAndRaisesSceneLoaded) {
    EXPECT_EQ(eng.activeScene().name(), "Boot");
    EXPECT_EQ(eng.activeScene().buildIndex(), 0);
    EXPECT_EQ(eng.scenes().sceneCountInBuildSettings(), 2);
    EXPECT_NE(eng.scenes().persistentScene().Find("Keeper"), nullptr);
    EXPECT_NE(eng.scenes().persistentScene().Find("Child"), nullptr);
    // Keeper must be gone from the active scene, which shows that it was moved and not copied.
    EXPECT_EQ(eng.activeScene().Find("Keeper"), nullptr);
    EXPECT_NE(eng.activeScene().Find("BootOnly"), nullptr);
}

TEST_F(Scenes, LoadSceneSwitchesAtTheEndOfTheFrameKeepingPersistentObjects) {
    // These Refs turn false when their object is destroyed, so they can be tested after the
    // switch. The plain pointer b below must not be used once the Tick has unloaded Boot.
    Ref<GameObject> bootOnly = eng.activeScene().Find("BootOnly");
    Ref<GameObject> keeper = eng.scenes().persistentScene().Find("Keeper");
    Probe* b = bootOnly->GetComponent<Probe>();
    bool stillThereInLateUpdate = false;
    // The request is made in Update, and LateUpdate of the same frame must still see Boot. An
    // immediate switch would destroy this probe while its own Update is running.
    b->hook = [&](Probe&, std::string_view what) {
        if (what == "Update") eng.scenes().LoadScene(1);
        if (what == "LateUpdate") stillThereInLateUpdate = eng.activeScene().name() == "Boot";
    };
    eng.Tick();
    EXPECT_TRUE(stillThereInLateUpdate);
    EXPECT_EQ(eng.activeScene().name(), "Game");
    EXPECT_FALSE(bootOnly);
    EXPECT_TRUE(keeper);
    // The old scene is disabled and destroyed first, then the new one wakes, and only then is the
    // event raised, so subscribers find objects that are already awake. Start is missing here
    // because it waits for the next frame.
    EXPECT_EQ(trace.Lifecycle(), (Lines{"B.OnDisable", "B.OnDestroy", "G.Awake", "G.OnEnable", "sceneLoaded:Game"}));
    trace.Clear();
    eng.Tick();
    EXPECT_EQ(trace.Lifecycle(), (Lines{"G.Start"}));
    EXPECT_EQ(trace.Count("K.Update"), 1);  // persistent objects keep running
    EXPECT_EQ(trace.Count("KC.Update"), 1);
}

TEST_F(Scenes, RunZeroPerformsALoadRequestedBetweenFrames) {
    const auto frames = eng.time().frameCount();
    eng.scenes().LoadScene(1);
    eng.Run(0.0);
    EXPECT_EQ(eng.activeScene().name(), "Game");
    // Run(0.0) performs the pending load without counting a frame.
    EXPECT_EQ(eng.time().frameCount(), frames);
    EXPECT_EQ(trace.Lifecycle(), (Lines{"B.OnDisable", "B.OnDestroy", "G.Awake", "G.OnEnable", "sceneLoaded:Game"}));
}

TEST_F(Scenes, ReloadingTheSameSceneMakesFreshObjects) {
    eng.scenes().LoadScene(1);
    eng.Tick();
    Ref<GameObject> first = eng.activeScene().Find("Player");
    eng.scenes().LoadScene(1);
    eng.Tick();
    // Loading the index that is already active still tears the scene down and builds it again, so
    // a reference to the first Player dies.
    EXPECT_FALSE(first);
    EXPECT_NE(eng.activeScene().Find("Player"), nullptr);
    EXPECT_EQ(trace.Count("G.OnDestroy"), 1);
    // Two Players were woken, but one OnDestroy was traced because the second is still alive.
    EXPECT_EQ(trace.Count("G.Awake"), 2);
}

struct CountingSystem : engine::SceneSystem {
    explicit CountingSystem(Scene& s) : scene(&s) {}
    Scene* scene;
    int steps = 0;
    void FixedStep(float) override { ++steps; }
};
struct OtherSystem : engine::SceneSystem {
    explicit OtherSystem(Scene&) {}
};

TEST_F(Scenes, EachSceneHasItsOwnSystemsAndAReloadMakesThemAfresh) {
    Scene& persistent = eng.scenes().persistentScene();
    eng.scenes().LoadScene(1);
    eng.Tick();
    Scene& game = eng.activeScene();
    EXPECT_EQ(game.FindSystem<CountingSystem>(), nullptr);
    CountingSystem& a = game.System<CountingSystem>();
    EXPECT_EQ(&game.System<CountingSystem>(), &a);
    EXPECT_EQ(game.FindSystem<CountingSystem>(), &a);
    EXPECT_EQ(a.scene, &game);
    EXPECT_EQ(game.FindSystem<OtherSystem>(), nullptr);
    EXPECT_EQ(persistent.FindSystem<CountingSystem>(), nullptr);
    CountingSystem& p = persistent.System<CountingSystem>();
    EXPECT_NE(&p, &a);
    EXPECT_EQ(p.scene, &persistent);
    EXPECT_EQ(game.systems().size(), 1u);
    eng.Tick();
    EXPECT_GT(a.steps, 0);

    eng.scenes().LoadScene(1);
    eng.Tick();
    Scene& fresh = eng.activeScene();
    EXPECT_EQ(fresh.FindSystem<CountingSystem>(), nullptr);
    EXPECT_EQ(fresh.System<CountingSystem>().scene, &fresh);
    EXPECT_EQ(fresh.System<CountingSystem>().steps, 0);
    EXPECT_EQ(persistent.FindSystem<CountingSystem>(), &p);
}

TEST_F(Scenes, AsyncLoadClimbsToNinetyPercentAndWaitsForActivation) {
    auto op = eng.scenes().LoadSceneAsync(1);
    ASSERT_NE(op, nullptr);
    // This has to be set before the first Tick, as an operation that may activate finishes by
    // itself after four frames.
    op->allowSceneActivation = false;
    std::vector<float> progress;
    for (int i = 0; i < 8; ++i) {
        eng.Tick();
        progress.push_back(op->progress);
    }
    ASSERT_EQ(eng.scenes().asyncLoadFrames, 4);
    // Progress climbs by 0.9 / 4 = 0.225 a frame and reaches 0.9 on the fourth. It then stays
    // there for the other four ticks while activation is held back.
    EXPECT_FLOAT_EQ(progress[0], 0.225f);
    EXPECT_FLOAT_EQ(progress[3], 0.9f);
    for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
    EXPECT_FLOAT_EQ(progress.back(), 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(eng.activeScene().name(), "Boot");
    EXPECT_EQ(trace.Count("G.Awake"), 0);

    op->allowSceneActivation = true;
    eng.Tick();
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(eng.activeScene().name(), "Game");
    EXPECT_EQ(trace.Count("sceneLoaded:Game"), 1);
    // One more frame shows that a finished operation does not activate its scene a second time.
    eng.Tick();
    EXPECT_EQ(eng.activeScene().name(), "Game");
    EXPECT_EQ(trace.Count("G.Awake"), 1);
}

TEST_F(Scenes, AsyncLoadWithActivationAllowedFinishesOnItsOwn) {
    auto op = eng.scenes().LoadSceneAsync(1);
    // With four load frames the operation is still open after three. The fourth both completes the
    // loading and activates the scene, with no extra frame between.
    Ticks(3);
    EXPECT_FALSE(op->isDone);
    eng.Tick();
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(eng.activeScene().name(), "Game");
}

TEST_F(Scenes, UnknownBuildIndexLogsAnErrorAndChangesNothing) {
    // Indices 0 and 1 are registered, so -1 and 2 lie just outside the valid range.
    for (int index : {-1, 2, 99}) {
        engine::Log::Capture cap;
        eng.scenes().LoadScene(index);
        EXPECT_EQ(eng.scenes().LoadSceneAsync(index), nullptr);
        EXPECT_TRUE(cap.Contains("build index " + std::to_string(index), engine::LogLevel::Error)) << index;
        // The capture is new for each index, so the count of two means one error from LoadScene
        // and one from LoadSceneAsync.
        EXPECT_EQ(cap.Count(engine::LogLevel::Error), 2u);
        EXPECT_FALSE(eng.scenes().loadPending());
        eng.Tick();
        EXPECT_EQ(eng.activeScene().name(), "Boot");
    }
}

TEST_F(Scenes, DontDestroyOnLoadOfAChildMovesItsRoot) {
    GameObject& root = eng.activeScene().CreateGameObject("Root");
    GameObject& leaf = eng.activeScene().CreateGameObject("Leaf", &root.transform());
    // The call is given the leaf, yet the whole tree moves, because a child has to be in the same
    // scene as its root.
    eng.scenes().DontDestroyOnLoad(leaf);
    EXPECT_EQ(root.scene(), &eng.scenes().persistentScene());
    EXPECT_EQ(leaf.scene(), &eng.scenes().persistentScene());
    Ref<GameObject> r = root;
    eng.scenes().LoadScene(1);
    eng.Tick();
    EXPECT_TRUE(r);
}

TEST_F(Scenes, ObjectCreatedInOnDestroyDuringUnloadDoesNotLeakIntoTheNextScene) {
    GameObject* b = eng.activeScene().Find("BootOnly");
    b->GetComponent<Probe>()->hook = [this](Probe&, std::string_view what) {
        // This runs while Boot is being unloaded, so the new object lands in a scene that is
        // already going away. It must go with that scene and turn up in neither the next one nor
        // the persistent one.
        if (what == "OnDestroy") eng.activeScene().CreateGameObject("Debris");
    };
    eng.scenes().LoadScene(1);
    eng.Tick();
    EXPECT_EQ(eng.activeScene().Find("Debris", true), nullptr);
    EXPECT_EQ(eng.scenes().persistentScene().Find("Debris", true), nullptr);
}

// Components may unsubscribe from engine services in OnDestroy, also when the engine shuts down.
TEST(EngineShutdown, OnDestroyMayUseTheSceneManager) {
    // The platform, trace and counter are declared outside the inner block so that they outlive
    // the engine, whose destructor runs the hooks that use them.
    engine::HeadlessPlatform platform;
    Trace trace;
    int unsubscribed = 0;
    {
        engine::Engine eng(platform, {MAGBOTS_ASSET_DIR});
        eng.scenes().Register(0, "S", [&](Scene& s) {
            for (const char* name : {"InScene", "Kept"}) {
                Probe& p = s.CreateGameObject(name).AddComponent<Probe>(trace, name);
                p.hook = [&](Probe& self, std::string_view what) {
                    if (what == "OnDestroy") {
                        // The test makes no subscription of its own. What matters is that the
                        // scene manager and the active scene can still be reached while the engine
                        // is shutting down.
                        self.engine().scenes().sceneLoaded.Unsubscribe(engine::EventToken{1});
                        (void)self.engine().activeScene();
                        ++unsubscribed;
                    }
                };
            }
            // Kept moves to the persistent scene during the build, so shutdown is checked for an
            // object in each of the two scenes.
            eng.scenes().DontDestroyOnLoad(*s.Find("Kept", true));
        });
        eng.scenes().LoadScene(0);
        eng.Run(0.0);
        eng.Tick();
    }
    EXPECT_EQ(unsubscribed, 2);
    EXPECT_EQ(trace.Count("InScene.OnDestroy"), 1);
    EXPECT_EQ(trace.Count("Kept.OnDestroy"), 1);
}

// ---- templates ------------------------------------------------------------------------------------

class Templates : public EngineTest {
protected:
    void SetUp() override {
        LoadEmptyScene();
        eng.templates().Register("Crate", [this](Scene& s) -> GameObject& {
            GameObject& root = s.CreateGameObject("Crate");
            Probe& p = AddProbe(root, "Crate");
            GameObject& lid = s.CreateGameObject("Lid", &root.transform());
            lid.transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
            AddProbe(lid, "Lid");
            trace.Add("built");
            p.value = 42;  // designer value set after AddComponent
            return root;
        });
    }
};

TEST_F(Templates, InstantiateWakesAfterBuildingAndPlacesTheRoot) {
    const glm::vec3 pos{1.0f, 2.0f, 3.0f};
    const glm::quat rot = engine::Transform::Euler({0.0f, 90.0f, 0.0f});
    GameObject* crate = eng.templates().Instantiate("Crate", pos, rot);
    ASSERT_NE(crate, nullptr);
    // Nothing wakes until the build function is done, which is why Awake sees the value 42 set
    // after AddComponent. Waking goes from parent to child, and each object gets Awake and
    // OnEnable before the next one starts.
    EXPECT_EQ(trace.lines, (Lines{"built", "Crate.Awake", "Crate.OnEnable", "Lid.Awake", "Lid.OnEnable"}));
    EXPECT_EQ(crate->GetComponent<Probe>()->seenInAwake, 42);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(crate->transform().position(), pos, 1e-5f)));
    // The lid is one unit above the root in the root's frame.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(crate->transform().Find("Lid")->position(), pos + glm::vec3(0, 1, 0), 1e-5f)));
    // The 90 degree turn about y swings forward from +z to +x. The lid's offset lies along y and
    // is unaffected, so the lid stands at (1, 3, 3).
    EXPECT_TRUE(glm::all(glm::epsilonEqual(crate->transform().forward(), glm::vec3(1, 0, 0), 1e-5f)));
    EXPECT_EQ(crate->scene(), &scene());
    trace.Clear();
    eng.Tick();
    EXPECT_EQ(trace.Lifecycle(), (Lines{"Crate.Start", "Lid.Start"}));
}

TEST_F(Templates, InstantiateUnderAParentUsesTheParentsSceneAndWorldPose) {
    GameObject& holder = eng.scenes().persistentScene().CreateGameObject("Holder");
    holder.transform().SetLocalPosition({10.0f, 0.0f, 0.0f});
    holder.transform().SetLocalScale(glm::vec3(2.0f));
    GameObject* crate = eng.templates().Instantiate("Crate", {10.0f, 4.0f, 0.0f}, glm::quat(1, 0, 0, 0),
                                                    &holder.transform());
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->transform().parent(), &holder.transform());
    EXPECT_EQ(crate->scene(), &eng.scenes().persistentScene());
    EXPECT_TRUE(glm::all(glm::epsilonEqual(crate->transform().position(), glm::vec3(10, 4, 0), 1e-5f)));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(crate->transform().localPosition(), glm::vec3(0, 2, 0), 1e-5f)));
    EXPECT_EQ(crate->GetComponent<Probe>()->seenInAwake, 42);

    GameObject* local = eng.templates().Instantiate("Crate", &holder.transform());
    ASSERT_NE(local, nullptr);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(local->transform().position(), glm::vec3(10, 0, 0), 1e-5f)));
    EXPECT_EQ(holder.transform().childCount(), 2u);
}

TEST_F(Templates, InstantiateFromAwakeAndUnknownNames) {
    eng.templates().Register("Spawner", [this](Scene& s) -> GameObject& {
        GameObject& root = s.CreateGameObject("Spawner");
        AddProbe(root, "Spawner").hook = [this](Probe&, std::string_view what) {
            if (what == "Awake") eng.templates().Instantiate("Crate");
        };
        return root;
    });
    EXPECT_TRUE(eng.templates().Has("Spawner"));
    EXPECT_FALSE(eng.templates().Has("Nope"));
    ASSERT_NE(eng.templates().Instantiate("Spawner"), nullptr);
    // A nested Instantiate runs to completion inside the caller's Awake. The crate is therefore
    // built and enabled before Spawner gets its own OnEnable.
    EXPECT_EQ(trace.lines, (Lines{"Spawner.Awake", "built", "Crate.Awake", "Crate.OnEnable", "Lid.Awake",
                                  "Lid.OnEnable", "Spawner.OnEnable"}));
    engine::Log::Capture cap;
    EXPECT_EQ(eng.templates().Instantiate("Nope"), nullptr);
    EXPECT_TRUE(cap.Contains("Nope", engine::LogLevel::Error));
}

TEST_F(Templates, InactiveTemplateRootStaysAsleep) {
    eng.templates().Register("Hidden", [this](Scene& s) -> GameObject& {
        GameObject& root = s.CreateGameObject("Hidden");
        AddProbe(root, "H");
        // Deactivating the root while still building means that the waking step after the build
        // skips it. Awake is then put off until the first activation.
        root.SetActive(false);
        return root;
    });
    GameObject* h = eng.templates().Instantiate("Hidden");
    EXPECT_TRUE(trace.lines.empty());
    h->SetActive(true);
    EXPECT_EQ(trace.lines, (Lines{"H.Awake", "H.OnEnable"}));
}

}  // namespace
}  // namespace coretest
