// A fresh process state and a headless engine with a UI system per test, stepping 1/64 s frames so
// the kit's 0.125 s steps and 0.25 s pops land on whole frames; builders for canvases and elements.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Core.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/ui/Ui.h"
#include "game/frame/ProcessState.h"
#include "game/frame/SA.h"
#include "game/ui/AnimationPopupList.h"

namespace uikit {

class KitTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 64.0;

    void SetUp() override {
        game::ResetProcessState();
        game::AnimationPopupList::ResetProcess();
        engine::HeadlessPlatform::Options o;
        o.frameSeconds = kFrame;
        platform_ = std::make_unique<engine::HeadlessPlatform>(o);
        eng_ = std::make_unique<engine::Engine>(*platform_, engine::EngineConfig{MAGBOTS_ASSET_DIR, 7});
        game::SA::Hide::Bind(*eng_);
        ui_ = &eng_->AddSystem<engine::UiSystem>(*eng_);
        eng_->scenes().Register(1, "KitTest", [](engine::Scene&) {});
        eng_->scenes().LoadScene(1);
        eng_->Run(0.0);
    }

    void TearDown() override {
        eng_.reset();
        game::ResetProcessState();
        game::AnimationPopupList::ResetProcess();
        platform_.reset();
    }

    engine::Scene& scene() { return eng_->activeScene(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) eng_->Tick();
    }

    // A screen-space canvas at the 720 × 1280 reference (one canvas unit per pixel headless).
    engine::GameObject& MakeCanvas() {
        engine::GameObject& go = scene().CreateGameObject("Canvas");
        go.AddComponent<engine::RectTransform>();
        go.AddComponent<engine::Canvas>();
        go.AddComponent<engine::CanvasScaler>();
        return go;
    }
    engine::GameObject& MakeElement(engine::GameObject& parent, const std::string& name, glm::vec2 size,
                                    glm::vec2 position = glm::vec2(0.0f)) {
        engine::GameObject& go = scene().CreateGameObject(name, &parent.transform());
        go.AddComponent<engine::RectTransform>().SetPointLayout(glm::vec2(0.5f), size, position);
        return go;
    }

    std::unique_ptr<engine::HeadlessPlatform> platform_;
    std::unique_ptr<engine::Engine> eng_;
    engine::UiSystem* ui_ = nullptr;
};

}  // namespace uikit
