// The game scene's screen as the shipped builders lay it out, on the two phones the game is drawn
// for (405 × 720, and 390 × 845 with a notch and a home bar): the HUD keeps clear of the hologram
// and the car the camera frames, what the player reads while driving stays out of the thumb's lower
// quarter, the Time purchase's "+Ns" covers neither the countdown nor the TAP TO START prompt, and
// the delivered-parts bar says what it counts. Then the hand-over card's words for each way a build
// phase ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content_fixture.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/arena/DamageTextScript.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/HologramParts.h"
#include "game/buildphase/LevelTimer.h"
#include "game/buildphase/UpgradeManager.h"
#include "game/frame/SA.h"

namespace {

using game::PanelType;
using game::SA;

struct Phone {
    const char* name;
    glm::ivec2 size;
    engine::SafeArea safeArea;  // pixels, origin bottom left
};
const Phone kPhones[] = {
    {"Phone405x720", {405, 720}, {0.0f, 0.0f, 405.0f, 720.0f}},
    // A 94-pixel notch at the top and a 68-pixel home bar at the bottom.
    {"Notch390x845", {390, 845}, {0.0f, 68.0f, 390.0f, 845.0f - 94.0f - 68.0f}},
};

// A rectangle in screen pixels, origin bottom left.
struct Box {
    glm::vec2 lo{1e9f}, hi{-1e9f};
    bool empty() const { return lo.x > hi.x || lo.y > hi.y; }
    void Add(glm::vec2 p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    bool Overlaps(const Box& o) const {
        return !empty() && !o.empty() && lo.x < o.hi.x && o.lo.x < hi.x && lo.y < o.hi.y && o.lo.y < hi.y;
    }
};
std::string Describe(const Box& b) {
    return "(" + std::to_string(int(b.lo.x)) + ", " + std::to_string(int(b.lo.y)) + ")..(" + std::to_string(int(b.hi.x)) +
           ", " + std::to_string(int(b.hi.y)) + ")";
}

class ScreenTest : public contenttest::ContentTest, public ::testing::WithParamInterface<Phone> {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        platform_->SetScreen(GetParam().size, GetParam().safeArea);
        ASSERT_TRUE(Boot());
        ASSERT_NE(game::GameManager::instance, nullptr);
    }

    engine::Camera* MainCamera() {
        std::vector<engine::Camera*> cameras;
        eng_->activeScene().FindObjectsOfType<engine::Camera>(cameras);
        for (engine::Camera* c : cameras)
            if (c->gameObject().CompareTag("MainCamera")) return c;
        return cameras.empty() ? nullptr : cameras.front();
    }

