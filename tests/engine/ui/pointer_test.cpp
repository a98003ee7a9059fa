#include "ui_test_util.h"

namespace uitest {
namespace {

using Phase = engine::PointerEvent::Phase;

// Records every notification it receives, in order, with the finger id.
struct Recorder : engine::Component,
                  engine::IPointerDownHandler,
                  engine::IPointerUpHandler,
                  engine::IPointerClickHandler,
                  engine::IDragHandler {
    std::vector<std::string>* log = nullptr;
    std::string tag;
    engine::PointerEventData last;
    void Note(const char* what, const engine::PointerEventData& d) {
        last = d;
        if (log) log->push_back(tag + ":" + what + ":" + std::to_string(d.fingerId));
    }
    void OnPointerDown(const engine::PointerEventData& d) override { Note("down", d); }
    void OnPointerUp(const engine::PointerEventData& d) override { Note("up", d); }
    void OnPointerClick(const engine::PointerEventData& d) override { Note("click", d); }
    void OnDrag(const engine::PointerEventData& d) override { Note("drag", d); }
};

struct PointerRouting : UiFixture {
    PointerRouting() {
        canvas = &MakeCanvas();
        // Two overlapping 200 × 200 buttons; "Front" is the later sibling, so it is on top. Back spans
        // x 210..410 and front 310..510 (screen centre 360, 640).
        back = &MakeImage(*canvas, "Back", {200, 200}, {-50, 0});
        front = &MakeImage(*canvas, "Front", {200, 200}, {50, 0});
        backRec = &back->gameObject().AddComponent<Recorder>();
        frontRec = &front->gameObject().AddComponent<Recorder>();
        backRec->log = frontRec->log = &log;
        backRec->tag = "back";
        frontRec->tag = "front";
        eng.Tick();
    }
    engine::GameObject* canvas = nullptr;
    engine::Image* back = nullptr;
    engine::Image* front = nullptr;
    Recorder* backRec = nullptr;
    Recorder* frontRec = nullptr;
    std::vector<std::string> log;
};

const glm::vec2 kOverlap{380, 640};
const glm::vec2 kBackOnly{250, 640};
const glm::vec2 kNothing{50, 50};

TEST_F(PointerRouting, TheTopmostRaycastTargetGetsDownUpAndClick) {
    Tap(kOverlap);
    EXPECT_EQ(log, (std::vector<std::string>{"front:down:0", "front:up:0", "front:click:0"}));
    log.clear();
    Tap(kBackOnly);
    EXPECT_EQ(log, (std::vector<std::string>{"back:down:0", "back:up:0", "back:click:0"}));
    log.clear();
    Tap(kNothing);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(ui->RaycastTopmost(kOverlap), front);
}

TEST_F(PointerRouting, NonRaycastImagesLetPointersThrough) {
    front->raycastTarget = false;
    Tap(kOverlap);
    EXPECT_EQ(log, (std::vector<std::string>{"back:down:0", "back:up:0", "back:click:0"}));
    // A raycast image without handlers above still blocks what is below it.
    front->raycastTarget = true;
    frontRec->SetEnabled(false);
    log.clear();
    Tap(kOverlap);
    EXPECT_TRUE(log.empty());
}

TEST_F(PointerRouting, InactiveOrDisabledElementsReceiveNothing) {
    front->gameObject().SetActive(false);
    eng.Tick();
    Tap(kOverlap);
    EXPECT_EQ(log, (std::vector<std::string>{"back:down:0", "back:up:0", "back:click:0"}));
    // Deactivated between press and release: no up, no click.
    log.clear();
    Pointer(Phase::Down, kBackOnly);
    eng.Tick();
    back->gameObject().SetActive(false);
    Pointer(Phase::Up, kBackOnly);
    eng.Tick();
    EXPECT_EQ(log, (std::vector<std::string>{"back:down:0"}));
    // A disabled image is not a target even if its object is active.
    back->gameObject().SetActive(true);
    back->SetEnabled(false);
    eng.Tick();
    log.clear();
    Tap(kBackOnly);
    EXPECT_TRUE(log.empty());
}

TEST_F(PointerRouting, ClickOnlyWhenReleasedOverTheSameElement) {
    Pointer(Phase::Down, kOverlap);
    eng.Tick();
    Pointer(Phase::Move, kBackOnly);
    Pointer(Phase::Up, kBackOnly);
    eng.Tick();
    // The pressed element hears the drag and the release, but it was not released over it.
    EXPECT_EQ(log, (std::vector<std::string>{"front:down:0", "front:drag:0", "front:up:0"}));
    EXPECT_EQ(frontRec->last.pressPosition, kOverlap);
    EXPECT_EQ(frontRec->last.position, kBackOnly);
    // Sliding off and back on still clicks; a cancelled touch never does.
    log.clear();
    Pointer(Phase::Down, kBackOnly);
    Pointer(Phase::Move, kNothing);
    Pointer(Phase::Move, kBackOnly);
    Pointer(Phase::Up, kBackOnly);
    eng.Tick();
    EXPECT_EQ(log.back(), "back:click:0");
    log.clear();
    Pointer(Phase::Down, kBackOnly);
    Pointer(Phase::Cancel, kBackOnly);
    eng.Tick();
    EXPECT_EQ(log, (std::vector<std::string>{"back:down:0", "back:up:0"}));
    // A release with no press (a stray up) does nothing.
    log.clear();
    Pointer(Phase::Up, kBackOnly);
    eng.Tick();
    EXPECT_TRUE(log.empty());
}

TEST_F(PointerRouting, FingersAreTrackedSeparately) {
    Pointer(Phase::Down, kOverlap, 1);
    Pointer(Phase::Down, kBackOnly, 2);
    Pointer(Phase::Up, kBackOnly, 1);  // finger 1 pressed front, released over back
    Pointer(Phase::Up, kBackOnly, 2);
    eng.Tick();
    EXPECT_EQ(log, (std::vector<std::string>{"front:down:1", "back:down:2", "front:up:1", "back:up:2",
                                             "back:click:2"}));
    EXPECT_FALSE(ui->IsPointerOverUi(2));
    Pointer(Phase::Down, kBackOnly, 3);
    Pointer(Phase::Down, kNothing, 4);
    eng.Tick();
    EXPECT_TRUE(ui->IsPointerOverUi(3));
    EXPECT_FALSE(ui->IsPointerOverUi(4));
}

TEST_F(PointerRouting, EventsBubbleToTheNearestAncestorWithAHandler) {
    // A label on the front button: not a handler itself, and raycast on for the test.
    engine::GameObject& label = MakeElement(front->gameObject(), "Label", {100, 50});
    label.AddComponent<engine::Text>().raycastTarget = true;
    eng.Tick();
    Tap({410, 640});
    EXPECT_EQ(log, (std::vector<std::string>{"front:down:0", "front:up:0", "front:click:0"}));
    EXPECT_EQ(frontRec->last.hit, &label);
    EXPECT_EQ(frontRec->last.pointerPress, &front->gameObject());
}

TEST_F(PointerRouting, HitTestsFollowTheTransformScaleAndSkipCollapsedElements) {
    // Shrunk around its centre (410, 640) to 100 × 100 (x 360..460): (350, 640) is now outside it.
    front->transform().SetLocalScale(glm::vec3(0.5f));
    eng.Tick();
    EXPECT_EQ(ui->RaycastTopmost({350, 640}), back);
    EXPECT_EQ(ui->RaycastTopmost({450, 640}), front);
    front->transform().SetLocalScale(glm::vec3(0.0f));  // a popup before it pops in
    eng.Tick();
    EXPECT_EQ(ui->RaycastTopmost({450, 640}), nullptr);
    EXPECT_EQ(ui->RaycastTopmost({400, 640}), back);
    // Stretched to 240 × 100 and turned a quarter: now 100 wide and 240 tall (x 360..460, y 520..760).
    front->transform().SetLocalScale(glm::vec3(1.2f, 0.5f, 1.0f));
    front->transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    eng.Tick();
    EXPECT_EQ(ui->RaycastTopmost({430, 755}), front);
    EXPECT_EQ(ui->RaycastTopmost({470, 645}), nullptr);
}

TEST_F(PointerRouting, LaterCanvasesAndHigherSortingOrderAreOnTop) {
    engine::GameObject& overlay = MakeCanvas("Overlay");
    engine::Image& cover = MakeImage(overlay, "Cover", {720, 1280});
    eng.Tick();
    EXPECT_EQ(ui->RaycastTopmost(kBackOnly), &cover);
    overlay.GetComponent<engine::Canvas>()->SetSortingOrder(-1);
    eng.Tick();
    EXPECT_EQ(ui->RaycastTopmost(kBackOnly), back);
    // Destroyed canvases stop catching pointers once the destroy has happened (end of frame).
    overlay.GetComponent<engine::Canvas>()->SetSortingOrder(0);
    eng.Tick();
    Tap(kBackOnly);
    EXPECT_TRUE(log.empty());
    eng.Destroy(overlay);
    eng.Tick();
    Tap(kBackOnly);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "back:click:0");
}

using WorldCanvas = UiFixture;

TEST_F(WorldCanvas, IsHitThroughTheCameraMatrix) {
    engine::GameObject& world = scene().CreateGameObject("Label3D");
    auto& rt = world.AddComponent<engine::RectTransform>();
    rt.SetSizeDelta({200, 100});
    world.AddComponent<engine::Canvas>().SetRenderMode(engine::RenderMode::WorldSpace);
    world.transform().SetLocalScale(glm::vec3(0.01f));  // 2 × 1 metres
    world.transform().SetLocalPosition({0, 0, 10});
    auto& img = world.AddComponent<engine::Image>();
    // Orthographic camera at the origin looking along +z, 10 metres tall on the 720 × 1280 screen.
    const float halfH = 5.0f, halfW = 5.0f * 720.0f / 1280.0f;
    ui->SetViewProjectionProvider([&](const engine::Canvas&, glm::mat4& vp) {
        vp = glm::orthoLH_NO(-halfW, halfW, -halfH, halfH, 0.1f, 100.0f);
        return true;
    });
    eng.Tick();
    ASSERT_FALSE(ui->batches().empty());
    EXPECT_TRUE(static_cast<bool>(ui->batches().front().worldCanvas));
    // 1 metre = 128 pixels; the image spans x 232..488, y 576..704.
    EXPECT_EQ(ui->RaycastTopmost({360, 640}), &img);
    EXPECT_EQ(ui->RaycastTopmost({480, 700}), &img);
    EXPECT_EQ(ui->RaycastTopmost({500, 640}), nullptr);
    ui->SetViewProjectionProvider(nullptr);
    EXPECT_EQ(ui->RaycastTopmost({360, 640}), nullptr);
}

}  // namespace
}  // namespace uitest
