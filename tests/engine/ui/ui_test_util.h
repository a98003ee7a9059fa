// Shared set-up for the UI tests: a headless engine with a UI system, a loaded empty scene and helpers
// to build canvases and elements.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/ui/Ui.h"

namespace uitest {

struct UiFixture : ::testing::Test {
    explicit UiFixture(glm::ivec2 screen = {720, 1280}) : platform(Options(screen)), eng(platform, {MAGBOTS_ASSET_DIR}) {
        ui = &eng.AddSystem<engine::UiSystem>(eng);
        eng.scenes().Register(0, "UiTest", [](engine::Scene&) {});
        eng.scenes().LoadScene(0);
        eng.Run(0.0);
    }

    static engine::HeadlessPlatform::Options Options(glm::ivec2 screen) {
        engine::HeadlessPlatform::Options o;
        o.screenSize = screen;
        o.safeArea = {0, 0, static_cast<float>(screen.x), static_cast<float>(screen.y)};
        return o;
    }

    engine::Scene& scene() { return eng.activeScene(); }

    // A screen-space overlay canvas scaled to the 720 × 1280 reference (match width).
    engine::GameObject& MakeCanvas(const std::string& name = "Canvas", float match = 0.0f) {
        engine::GameObject& go = scene().CreateGameObject(name);
        go.AddComponent<engine::RectTransform>();
        go.AddComponent<engine::Canvas>();
        auto& scaler = go.AddComponent<engine::CanvasScaler>();
        scaler.SetMatchWidthOrHeight(match);
        return go;
    }

    // A child element with point anchors and pivot at `anchor`, size and position in canvas units.
    engine::GameObject& MakeElement(engine::GameObject& parent, const std::string& name, glm::vec2 size,
                                    glm::vec2 position = glm::vec2(0.0f), glm::vec2 anchor = glm::vec2(0.5f)) {
        engine::GameObject& go = scene().CreateGameObject(name, &parent.transform());
        go.AddComponent<engine::RectTransform>().SetPointLayout(anchor, size, position);
        return go;
    }

    engine::Image& MakeImage(engine::GameObject& parent, const std::string& name, glm::vec2 size,
                             glm::vec2 position = glm::vec2(0.0f)) {
        return MakeElement(parent, name, size, position).AddComponent<engine::Image>();
    }

    void Pointer(engine::PointerEvent::Phase phase, glm::vec2 position, int finger = 0) {
        platform.QueuePointer({phase, finger, position});
    }
    // A press and release at the same place over two frames.
    void Tap(glm::vec2 position, int finger = 0) {
        Pointer(engine::PointerEvent::Phase::Down, position, finger);
        eng.Tick();
        Pointer(engine::PointerEvent::Phase::Up, position, finger);
        eng.Tick();
    }

    engine::HeadlessPlatform platform;
    engine::Engine eng;
    engine::UiSystem* ui = nullptr;
};

// Signed area of a triangle list (counter-clockwise positive), in the xy plane.
inline float MeshArea(const std::vector<engine::UiVertex>& v, std::size_t first = 0, std::size_t count = ~std::size_t{0}) {
    float area = 0.0f;
    const std::size_t end = std::min(v.size(), first + std::min(count, v.size()));
    for (std::size_t i = first; i + 3 <= end; i += 3) {
        const glm::vec2 a(v[i].position), b(v[i + 1].position), c(v[i + 2].position);
        area += 0.5f * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    }
    return area;
}

}  // namespace uitest