    // Where the shown meshes of `root` land on the screen (their bounding boxes' corners projected).
    Box ScreenBoxOf(engine::GameObject& root) {
        Box box;
        engine::Camera* cam = MainCamera();
        if (!cam) return box;
        std::vector<engine::MeshRenderer*> renderers;
        root.GetComponentsInChildren(renderers);
        for (engine::MeshRenderer* r : renderers) {
            const glm::mat4 world = r->transform().localToWorldMatrix();
            for (const engine::MeshPart& part : r->parts()) {
                if (!part.mesh) continue;
                const glm::vec3 lo = part.mesh->boundsMin(), hi = part.mesh->boundsMax();
                for (int corner = 0; corner < 8; ++corner) {
                    const glm::vec3 local{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
                    const glm::vec3 p = cam->WorldToScreenPoint(glm::vec3(world * part.local * glm::vec4(local, 1.0f)));
                    if (p.z > 0.0f) box.Add(glm::vec2(p));
                }
            }
        }
        return box;
    }

    // The laid-out rectangle of the first shown object with that name.
    Box UiBox(const std::string& name) {
        Box box;
        engine::GameObject* go = eng_->activeScene().Find(name);
        auto* rect = go ? go->GetComponent<engine::RectTransform>() : nullptr;
        if (!rect || !rect->laidOut()) return box;
        glm::vec3 corners[4];
        rect->GetOutputCorners(corners);
        for (const glm::vec3& c : corners) box.Add(glm::vec2(c));
        return box;
    }

    // The hologram on its stand and the car: what the HUD must leave in view.
    std::vector<std::pair<std::string, Box>> Goals() {
        std::vector<std::pair<std::string, Box>> goals;
        if (game::HologramParts* holo = game::HologramParts::Instance; holo && holo->holoRobot)
            goals.emplace_back("the hologram", ScreenBoxOf(*holo->holoRobot));
        if (engine::GameObject* car = game::GameManager::instance->player.get())
            goals.emplace_back("the car", ScreenBoxOf(*car));
        return goals;
    }

    void ExpectClearOfGoals(const std::vector<std::string>& names) {
        const auto goals = Goals();
        ASSERT_EQ(goals.size(), 2u);
        for (const auto& [what, box] : goals) {
            ASSERT_FALSE(box.empty()) << what << " is not in view";
            for (const std::string& name : names) {
                const Box ui = UiBox(name);
                ASSERT_FALSE(ui.empty()) << name << " is not shown";
                EXPECT_FALSE(ui.Overlaps(box)) << name << " " << Describe(ui) << " covers " << what << " " << Describe(box);
            }
        }
    }

    // Texts read while driving sit above the lower quarter of the screen, where the thumb rests.
    void ExpectAboveTheThumb(const std::vector<std::string>& names) {
        const float thumbTop = 0.25f * static_cast<float>(GetParam().size.y);
        for (const std::string& name : names) {
            const Box ui = UiBox(name);
            ASSERT_FALSE(ui.empty()) << name << " is not shown";
            EXPECT_GE(ui.lo.y, thumbTop) << name << " " << Describe(ui) << " lies under the thumb";
        }
    }

    // The shown floating texts' labels.
    std::vector<Box> FloatingTexts() {
        std::vector<game::DamageTextScript*> texts;
        eng_->activeScene().FindObjectsOfType<game::DamageTextScript>(texts);
        std::vector<Box> boxes;
        for (game::DamageTextScript* t : texts) {
            auto* label = t->gameObject().GetComponentInChildren<engine::Text>();
            auto* rect = label ? label->gameObject().GetComponent<engine::RectTransform>() : nullptr;
            if (!rect || !rect->laidOut() || label->text().empty()) continue;
            // The glyphs, not the label's whole box: its middle half in height, its text's width.
            glm::vec3 c[4];
            rect->GetOutputCorners(c);
            const glm::vec2 mid = (glm::vec2(c[0]) + glm::vec2(c[2])) * 0.5f;
            const glm::vec2 half = glm::abs(glm::vec2(c[2]) - glm::vec2(c[0])) * glm::vec2(0.2f, 0.25f);
            Box b;
            b.Add(mid - half);
            b.Add(mid + half);
            boxes.push_back(b);
        }
        return boxes;
    }
};

TEST_P(ScreenTest, TheMenuLeavesTheHologramAndTheCarInView) {
    ExpectClearOfGoals({"LevelText", "Attempt", "Bar", "Delivered", "CoinBox", "Settings", "Prompt"});
}

TEST_P(ScreenTest, DrivingHudLeavesTheGoalInViewAndTheThumbFree) {
    Tap("Prompt");
    ASSERT_TRUE(SA::IsGame());
    RunFor(1.5);  // the first hint has popped in
    ASSERT_TRUE(eng_->activeScene().Find("Tutorial1")) << "the first-play hint shows";
    const std::vector<std::string> read = {"LevelText", "Attempt", "Load", "Bar", "Delivered", "Tutorial1"};
    ExpectClearOfGoals(read);
    ExpectAboveTheThumb(read);

    // The delivered-parts bar names what it counts: a robot and parts delivered of parts needed.
    engine::GameObject* robot = eng_->activeScene().Find("Robot");
    ASSERT_NE(robot, nullptr);
    EXPECT_TRUE(robot->transform().IsChildOf(eng_->activeScene().Find("Delivered")->transform()));
    EXPECT_EQ(robot->GetComponent<engine::Image>()->sprite(), "robot");
    engine::GameObject* count = eng_->activeScene().Find("Count");
    ASSERT_NE(count, nullptr);
    const int needed = game::GameManager::instance->TotalNeededParts;
    EXPECT_EQ(count->GetComponent<engine::Text>()->text(), "0 / " + std::to_string(needed));
    game::GameManager::instance->SetPart(2);
    Frames(1);
    EXPECT_EQ(count->GetComponent<engine::Text>()->text(), "2 / " + std::to_string(needed));
}

TEST_P(ScreenTest, TheBonusSecondsOfATimePurchaseCoverNeitherTheCountdownNorTheStartPrompt) {
    game::UpgradeManager* timeButton = nullptr;
    for (const auto& u : game::GameManager::instance->upgrades)
        if (u && u->upgradeType == game::UpgradeTypes::Time) timeButton = u.get();
    ASSERT_NE(timeButton, nullptr);
    SA::SaveData->money = 100000;
    timeButton->BuyControl();
    ASSERT_EQ(SA::SaveData->upg_TimeLvl, 1) << "the purchase went through";
    const Box countdown = UiBox("Bar"), prompt = UiBox("Prompt");
    ASSERT_FALSE(countdown.empty());
    ASSERT_FALSE(prompt.empty());
    int seen = 0;
    for (int frame = 0; frame < 120; ++frame) {
        Frames(1);
        for (const Box& text : FloatingTexts()) {
            ++seen;
            EXPECT_FALSE(text.Overlaps(countdown)) << "frame " << frame << ": " << Describe(text) << " over the countdown";
            EXPECT_FALSE(text.Overlaps(prompt)) << "frame " << frame << ": " << Describe(text) << " over TAP TO START";
        }
    }
    EXPECT_GT(seen, 0) << "the bonus seconds were shown";
}

INSTANTIATE_TEST_SUITE_P(Phones, ScreenTest, ::testing::ValuesIn(kPhones),
                         [](const ::testing::TestParamInfo<Phone>& info) { return std::string(info.param.name); });

// The hand-over card (the first level's) says how the build phase ended; with nothing delivered the
// level is lost at once and the lose card says so.
struct Ending {
    const char* name;
    int delivered;  // -1: the robot completed (the developer key)
    const char* title;
    const char* body;  // "%N": the parts the robot needs
};
class HandOverTest : public contenttest::ContentTest, public ::testing::WithParamInterface<Ending> {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        ASSERT_TRUE(Boot());
    }
    std::string TextOf(const std::string& parent, const std::string& child) {
        engine::GameObject* p = eng_->activeScene().Find(parent);
        if (!p) return "(" + parent + " not shown)";
        for (engine::Transform* c : p->transform().children())
            if (c->gameObject().name == child)
                if (auto* t = c->gameObject().GetComponent<engine::Text>()) return t->text();
        return "(no " + child + ")";
    }
};

TEST_P(HandOverTest, TheCardSaysWhatHappened) {
    const Ending& e = GetParam();
    Tap("Prompt");
    ASSERT_TRUE(SA::IsGame());
    game::GameManager* gm = game::GameManager::instance;
    ASSERT_NE(gm, nullptr);
    if (e.delivered < 0) {
        platform_->QueueKey({'v', true});
        Frames(1);
        ASSERT_TRUE(gm->robotComplete);
    } else {
        if (e.delivered > 0) gm->SetPart(e.delivered);
        ASSERT_FALSE(gm->robotComplete);
        ASSERT_NE(game::LevelTimer::Instance, nullptr);
        game::LevelTimer::Instance->timer = 0.01f;
    }
    RunFor(2.0);  // the reveal comes 1.5 s after the build phase ends
    std::string body = e.body;
    if (const auto at = body.find("%N"); at != std::string::npos) body.replace(at, 2, std::to_string(gm->TotalNeededParts));
    if (e.delivered == 0) {
        ASSERT_TRUE(Shown(PanelType::lose));
        EXPECT_EQ(TextOf("Card", "Reason"), body);
        return;
    }
    EXPECT_EQ(TextOf("Tutorial4", "Title"), e.title);
    EXPECT_EQ(TextOf("Tutorial4", "Body"), body);
}

const Ending kEndings[] = {
    {"Complete", -1, "ROBOT COMPLETE!", "Get ready for the arena"},
    {"TimeUpWithParts", 3, "TIME UP!", "Built from 3 of %N parts"},
    {"TimeUpWithNothing", 0, "", "No parts delivered: level lost"},
};
INSTANTIATE_TEST_SUITE_P(Endings, HandOverTest, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
