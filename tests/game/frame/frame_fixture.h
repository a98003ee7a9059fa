// A fresh process state, a headless platform with its own data folder and an engine per test, plus
// small builders for the frame's scenes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "game/buildphase/GameManager.h"
#include "game/frame/ProcessState.h"
#include "game/frame/SA.h"

namespace frametest {

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::ResetProcessState();
        std::string pattern = (std::filesystem::temp_directory_path() / "magbots-frame-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        MakeEngine(MAGBOTS_ASSET_DIR);
    }

    void TearDown() override {
        eng_.reset();
        game::ResetProcessState();
        platform_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Replaces the engine (and platform) with one reading assets from `assetDir`.
    void MakeEngine(const std::string& assetDir) {
        eng_.reset();
        game::ResetProcessState();
        engine::HeadlessPlatform::Options o;
        o.dataFolder = dataDir();
        platform_.reset();  // one platform at a time, as in the game
        platform_ = std::make_unique<engine::HeadlessPlatform>(o);
        eng_ = std::make_unique<engine::Engine>(*platform_, engine::EngineConfig{assetDir, 7});
        game::SA::Hide::Bind(*eng_);
        eng_->scenes().sceneLoaded.Subscribe([this](engine::Scene& s) {
            activations_.push_back({s.buildIndex(), eng_->time().unscaledTime()});
        });
    }

    // Runs whole frames until `seconds` more of unscaled time have passed.
    void RunFor(double seconds) {
        const double end = eng_->time().unscaledTime() + seconds;
        while (eng_->time().unscaledTime() + 1e-7 < end) eng_->Tick();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) eng_->Tick();
    }
    // Loads a scene built by `builder` at once (as the first scene of a run).
    void LoadNow(int index, engine::SceneBuilder builder) {
        eng_->scenes().Register(index, "Test" + std::to_string(index), std::move(builder));
        eng_->scenes().LoadScene(index);
        eng_->Run(0.0);
    }

    std::string dataDir() const { return dir_ + "/data"; }
    std::string savePath() const { return dataDir() + "/save.data"; }
    bool saveExists() const { return std::filesystem::exists(savePath()); }

    struct Activation {
        int buildIndex;
        double at;
    };

    std::string dir_;
    std::unique_ptr<engine::HeadlessPlatform> platform_;
    std::unique_ptr<engine::Engine> eng_;
    std::vector<Activation> activations_;
};

}  // namespace frametest
