// Combat tests: bare combatants built in code on the arena fixture — a Robot on a solid body collider,
// tagged and layered by side, with counted arm and body pieces, an aim point and a fixed weapon table.
#pragma once

#include <memory>
#include <vector>

#include "arena_fixture.h"
#include "game/arena/AnimationController.h"
#include "game/arena/Robot.h"
#include "game/arena/RobotParts.h"
#include "game/arena/SO_Weapon.h"

namespace combattest {

// Damage and interval pairs that tell the weapons apart.
inline std::shared_ptr<const game::SO_Weapon> TestWeapons() {
    game::SO_Weapon w;
    w.mgDamage = 5.0f, w.mgFRate = 0.49f;
    w.ftDamage = 3.0f, w.ftFRate = 0.2f;
    w.lgDamage = 14.0f, w.lgFRate = 0.8f;
    w.kickDamage = 11.0f, w.kickFRate = 0.9f;
    w.dogDamage = 7.0f, w.dogFRate = 0.6f;
    w.punchDamage = 9.0f, w.punchFRate = 0.7f;
    return std::make_shared<const game::SO_Weapon>(w);
}

struct Bot {
    engine::GameObject* go = nullptr;
    game::Robot* robot = nullptr;
    game::RobotParts* parts = nullptr;
    engine::Animator* animator = nullptr;
    std::vector<engine::GameObject*> leftArm, rightArm, body;
    engine::GameObject* gun = nullptr;
};

class CombatTest : public arenatest::ArenaTest {
protected:
    // A combatant of the player's side (tag "Robot") or the enemies' at `at`, with `left` + `right`
    // arm pieces, `body` body pieces, a gun holder, an aim point 1.5 up and an animator that declares
    // the robot parameters and states. Call inside a Load builder.
    Bot MakeBot(engine::Scene& s, bool player, glm::vec3 at, int left = 0, int right = 0, int body = 0) {
        Bot b;
        engine::GameObject& go = s.CreateGameObject(player ? "Player" : "Enemy");
        go.tag = player ? "Robot" : "RobotEnemy";
        go.SetLayer(player ? arenatest::kPlayerRobotLayer : arenatest::kEnemyRobotLayer);
        go.transform().SetLocalPosition(at);
        go.AddComponent<engine::BoxCollider>(glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(1.0f, 2.0f, 1.0f));
        engine::GameObject& aim = s.CreateGameObject("AimPoint", &go.transform());
        aim.transform().SetLocalPosition({0.0f, 1.5f, 0.0f});
        auto piece = [&](const char* name, std::vector<engine::GameObject*>& into, int n) {
            for (int i = 0; i < n; ++i) into.push_back(&s.CreateGameObject(name, &go.transform()));
        };
        piece("ArmL", b.leftArm, left);
        piece("ArmR", b.rightArm, right);
        piece("Body", b.body, body);
        b.gun = &s.CreateGameObject("WeaponMount", &go.transform());
        auto& animator = go.AddComponent<engine::Animator>();
        for (const char* p : {"move", "shoot", "melee", "punch"}) animator.AddBool(p);
        for (const char* st : {"Idle", "Walk", "Shoot", "Melee", "Punch"}) {
            engine::AnimationClip clip;
            clip.length = 0.3f;
            clip.sample = [](float, std::span<engine::Transform* const>) {};
            animator.AddState(st, clip);
        }
        auto& controller = go.AddComponent<game::AnimationController>();
        controller.animator = &animator;
        auto& r = go.AddComponent<game::Robot>();
        auto& parts = go.AddComponent<game::RobotParts>();
        for (auto* g : b.leftArm) parts.leftArm.emplace_back(g);
        for (auto* g : b.rightArm) parts.rightArm.emplace_back(g);
        for (auto* g : b.body) parts.body.emplace_back(g);
        parts.gunHolder = b.gun;
        parts.robot = &r;
        r.isPlayer = player;
        r.weapon = TestWeapons();
        r.layerMask = engine::LayerBit(player ? arenatest::kEnemyRobotLayer : arenatest::kPlayerRobotLayer);
        r.attackPositionObject = &aim;
        r.robotParts = &parts;
        r.animator = &controller;
        b.go = &go;
        b.robot = &r;
        b.parts = &parts;
        b.animator = &animator;
        return b;
    }

    static int Hidden(const std::vector<engine::GameObject*>& pieces) {
        int n = 0;
        for (auto* p : pieces) n += p->activeSelf() ? 0 : 1;
        return n;
    }
};

}  // namespace combattest
