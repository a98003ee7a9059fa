// Shared fixture for the analytics tests: a headless engine with a boot object carrying the
// dispatcher, recording clients installed, and the process-wide analytics state reset per case.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "game/analytics/AdScript.h"
#include "game/analytics/EventScript.h"
#include "game/analytics/RecordingClients.h"
#include "game/analytics/SettingsScript.h"

namespace analyticstest {

inline void ResetAnalyticsProcess() {
    game::EventScript::ResetProcess();
    game::AdScript::ResetProcess();
    game::SettingsScript::ResetProcess();
    game::Analytics::ResetClients();
}

class AnalyticsFixture : public ::testing::Test {
protected:
    AnalyticsFixture() : eng(platform, {MAGBOTS_ASSET_DIR}) {
        ResetAnalyticsProcess();
        recorder = std::make_shared<game::AnalyticsRecorder>();
        game::AnalyticsRecorder::Install(recorder);
        eng.scenes().Register(0, "Boot", [](engine::Scene&) {});
        eng.scenes().LoadScene(0);
        eng.Run(0.0);
    }
    ~AnalyticsFixture() override { ResetAnalyticsProcess(); }

    // A boot-like object carrying a dispatcher.
    game::EventScript& AddDispatcher(const char* name = "Boot") {
        engine::GameObject& go = eng.activeScene().CreateGameObject(name);
        return go.AddComponent<game::EventScript>();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) eng.Tick();
    }

    engine::HeadlessPlatform platform;
    engine::Engine eng;
    std::shared_ptr<game::AnalyticsRecorder> recorder;
};

}  // namespace analyticstest
