// The shipped game booted headless with a chosen save, up to the menu of an attempt, with helpers that
// play the build phase through the game's own paths: the tap on the start control, parts caught by the
// magnet's pick-up volume, the vehicle rolled onto the drop area, the countdown run out.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content_fixture.h"
#include "game/buildphase/Collectables.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/LevelTimer.h"
#include "game/buildphase/Magnet.h"
#include "game/buildphase/PlayerScript.h"
#include "game/frame/SA.h"
#include "game/frame/SaveFile.h"

namespace gamescenetest {

class GameSceneTest : public contenttest::ContentTest {
protected:
    // Writes `save` as the player's save file, then boots the shipped scenes to the game's menu.
    void BootWith(const game::SaveData& save) {
        std::filesystem::create_directories(dataDir());
        std::string error;
        ASSERT_TRUE(game::WriteSaveFile(savePath(), save, error)) << error;
        ASSERT_TRUE(Boot()) << "the game scene's menu never came up";
        ASSERT_NE(game::GameManager::instance, nullptr);
        ASSERT_NE(game::Magnet::Instance, nullptr);
        ASSERT_NE(game::PlayerScript::Instance, nullptr);
        ASSERT_NE(game::LevelTimer::Instance, nullptr);
    }

    // Taps the start control as a player would; play is on afterwards.
    void StartPlay() {
        RunFor(0.5);  // the control's popup
        Tap("Prompt");  // clear of the shop's buttons
        ASSERT_TRUE(game::SA::IsGame());
    }

    // Lays `n` parts the magnet can take at its carry point and lets its pick-up volume catch them,
    // in rounds, since each completed stage brings more parts within the magnet's reach.
    void CatchParts(int n) {
        game::Magnet& magnet = *game::Magnet::Instance;
        const int goal = magnet.collectedAmount + n;
        if (magnet.maxCollectable < goal) magnet.SetCapacity(goal);
        std::vector<game::Collectables*> parts;
        for (int round = 0; round < 12 && magnet.collectedAmount < goal; ++round) {
            parts.clear();
            eng_->activeScene().FindObjectsOfType(parts);
            int laid = 0;
            for (game::Collectables* part : parts) {
                if (magnet.collectedAmount + laid == goal) break;
                if (part->IsCollected() || part->IsDropping() ||
                    game::ToInt(part->GetPartStage()) > game::ToInt(magnet.GetPartStage()))
                    continue;
                part->transform().SetPosition(magnet.GetMovePos());
                ++laid;
            }
            const int expected = magnet.collectedAmount + laid;
            for (int i = 0; i < 120 && magnet.collectedAmount < expected; ++i) eng_->Tick();
        }
        ASSERT_EQ(magnet.collectedAmount, goal) << "the pick-up volume did not catch that many parts";
    }

    // Rolls the vehicle onto the level's drop area, where its magnet meets the area's trigger.
    void DriveOntoDropArea() {
        engine::GameObject* area = eng_->activeScene().FindWithTag("DropArea");
        ASSERT_NE(area, nullptr) << "the level has no drop area";
        engine::Transform& car = game::PlayerScript::Instance->transform();
        const glm::vec3 at = area->transform().position();
        car.SetPosition({at.x, car.position().y, at.z});
        for (int i = 0; i < 10 && !game::Magnet::Instance->dropping(); ++i) eng_->Tick();
        ASSERT_TRUE(game::Magnet::Instance->dropping()) << "the drop area did not start the unloading";
    }

    // Lets the countdown run out on the next frame.
    void RunOutOfTime() { game::LevelTimer::Instance->timer = 0.01f; }

    game::GameManager& director() { return *game::GameManager::instance; }
};

}  // namespace gamescenetest
