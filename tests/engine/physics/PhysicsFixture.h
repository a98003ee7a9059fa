// Test fixture for the physics module: an engine on a headless clock of one fixed step (0.02 s) per
// frame, an empty loaded scene, and a component that records trigger notifications.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/platform/headless/HeadlessPlatform.h"

namespace physics_test {

// Records "<receiver> enter|stay|exit <other>" into a shared log.
class Recorder final : public engine::Component {
public:
    explicit Recorder(std::vector<std::string>& log) : log_(&log) {}
    void OnTriggerEnter(engine::Collider& other) override { Add("enter", other); }
    void OnTriggerStay(engine::Collider& other) override { Add("stay", other); }
    void OnTriggerExit(engine::Collider& other) override { Add("exit", other); }

private:
    void Add(const char* what, engine::Collider& other) {
        log_->push_back(gameObject().name + " " + what + " " + other.gameObject().name);
    }
    std::vector<std::string>* log_;
};

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() : platform_(Options()) {
        engine_ = std::make_unique<engine::Engine>(platform_, engine::EngineConfig{MAGBOTS_ASSET_DIR});
        engine_->scenes().Register(0, "Physics", [](engine::Scene&) {});
        engine_->scenes().LoadScene(0);
        engine_->Run(0.0);
    }

    static engine::HeadlessPlatform::Options Options() {
        engine::HeadlessPlatform::Options o;
        o.frameSeconds = 0.02;  // one fixed step per frame
        return o;
    }

    engine::Engine& eng() { return *engine_; }
    engine::Scene& scene() { return engine_->activeScene(); }
    engine::PhysicsWorld& world() { return scene().System<engine::PhysicsWorld>(); }

    // One frame: exactly one fixed step with contact delivery.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine_->Tick();
    }

    engine::GameObject& Object(const std::string& name, const glm::vec3& position, bool record = true) {
        engine::GameObject& go = scene().CreateGameObject(name);
        go.transform().SetLocalPosition(position);
        if (record) go.AddComponent<Recorder>(log);
        return go;
    }
    engine::BoxCollider& Box(const std::string& name, const glm::vec3& position, const glm::vec3& size,
                             bool trigger, bool record = true) {
        engine::GameObject& go = Object(name, position, record);
        auto& c = go.AddComponent<engine::BoxCollider>(glm::vec3(0.0f), size);
        c.SetIsTrigger(trigger);
        return c;
    }
    engine::SphereCollider& Sphere(const std::string& name, const glm::vec3& position, float radius,
                                   bool trigger, bool record = true) {
        engine::GameObject& go = Object(name, position, record);
        auto& c = go.AddComponent<engine::SphereCollider>(glm::vec3(0.0f), radius);
        c.SetIsTrigger(trigger);
        return c;
    }

    // The log since the last call.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    std::vector<std::string> log;

private:
    engine::HeadlessPlatform platform_;
    std::unique_ptr<engine::Engine> engine_;
};

using Lines = std::vector<std::string>;

}  // namespace physics_test
