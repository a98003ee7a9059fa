// A steady UI must not allocate per frame: layout, vertex gathering, hit-testing and routing reuse
// their buffers once warmed up.
#include "ui_test_util.h"

#include "allocation_counter.h"

namespace uitest {
namespace {

struct Clicks : engine::Component, engine::IPointerClickHandler {
    int count = 0;
    void OnPointerClick(const engine::PointerEventData&) override { ++count; }
};

using UiAllocation = UiFixture;

TEST_F(UiAllocation, SteadyFramesAndTapsAllocateNothing) {
    engine::GameObject& canvas = MakeCanvas();
    for (int i = 0; i < 20; ++i) {
        engine::Image& img = MakeImage(canvas, "Button", {200, 80}, {0, -500.0f + 50.0f * i});
        img.SetSprite("panel");
        img.SetType(engine::Image::Type::Sliced);
        img.gameObject().AddComponent<Clicks>();
        engine::GameObject& label = MakeElement(img.gameObject(), "Label", {180, 70});
        auto& text = label.AddComponent<engine::Text>();
        text.SetText("BUTTON " + std::to_string(i));
        text.SetResizeTextForBestFit(true);
        label.AddComponent<engine::Shadow>();
    }
    engine::Image& ring = MakeImage(canvas, "Timer", {100, 100}, {0, 500});
    ring.SetType(engine::Image::Type::Filled);
    for (int i = 0; i < 5; ++i) Tap({360, 640});  // warm up every buffer
    {
        testsupport::CountAllocations counter;
        for (int i = 0; i < 30; ++i) {
            ring.SetFillAmount(static_cast<float>(i % 10) / 10.0f);  // a cooldown ring animating
            ring.SetColor({1.0f, 1.0f, 1.0f, 0.5f + 0.01f * static_cast<float>(i)});
            Tap({360, 640});
        }
        EXPECT_EQ(counter.count(), 0);
    }
    EXPECT_GT(ui->vertices().size(), 20u * 6u);
}

}  // namespace
}  // namespace uitest
