// Shared fixture for the engine core tests: a headless engine, a trace of notifications, and a
// probe component that records every notification it receives and can run a hook on each.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/platform/headless/HeadlessPlatform.h"

namespace coretest {

// Ordered record of "who.what" lines.
struct Trace {
    std::vector<std::string> lines;
    void Add(std::string_view who, std::string_view what) {
        lines.push_back(std::string(who) + "." + std::string(what));
    }
    void Add(std::string line) { lines.push_back(std::move(line)); }
    void Clear() { lines.clear(); }
    // Lines that do not end in one of the per-frame notifications (keeps lifecycle checks short).
    std::vector<std::string> Lifecycle() const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (!EndsWith(l, ".Update") && !EndsWith(l, ".FixedUpdate") && !EndsWith(l, ".LateUpdate"))
                out.push_back(l);
        return out;
    }
    int Count(std::string_view line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    // Position of the first occurrence, or -1.
    int IndexOf(std::string_view line) const {
        auto it = std::find(lines.begin(), lines.end(), line);
        return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
    }
    static bool EndsWith(std::string_view s, std::string_view suffix) {
        return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
    }
};

// Records every notification as "<label>.<Notification>"; `hook` runs after recording.
class Probe : public engine::Component {
public:
    Probe(Trace& trace, std::string name) : label(std::move(name)), trace_(&trace) {}

    std::string label;
    int value = 0;          // set by builders; Awake copies it to seenInAwake
    int seenInAwake = -1;
    std::function<void(Probe&, std::string_view)> hook;

    void Awake() override {
        seenInAwake = value;
        Note("Awake");
    }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(std::string_view what) {
        trace_->Add(label, what);
        if (hook) hook(*this, what);
    }
    Trace* trace_;
};

class EngineTest : public ::testing::Test {
protected:
    Trace trace;  // first: the engine's shutdown still notifies probes
    engine::HeadlessPlatform platform;
    engine::Engine eng{platform, {MAGBOTS_ASSET_DIR}};

    // Registers `builder` as build index 0 and loads it before the first frame.
    void LoadScene(engine::SceneBuilder builder) {
        eng.scenes().Register(0, "Test", std::move(builder));
        eng.scenes().LoadScene(0);
        eng.Run(0.0);
        ASSERT_NE(eng.scenes().activeScene(), nullptr);
    }
    // An empty scene to create objects in at run time.
    void LoadEmptyScene() {
        LoadScene([](engine::Scene&) {});
    }
    engine::Scene& scene() { return eng.activeScene(); }
    Probe& AddProbe(engine::GameObject& go, std::string label) { return go.AddComponent<Probe>(trace, std::move(label)); }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) eng.Tick();
    }
};

using Lines = std::vector<std::string>;

}  // namespace coretest
