// The shipped scenes booted headless to the game scene's menu, with taps on named controls through
// the real input path. Shared by the content tests (panel flow, steady frames); steady-frame tests
// link `magbots_allocation_counter`.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "allocation_counter.h"
#include "engine/ui/RectTransform.h"
#include "frame_fixture.h"
#include "game/content/Content.h"
#include "game/content/Systems.h"
#include "game/ui/PanelManager.h"

namespace contenttest {

class ContentTest : public frametest::FrameTest {
protected:
    // Installs the game's services, then `extraSystems` (where the app adds its renderer), registers
    // the shipped scenes and boots them; true once the game scene's menu is up.
    bool Boot(const std::function<void(engine::Engine&)>& extraSystems = {}) {
        game::content::InstallSystems(*eng_);
        if (extraSystems) extraSystems(*eng_);
        game::content::Register(*eng_);
        eng_->scenes().LoadScene(game::content::kBootScene);
        eng_->Run(0.0);
        return WaitForMenu();
    }

    // Runs until the game scene (build index 1) is loaded again, then a second for its fade-in and
    // popups; true when the menu panel is shown.
    bool WaitForMenu() {
        const std::size_t before = activations_.size();
        for (int i = 0; i < 600; ++i) {
            eng_->Tick();
            if (activations_.size() > before && activations_.back().buildIndex == game::content::kGameScene)
                break;
        }
        RunFor(1.0);
        // The tap-to-start control appears when the level's camera intro (about 4 s) ends.
        for (int i = 0; i < 600 && !eng_->activeScene().Find("TapToStart"); ++i) eng_->Tick();
        return Shown(game::PanelType::menu);
    }

    bool Shown(game::PanelType type) {
        engine::GameObject* p = eng_->activeScene().Find(std::string("Panel ") + game::ToString(type), true);
        return p && p->activeSelf();
    }

    // Lets popups, fades and reveals finish (2 s), then a few more frames so every buffer has grown
    // to its steady size.
    void Settle() {
        RunFor(2.0);
        Frames(10);
    }

    // Operator new calls over `frames` whole frames.
    long AllocationsOver(int frames) {
        testsupport::CountAllocations counter;
        Frames(frames);
        return counter.count();
    }

    // Taps the middle of the first active object with that name (press, then release a frame later).
    void Tap(const std::string& name) {
        engine::GameObject* go = eng_->activeScene().Find(name);
        ASSERT_NE(go, nullptr) << name << " is not shown";
        auto* rect = go->GetComponent<engine::RectTransform>();
        ASSERT_NE(rect, nullptr);
        glm::vec3 corners[4];
        rect->GetOutputCorners(corners);
        const glm::vec2 at = (glm::vec2(corners[0]) + glm::vec2(corners[2])) * 0.5f;
        platform_->QueuePointer({engine::PointerEvent::Phase::Down, 0, at});
        eng_->Tick();
        platform_->QueuePointer({engine::PointerEvent::Phase::Up, 0, at});
        eng_->Tick();
    }
};

}  // namespace contenttest
