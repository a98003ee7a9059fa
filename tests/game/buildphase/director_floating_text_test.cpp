// The floating-text pool: slots reused in a fixed cycle, the end of a showing, speed, the colour
// table, screen placement, cameras for world texts, and no allocation per text.
#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "director_fixture.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "game/arena/LookAtCamera.h"

namespace {

using directortest::DirectorScene;
using game::DamageIndicator;
using game::DamageTextScript;
using C = DamageIndicator::ColorType;

class FloatingTexts : public DirectorScene {
protected:
    void Pool(float moveSeconds, float scaleSeconds, float speed) {
        Build([&](engine::Scene&, game::GameManager&) {
            pool_->speed = speed;
            pool_->moveCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, moveSeconds, 100.0f);
            pool_->scaleCurve = engine::AnimationCurve::Linear(0.0f, 1.0f, scaleSeconds, 2.0f);
            pool_->moveCurve2 = engine::AnimationCurve::Linear(0.0f, 0.0f, 0.25f, 50.0f);
            pool_->scaleCurve2 = engine::AnimationCurve::Linear(0.0f, 1.0f, 0.25f, 1.0f);
            pool_->colors = {{"", C::White, {1, 1, 1, 1}}, {"", C::Blue, {0, 0, 1, 1}}};
        });
        Frames(1);
    }
    DamageTextScript& Slot(std::size_t i) { return *pool_->texts()[i]; }
};

TEST_F(FloatingTexts, PoolIsBuiltOnceAndIdle) {
    Pool(1.0f, 1.0f, 1.0f);
    ASSERT_EQ(pool_->texts().size(), 10u);
    for (DamageTextScript* t : pool_->texts()) {
        EXPECT_FALSE(t->gameObject().activeSelf());
        EXPECT_EQ(&t->transform().parent()->gameObject(), &pool_->gameObject());
        ASSERT_NE(t->label(), nullptr);
    }
    EXPECT_EQ(pool_->colors[1].n, "Blue") << "entries are labelled by their type";
}

TEST_F(FloatingTexts, EleventhTextReusesTheFirstSlotFromTheStart) {
    Pool(1.0f, 1.0f, 1.0f);
    for (int i = 0; i < 10; ++i) pool_->Show(glm::vec3(100.0f), std::to_string(i), C::White, true);
    RunFor(0.5);
    EXPECT_GT(Slot(0).curveTime(), 0.4f);
    pool_->Show(glm::vec3(100.0f), "again", C::White, true);
    EXPECT_EQ(Slot(0).label()->text(), "again");
    EXPECT_EQ(Slot(0).curveTime(), 0.0f);
    EXPECT_EQ(Slot(1).label()->text(), "1");
    EXPECT_EQ(pool_->shownCount(), 11);
}

TEST_F(FloatingTexts, TextEndsWhenBothCurvesAreDone) {
    Pool(1.0f, 0.5f, 1.0f);
    pool_->Show(glm::vec3(0.0f), "GOOD JOB", C::White, true);
    RunFor(0.75);
    EXPECT_TRUE(Slot(0).isActive()) << "the move curve still runs";
    EXPECT_FLOAT_EQ(Slot(0).label()->transform().localScale().x, 2.0f) << "the scale curve holds its end";
    RunFor(0.3);
    EXPECT_FALSE(Slot(0).isActive());
    EXPECT_FALSE(Slot(0).gameObject().activeSelf());
}

TEST_F(FloatingTexts, SpeedTwoRunsASecondOfCurveInHalfASecond) {
    Pool(1.0f, 1.0f, 2.0f);
    pool_->Show(glm::vec3(0.0f), "x", C::White, true);
    RunFor(0.4);
    EXPECT_TRUE(Slot(0).isActive());
    EXPECT_NEAR(Slot(0).label()->transform().localPosition().y, 80.0f, 4.0f);
    RunFor(0.15);
    EXPECT_FALSE(Slot(0).isActive());
}

TEST_F(FloatingTexts, SecondStyleUsesTheSecondCurvesAndTheTableColour) {
    Pool(1.0f, 1.0f, 1.0f);
    pool_->Show(glm::vec3(0.0f), "Size UP!", C::Blue, false);
    EXPECT_EQ(Slot(0).label()->color(), glm::vec4(0, 0, 1, 1));
    RunFor(0.3);
    EXPECT_FALSE(Slot(0).isActive()) << "the 0.25 s pair";
}

TEST_F(FloatingTexts, ColourMissingFromTheTableShowsWhiteWithOneWarning) {
    Pool(1.0f, 1.0f, 1.0f);
    engine::Log::Capture log;
    pool_->Show(glm::vec3(0.0f), "10", C::Red, false);
    pool_->Show(glm::vec3(0.0f), "10", C::Red, false);
    EXPECT_EQ(Slot(0).label()->color(), glm::vec4(1.0f));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("no colour for Red"));
}

TEST_F(FloatingTexts, ScreenTextIsPlacedByWindowPixelsAndNeverTurns) {
    Build([this](engine::Scene& s, game::GameManager&) {
        engine::GameObject& canvas = s.CreateGameObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        canvas.AddComponent<engine::RectTransform>();
        pool_->transform().SetParent(&canvas.transform(), false);
        pool_->gameObject().AddComponent<engine::RectTransform>().Stretch();
    });
    Frames(1);
    pool_->Show(glm::vec3(120.0f, 300.0f, 0.0f), "+1s", C::White, true);
    auto* rect = Slot(0).GetComponent<engine::RectTransform>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->anchoredPosition(), glm::vec2(120.0f, 300.0f)) << "canvas scale 1: pixels are canvas units";
    RunFor(0.5);
    EXPECT_EQ(Slot(0).transform().localRotation(), glm::quat(1, 0, 0, 0));
}

TEST_F(FloatingTexts, ShowingTextsAllocatesNothing) {
    Pool(1.0f, 1.0f, 1.0f);
    for (int i = 0; i < 10; ++i) pool_->Show(glm::vec3(0.0f), "WELL DONE", C::Blue, true);  // warm every slot
    Frames(3);
    testsupport::CountAllocations counter;
    for (int i = 0; i < 50; ++i) {
        pool_->Show(glm::vec3(0.0f), i % 2 ? "AWESOME" : "+2s", C::White, i % 2 == 0);
        Frames(1);
    }
    EXPECT_EQ(counter.count(), 0);
}

TEST_F(FloatingTexts, LabelTurnsItsBackToTheCamera) {
    engine::GameObject* label = nullptr;
    Build([&label](engine::Scene& s, game::GameManager&) {
        engine::GameObject& cam = s.CreateGameObject("Main Camera");
        cam.tag = "MainCamera";
        cam.AddComponent<engine::Camera>();
        cam.transform().SetPosition({0.0f, 10.0f, -10.0f});
        label = &s.CreateGameObject("Label");
        label->transform().SetPosition({0.0f, 0.0f, 0.0f});
        label->AddComponent<game::LookAtCamera>();
    });
    Frames(2);
    const glm::vec3 forward = label->transform().forward();
    EXPECT_NEAR(glm::dot(forward, glm::normalize(glm::vec3(0.0f, -10.0f, 10.0f))), 1.0f, 1e-4f)
        << "forward points away from the camera";
}

}  // namespace
