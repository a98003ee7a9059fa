// A fresh process state and a headless engine per test for the screen-fitting and small-effect
// components: 1/64 s frames (exact in binary, so timers land on whole frames), a screen of any size
// and safe area, and builders for cameras, canvases and images.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Core.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "game/frame/ProcessState.h"
#include "game/frame/SA.h"

namespace fittest {

class FitTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 64.0;

    void SetUp() override {
        game::ResetProcessState();
        engine::HeadlessPlatform::Options o;
        o.frameSeconds = kFrame;
        platform_ = std::make_unique<engine::HeadlessPlatform>(o);
        eng_ = std::make_unique<engine::Engine>(*platform_, engine::EngineConfig{MAGBOTS_ASSET_DIR, 7});
        game::SA::Hide::Bind(*eng_);
        eng_->scenes().Register(1, "FitTest", [](engine::Scene&) {});
        eng_->scenes().LoadScene(1);
        eng_->Run(0.0);
    }

    void TearDown() override {
        eng_.reset();
        game::ResetProcessState();
        platform_.reset();
    }

    // A fresh engine and platform within one test (for tables of whole-scene cases).
    void Restart() {
        TearDown();
        SetUp();
    }

    engine::Scene& scene() { return eng_->activeScene(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) eng_->Tick();
    }
    // A screen of w × h pixels; without a safe area the whole screen is safe.
    void Screen(int w, int h) {
        platform_->SetScreen({w, h}, engine::SafeArea{0.0f, 0.0f, float(w), float(h)});
    }

    // An enabled camera tagged as the main one.
    engine::Camera& MakeMainCamera(float fieldOfView = 60.0f) {
        engine::GameObject& go = scene().CreateGameObject("Main Camera");
        go.tag = "MainCamera";
        engine::Camera& cam = go.AddComponent<engine::Camera>();
        cam.fieldOfView = fieldOfView;
        return cam;
    }
    // A canvas object, built inactive so components added to it see everything at their Awake.
    engine::GameObject& MakeCanvas(bool withScaler = true) {
        engine::GameObject& go = scene().CreateGameObject("Canvas");
        go.SetActive(false);
        go.AddComponent<engine::RectTransform>();
        go.AddComponent<engine::Canvas>();
        if (withScaler) go.AddComponent<engine::CanvasScaler>();
        return go;
    }
    // An inactive UI element under `parent` (or a root) with an image of that colour.
    engine::GameObject& MakeImage(glm::vec4 color, engine::GameObject* parent = nullptr) {
        engine::GameObject& go = scene().CreateGameObject("Image", parent ? &parent->transform() : nullptr);
        go.SetActive(false);
        go.AddComponent<engine::RectTransform>();
        go.AddComponent<engine::Image>().SetColor(color);
        return go;
    }

    std::unique_ptr<engine::HeadlessPlatform> platform_;
    std::unique_ptr<engine::Engine> eng_;
};

}  // namespace fittest
