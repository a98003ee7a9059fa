// The game scene's vehicle (BuildVehicle) next to a director, on a headless engine with the game's
// systems and one physics step per frame, plus builders of lying parts and level pieces.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/input/InputSystem.h"
#include "engine/input/VirtualJoystick.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/OutlineHighlight.h"
#include "frame_fixture.h"
#include "game/buildphase/Collectables.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/LevelTimer.h"
#include "game/buildphase/Magnet.h"
#include "game/buildphase/Parts.h"
#include "game/buildphase/PlayerScript.h"
#include "game/buildphase/ViewrigController.h"
#include "game/content/Systems.h"
#include "game/content/Vehicle.h"
#include "game/frame/SA.h"

namespace vehicletest {

using game::Collectables;
using game::GameManager;
using game::Magnet;
using game::PartStage;
using game::PlayerScript;
using game::SA;

class VehicleTest : public frametest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        SA::Settings = std::make_unique<game::SettingsData>();
        SA::SaveData = std::make_unique<game::SaveData>();
        game::content::InstallSystems(*eng_);
        // One frame is one physics step, so pulls can be counted in frames.
        platform_->SetFrameSeconds(0.02);
    }

    // Loads a scene with a director and the vehicle; `extra` adds more before the scene wakes.
    void Build(std::function<void(engine::Scene&)> extra = {}) {
        LoadNow(1, [this, extra](engine::Scene& s) {
            scene_ = &s;
            s.CreateGameObject("Main Camera").AddComponent<engine::Camera>();
            director_ = &s.CreateGameObject("GameManager").AddComponent<GameManager>();
            refs_ = game::content::BuildVehicle(s, *director_);
            if (extra) extra(s);
        });
        Frames(1);
    }

    // A lying part of `stage` at `at`: solid sphere collider, an outline and a visual with its marker.
    Collectables& AddPart(glm::vec3 at, PartStage stage, float radius = 0.3f,
                          engine::Transform* parent = nullptr) {
        engine::GameObject& go = scene_->CreateGameObject("Part", parent);
        go.transform().SetPosition(at);
        go.AddComponent<engine::SphereCollider>(glm::vec3(0.0f), radius);
        auto& outline = go.AddComponent<engine::OutlineHighlight>();
        outline.outlineColor = {1.0f, 1.0f, 1.0f, 1.0f};  // the reachable colour of a stage-1 template
        engine::GameObject& visual = scene_->CreateGameObject("Visual", &go.transform());
        visual.AddComponent<game::Parts>().stage = stage;
        auto& c = go.AddComponent<Collectables>();
        c.spawned = &visual;
        c.outlineColor = {0.1f, 0.2f, 0.3f, 1.0f};
        return c;
    }

    static glm::vec4 OutlineOf(const Collectables& c) {
        return c.gameObject().GetComponent<engine::OutlineHighlight>()->outlineColor;
    }

    // Play on, with a long countdown (the shop sets the real one before play).
    void Play(bool on = true) {
        if (game::LevelTimer::Instance && game::LevelTimer::Instance->startTime <= 0.0f)
            game::LevelTimer::Instance->SetTimer(1000.0f);
        SA::_isGame = on;
    }

    // Mouse (finger 0) events.
    void Press(glm::vec2 at) { platform_->QueuePointer({engine::PointerEvent::Phase::Down, 0, at}); }
    void MoveTo(glm::vec2 at) { platform_->QueuePointer({engine::PointerEvent::Phase::Move, 0, at}); }
    void Lift(glm::vec2 at) { platform_->QueuePointer({engine::PointerEvent::Phase::Up, 0, at}); }
    void Key(int key, bool down) { platform_->QueueKey({key, down, false}); }

    engine::SphereCollider& PickUp() { return *refs_.magnet->magnet->GetComponent<engine::SphereCollider>(); }

    engine::Scene* scene_ = nullptr;
    GameManager* director_ = nullptr;
    game::content::VehicleRefs refs_;
};

}  // namespace vehicletest
