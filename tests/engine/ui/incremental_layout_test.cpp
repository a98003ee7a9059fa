// The layout reuses what did not change since the last one. Whatever game code writes between two
// layouts, everything read afterwards (rects, matrices, meshes, draw data, hit-testing) must be
// exactly what a layout from scratch gives: each case below changes one kind of input, lays out
// incrementally, then from scratch, and compares the two bit for bit.
#include <cstring>
#include <functional>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "ui_test_util.h"

namespace uitest {
namespace {

using engine::GameObject;
using engine::Image;
using engine::RectTransform;
using engine::Text;

struct Snapshot {
    struct Element {
        engine::UiRect rect;
        glm::mat4 canvasMatrix{1.0f}, outputMatrix{1.0f};
        bool laidOut = false;
        // The inputs too: the layout rewrites a screen canvas root's own.
        glm::vec2 inputs[5];
    };
    std::vector<Element> elements;
    std::vector<engine::UiVertex> vertices;
    std::vector<engine::UiSystem::Batch> batches;
    std::vector<std::vector<engine::UiVertex>> meshes;
    std::vector<std::uint64_t> rebuilds;
    std::vector<engine::ObjectId> hits;  // topmost target at each point of a grid over the screen
    std::vector<float> scales;
};

// One channel of a graphic's colour (0..3: r, g, b, a).
void SetChannel(engine::Graphic& g, int channel, float value) {
    glm::vec4 c = g.color();
    c[channel] = value;
    g.SetColor(c);
}

template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool SameBatches(const std::vector<engine::UiSystem::Batch>& a, const std::vector<engine::UiSystem::Batch>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].firstVertex != b[i].firstVertex || a[i].vertexCount != b[i].vertexCount ||
            a[i].texture != b[i].texture || a[i].mode != b[i].mode || !(a[i].worldCanvas == b[i].worldCanvas))
            return false;
    return true;
}

struct IncrementalLayout : UiFixture {
    IncrementalLayout() {
        // The world canvas is hit through a fixed camera.
        ui->SetViewProjectionProvider([](const engine::Canvas&, glm::mat4& vp) {
            vp = glm::perspective(glm::radians(60.0f), 720.0f / 1280.0f, 0.1f, 100.0f) *
                 glm::lookAt(glm::vec3(0, 0, 10), glm::vec3(0), glm::vec3(0, 1, 0));
            return true;
        });
        canvas = &MakeCanvas("UI");
        background = &canvas->AddComponent<Image>();
        background->SetColor({0.1f, 0.2f, 0.3f, 1.0f});
        background->raycastTarget = false;

        panel = &MakeElement(*canvas, "Panel", {600, 900}, {0, 50});
        panelImage = &panel->AddComponent<Image>();
        panelImage->SetSprite("panel");
        panelImage->SetType(Image::Type::Sliced);
        stretch = &MakeElement(*panel, "Inset", {0, 0});
        stretch->GetComponent<RectTransform>()->SetAnchorMin({0.1f, 0.1f});
        stretch->GetComponent<RectTransform>()->SetAnchorMax({0.9f, 0.6f});
        button = &MakeImage(*stretch, "Button", {300, 120}, {0, -100});
        label = &MakeElement(button->gameObject(), "Label", {280, 100}).AddComponent<Text>();
        label->SetText("PLAY");
        label->SetFontSize(40);
        label->SetAlignment(engine::TextAnchor::MiddleCenter);
        label->gameObject().AddComponent<engine::Outline>();
        fill = &MakeImage(*panel, "Fill", {400, 40}, {0, 380});
        fill->SetType(Image::Type::Filled);
        fill->SetFillMethod(Image::FillMethod::Horizontal);
        fill->SetFillAmount(0.5f);
        // A plain object (no rectangle) in between: spans its parent's rectangle.
        plain = &scene().CreateGameObject("Group", &panel->transform());
        icon = &MakeImage(*plain, "Icon", {80, 80}, {-200, 200});
        icon->SetSprite("star");
        // A sprite of the game's own, whose pixels a case replaces.
        ui->sprites().Add("custom", 2, 2, std::vector<std::uint8_t>(16, 200));
        custom = &MakeImage(*panel, "Custom", {60, 60}, {-200, -300});
        custom->SetSprite("custom");
        hidden = &MakeImage(*panel, "Hidden", {100, 100}, {200, 200});
        hidden->gameObject().SetActive(false);

        overlay = &MakeCanvas("Overlay");
        overlay->GetComponent<engine::Canvas>()->SetSortingOrder(5);
        badge = &MakeImage(*overlay, "Badge", {120, 120}, {250, 500});
        badge->SetColor({1, 0, 0, 0.8f});

        // Carried by an object in the world, as the robots carry their health bars.
        worldHolder = &scene().CreateGameObject("Robot");
        world = &scene().CreateGameObject("HpCanvas", &worldHolder->transform());
        world->AddComponent<RectTransform>().SetSizeDelta({200, 40});
        world->AddComponent<engine::Canvas>().SetRenderMode(engine::RenderMode::WorldSpace);
        world->transform().SetLocalScale(glm::vec3(0.01f));
        worldBar = &MakeImage(*world, "Bar", {180, 30});

        ui->Layout();
    }

    Snapshot Take() {
        Snapshot s;
        std::vector<RectTransform*> rts;
        scene().FindObjectsOfType(rts, true);
        for (const RectTransform* rt : rts)
            s.elements.push_back({rt->rect(), rt->canvasMatrix(), rt->outputMatrix(), rt->laidOut(),
                                  {rt->anchorMin(), rt->anchorMax(), rt->pivot(), rt->anchoredPosition(), rt->sizeDelta()}});
        s.vertices = ui->vertices();
        s.batches = ui->batches();
        std::vector<engine::Graphic*> graphics;
        scene().FindObjectsOfType(graphics, true);
        for (const engine::Graphic* g : graphics) {
            s.meshes.push_back(g->mesh());
            s.rebuilds.push_back(g->rebuildCount());
        }
        for (float x = 5.0f; x < 720.0f; x += 30.0f)
            for (float y = 5.0f; y < 1280.0f; y += 30.0f) {
                engine::Graphic* hit = ui->RaycastTopmost({x, y});
                s.hits.push_back(hit ? hit->id() : engine::ObjectId{});
            }
        std::vector<engine::Canvas*> canvases;
        scene().FindObjectsOfType(canvases, true);
        for (const engine::Canvas* c : canvases) s.scales.push_back(c->scaleFactor());
        return s;
    }

    // Lays out as the frame does, then from scratch, and compares.
    void ExpectSameAsFullLayout(const char* what) {
        SCOPED_TRACE(what);
        ui->Layout();
        ui->Layout();  // a second look with nothing changed keeps everything
        const Snapshot incremental = Take();
        ui->incrementalLayout = false;
        ui->Layout();
        ui->incrementalLayout = true;
        const Snapshot full = Take();
        // Settled again, as between two frames of play: the next change meets a layout that trusts
        // its records (one that may keep them without a walk, or look only at what was written).
        ui->Layout();
        ASSERT_EQ(incremental.elements.size(), full.elements.size());
        for (std::size_t i = 0; i < full.elements.size(); ++i) {
            SCOPED_TRACE(i);
            // Field by field: the struct's padding after the flag holds whatever the stack held.
            const Snapshot::Element &a = incremental.elements[i], &b = full.elements[i];
            EXPECT_EQ(std::memcmp(&a.rect, &b.rect, sizeof(a.rect)), 0) << "rect";
            EXPECT_EQ(std::memcmp(&a.canvasMatrix, &b.canvasMatrix, sizeof(a.canvasMatrix)), 0) << "canvas matrix";
            EXPECT_EQ(std::memcmp(&a.outputMatrix, &b.outputMatrix, sizeof(a.outputMatrix)), 0) << "output matrix";
            EXPECT_EQ(a.laidOut, b.laidOut);
            EXPECT_EQ(std::memcmp(a.inputs, b.inputs, sizeof(a.inputs)), 0) << "anchors, pivot, position, size";
        }
        EXPECT_TRUE(SameBytes(incremental.vertices, full.vertices)) << "draw data differs";
        EXPECT_TRUE(SameBatches(incremental.batches, full.batches)) << "batches differ";
        ASSERT_EQ(incremental.meshes.size(), full.meshes.size());
        for (std::size_t i = 0; i < full.meshes.size(); ++i)
            EXPECT_TRUE(SameBytes(incremental.meshes[i], full.meshes[i])) << "mesh " << i;
        // A rebuild the incremental layout missed would happen in the full one.
        EXPECT_EQ(incremental.rebuilds, full.rebuilds);
        EXPECT_EQ(incremental.hits, full.hits);
        EXPECT_EQ(incremental.scales, full.scales);
    }

    RectTransform& Rt(GameObject& go) { return *go.GetComponent<RectTransform>(); }

    GameObject *canvas, *panel, *stretch, *plain, *overlay, *world, *worldHolder;
    Image *background, *panelImage, *button, *fill, *icon, *custom, *hidden, *badge, *worldBar;
    Text* label;
};

TEST_F(IncrementalLayout, EveryKindOfChangeGivesWhatALayoutFromScratchGives) {
    struct Case {
        const char* what;
        std::function<void()> change;
        bool reshapes;  // added, removed, (de)activated, enabled, reordered: laid out from scratch
    };
    const Case cases[] = {
        {"anchorMin", [&] { Rt(*stretch).SetAnchorMin({0.2f, 0.05f}); }, false},
        {"anchorMax", [&] { Rt(*stretch).SetAnchorMax({0.8f, 0.7f}); }, false},
        {"pivot", [&] { Rt(*panel).SetPivot({0.3f, 0.6f}); }, false},
        {"sizeDelta", [&] { Rt(*panel).SetSizeDelta({640, 1000}); }, false},
        {"anchoredPosition", [&] { Rt(button->gameObject()).SetAnchoredPosition({20, -140}); }, false},
        {"negative zero position", [&] { Rt(button->gameObject()).SetAnchoredPosition({-0.0f, -140}); }, false},
        {"size collapses", [&] { Rt(*stretch).SetSizeDelta({-2000, -2000}); }, false},
        {"size back", [&] { Rt(*stretch).SetSizeDelta({0, 0}); }, false},
        {"localPosition", [&] { panel->transform().SetLocalPosition({12, -30, 0}); }, false},
        {"localRotation", [&] { button->transform().SetLocalRotation(glm::angleAxis(0.3f, glm::vec3(0, 0, 1))); }, false},
        {"localScale", [&] { panel->transform().SetLocalScale({1.2f, 1.2f, 1}); }, false},
        {"scale to nothing", [&] { button->transform().SetLocalScale(glm::vec3(0.0f)); }, false},
        {"scale back", [&] { button->transform().SetLocalScale(glm::vec3(1.0f)); }, false},
        {"plain object moves", [&] { plain->transform().SetLocalPosition({40, 40, 0}); }, false},
        {"image colour", [&] { panelImage->SetColor({0.5f, 0.5f, 1, 1}); }, false},
        {"root graphic colour", [&] { background->SetColor({0, 0, 0, 1}); }, false},
        {"fill amount", [&] { fill->SetFillAmount(0.25f); }, false},
        {"fill empties (no vertices)", [&] { fill->SetFillAmount(0.0f); }, false},
        {"fill back", [&] { fill->SetFillAmount(0.75f); }, false},
        {"sprite", [&] { icon->SetSprite("panel"); }, false},
        {"image type", [&] { icon->SetType(Image::Type::Sliced); }, false},
        {"text", [&] { label->SetText("PLAY AGAIN NOW"); }, false},
        {"text edited in place", [&] { label->EditText() += "!"; }, false},
        {"sprite pixels replaced", [&] { ui->sprites().Add("custom", 2, 2, std::vector<std::uint8_t>(16, 90)); }, false},
        {"text colour", [&] { label->SetColor({1, 1, 0, 1}); }, false},
        {"font size", [&] { label->SetFontSize(28); }, false},
        {"outline distance", [&] { label->gameObject().GetComponent<engine::Outline>()->SetEffectDistance({3, -3}); }, false},
        {"world canvas moves", [&] { world->transform().SetLocalPosition({1, 2, 0}); }, false},
        {"world canvas turns", [&] { world->transform().SetLocalRotation(glm::angleAxis(0.4f, glm::vec3(0, 1, 0))); }, false},
        {"world canvas and its element move", [&] {
             world->transform().SetLocalPosition({-1, 0.5f, 2});
             worldBar->transform().SetLocalPosition({10, -4, 0});
         }, false},
        {"world canvas's parent moves", [&] { worldHolder->transform().SetLocalPosition({0, 3, -1}); }, false},
        {"colour written again unchanged", [&] { panelImage->SetColor(panelImage->color()); }, false},
        {"colour channel written as -0", [&] { SetChannel(*background, 0, 0.0f); SetChannel(*badge, 1, -0.0f); }, false},
        {"world element size", [&] { Rt(worldBar->gameObject()).SetSizeDelta({90, 30}); }, false},
        {"canvas scaler match", [&] { canvas->GetComponent<engine::CanvasScaler>()->SetMatchWidthOrHeight(1.0f); }, false},
        {"canvas scaler reference", [&] { canvas->GetComponent<engine::CanvasScaler>()->SetReferenceResolution({540, 1280}); }, false},
        {"canvas scaler match again", [&] { canvas->GetComponent<engine::CanvasScaler>()->SetMatchWidthOrHeight(0.0f); }, false},
        {"canvas scaler reference back", [&] { canvas->GetComponent<engine::CanvasScaler>()->SetReferenceResolution({720, 1280}); }, false},
        {"screen resize", [&] { platform.SetScreen({1080, 2340}, {0, 0, 1080, 2340}); }, false},
        {"root rectangle written by game code", [&] { Rt(*canvas).SetSizeDelta({1, 1}); }, false},
        {"canvas scaler disabled", [&] { canvas->GetComponent<engine::CanvasScaler>()->SetEnabled(false); }, false},
        {"canvas scaler enabled", [&] { canvas->GetComponent<engine::CanvasScaler>()->SetEnabled(true); }, false},
        {"deactivate", [&] { stretch->SetActive(false); }, true},
        {"activate",
         [&] {
             hidden->gameObject().SetActive(true);
             stretch->SetActive(true);
         },
         true},
        {"graphic disabled", [&] { panelImage->SetEnabled(false); }, true},
        {"graphic enabled", [&] { panelImage->SetEnabled(true); }, true},
        {"outline added", [&] { button->gameObject().AddComponent<engine::Outline>(); }, true},
        // Components that tell nothing but the hierarchy (no mesh marked for rebuild).
        {"rectangle added to a plain object", [&] { plain->AddComponent<RectTransform>().SetSizeDelta({300, 300}); }, true},
        {"graphic added to an element", [&] { stretch->AddComponent<Image>(); }, true},
        {"element added", [&] { MakeImage(*stretch, "New", {50, 50}, {100, 0}).SetColor({0, 1, 0, 1}); }, true},
        {"reparent", [&] { icon->transform().SetParent(&stretch->transform(), false); }, true},
        {"child order", [&] { icon->transform().SetSiblingIndex(0); }, true},
        {"element leaves for the top", [&] { fill->transform().SetParent(nullptr, false); }, true},
        {"sorting order", [&] { overlay->GetComponent<engine::Canvas>()->SetSortingOrder(-1); }, true},
        {"canvas placed in the world", [&] { overlay->GetComponent<engine::Canvas>()->SetRenderMode(engine::RenderMode::WorldSpace); }, true},
        {"canvas back on the screen", [&] { overlay->GetComponent<engine::Canvas>()->SetRenderMode(engine::RenderMode::ScreenSpaceOverlay); }, true},
        {"canvas disabled", [&] { overlay->GetComponent<engine::Canvas>()->SetEnabled(false); }, true},
        {"canvas enabled", [&] { overlay->GetComponent<engine::Canvas>()->SetEnabled(true); }, true},
    };
    for (const Case& c : cases) {
        const std::uint64_t fullBefore = ui->fullLayoutCount();
        c.change();
        ExpectSameAsFullLayout(c.what);
        // The forced full layout above is one; a change of shape makes the incremental one full too.
        EXPECT_EQ(ui->fullLayoutCount() - fullBefore, c.reshapes ? 2u : 1u) << c.what;
    }
}

TEST_F(IncrementalLayout, DestroyedObjectsAndComponentsLeaveTheLayout) {
    // Destroy takes effect at the end of the frame: the layout of that frame already leaves them out.
    eng.Destroy(icon->gameObject());
    ExpectSameAsFullLayout("object being destroyed");
    eng.Tick();
    ExpectSameAsFullLayout("object destroyed");
    eng.Destroy(*custom);
    ExpectSameAsFullLayout("graphic being destroyed");
    eng.Destroy(*label->gameObject().GetComponent<engine::Outline>());
    ExpectSameAsFullLayout("outline being removed");
    eng.Tick();
    ExpectSameAsFullLayout("outline removed");
    // A new component at the same place (possibly the same address) as the removed one.
    label->gameObject().AddComponent<engine::Outline>().SetEffectDistance({2, 2});
    ExpectSameAsFullLayout("outline added again");
    // Removed and replaced between two layouts: the same number of components, not the same ones.
    eng.Destroy(*label->gameObject().GetComponent<engine::Outline>());
    eng.Tick();
    label->gameObject().AddComponent<engine::Shadow>().SetEffectDistance({4, -4});
    ExpectSameAsFullLayout("outline replaced by a shadow");
    // The same with a graphic: an image replaced by a text on the same object.
    GameObject& holder = badge->gameObject();
    eng.Destroy(*badge);
    eng.Tick();
    Text& replacement = holder.AddComponent<Text>();
    replacement.SetText("NEW");
    replacement.raycastTarget = true;
    ExpectSameAsFullLayout("image replaced by a text");
    // An unrelated object destroyed while a graphic is disabled and another enabled.
    eng.Destroy(scene().CreateGameObject("Elsewhere"));
    panelImage->SetEnabled(false);
    eng.Tick();
    ExpectSameAsFullLayout("graphic disabled while something else is destroyed");
    panelImage->SetEnabled(true);
    ExpectSameAsFullLayout("graphic enabled again");
}

TEST_F(IncrementalLayout, ANanColourRebuildsAtEveryLayoutAsFromScratch) {
    // NaN never compares equal: the mesh is rebuilt at every layout, incremental or not.
    SetChannel(*badge, 0, std::numeric_limits<float>::quiet_NaN());
    for (bool incremental : {true, false}) {
        ui->incrementalLayout = incremental;
        ui->Layout();
        const std::uint64_t before = badge->rebuildCount();
        ui->Layout();
        ui->Layout();
        EXPECT_EQ(badge->rebuildCount(), before + 2) << (incremental ? "incremental" : "from scratch");
    }
    ui->incrementalLayout = true;
    SetChannel(*badge, 0, 1.0f);
    ui->Layout();
    const std::uint64_t settled = badge->rebuildCount();
    ui->Layout();
    EXPECT_EQ(badge->rebuildCount(), settled);
}

TEST_F(IncrementalLayout, AChangeOfShapeInOneCanvasLeavesTheOthersIncremental) {
    ui->Layout();
    const std::uint64_t full = ui->fullLayoutCount();
    // Activating an element of the overlay re-lays out that canvas alone; the result is still exactly
    // a layout from scratch of everything.
    GameObject& extra = MakeImage(*overlay, "Extra", {60, 60}, {-100, -300}).gameObject();
    panel->transform().SetLocalPosition({5, 5, 0});  // and a value change in the other canvas
    ExpectSameAsFullLayout("element added to the overlay");
    EXPECT_EQ(ui->fullLayoutCount() - full, 2u);
    extra.SetActive(false);
    fill->SetFillAmount(0.3f);
    ExpectSameAsFullLayout("element of the overlay hidden");
}

TEST_F(IncrementalLayout, ACanvasInsideAnotherIsLaidOutWithItWhileItIsInside) {
    // A screen canvas is laid out on its own while no ancestor holds a canvas; inside a world canvas's
    // tree it is one of its elements (laid out in world space). Each step changes what is above it.
    GameObject& top = scene().CreateGameObject("Top");
    GameObject& holder = scene().CreateGameObject("Holder", &top.transform());
    GameObject& inner = scene().CreateGameObject("Inner", &holder.transform());
    inner.AddComponent<RectTransform>().SetSizeDelta({100, 20});
    auto& innerCanvas = inner.AddComponent<engine::Canvas>();
    const auto check = [&](const char* what, bool root) {
        SCOPED_TRACE(what);
        ExpectSameAsFullLayout(what);
        EXPECT_EQ(innerCanvas.isRootCanvas(), root);
        glm::vec2 local;
        EXPECT_EQ(Rt(inner).ScreenPointToLocal({360, 640}, local), root) << "laid out in screen space";
    };
    const auto addWorldCanvas = [](GameObject& go) -> engine::Canvas& {
        go.AddComponent<RectTransform>();
        auto& c = go.AddComponent<engine::Canvas>();
        c.SetRenderMode(engine::RenderMode::WorldSpace);
        return c;
    };
    check("on its own", true);
    engine::Canvas& holderCanvas = addWorldCanvas(holder);
    check("a canvas appears on its parent", false);
    top.AddComponent<engine::Outline>();
    check("a component added higher up", false);
    eng.Destroy(holderCanvas);
    check("the enclosing canvas being destroyed", true);
    eng.Tick();
    check("the enclosing canvas destroyed", true);
    addWorldCanvas(top);
    check("a canvas appears higher up", false);
    holder.transform().SetParent(nullptr, false);
    check("its parent leaves for the top", true);
    holder.transform().SetParent(&world->transform(), false);
    check("its parent moves into a world canvas", false);
}

TEST_F(IncrementalLayout, FramesOfAnAnimationMatchLayoutsFromScratch) {
    // A popup punching in while a bar drains and a label counts down, laid out by the frame.
    for (int frame = 0; frame < 20; ++frame) {
        const float t = static_cast<float>(frame) / 20.0f;
        panel->transform().SetLocalScale(glm::vec3(0.8f + 0.2f * t, 0.8f + 0.2f * t, 1.0f));
        fill->SetFillAmount(1.0f - t);
        label->SetText(std::to_string(20 - frame));
        SetChannel(*badge, 3, t);
        eng.Tick();
        ExpectSameAsFullLayout("animation frame");
    }
}

TEST_F(IncrementalLayout, NothingChangedRebuildsNothing) {
    ui->Layout();
    const std::uint64_t full = ui->fullLayoutCount();
    const std::uint64_t rebuilds = label->rebuildCount() + fill->rebuildCount();
    const Snapshot before = Take();
    for (int i = 0; i < 5; ++i) eng.Tick();
    EXPECT_EQ(ui->fullLayoutCount(), full);
    EXPECT_EQ(label->rebuildCount() + fill->rebuildCount(), rebuilds);
    EXPECT_TRUE(SameBytes(Take().vertices, before.vertices));
}

TEST_F(IncrementalLayout, AFrameThatChangedNothingKeepsTheLastResultWithoutAWalk) {
    // The fixture's layout recorded every graphic; the next one settles them.
    ui->Layout();
    struct Step {
        const char* what;
        std::function<void()> change;
        bool quiet;  // the layout after it keeps the last result
    };
    const Step steps[] = {
        {"nothing", [] {}, true},
        {"values written again", [&] {
             Rt(*panel).SetSizeDelta(Rt(*panel).sizeDelta());
             panelImage->SetColor(panelImage->color());
             label->SetText(label->text());
             panel->transform().SetLocalPosition(panel->transform().localPosition());
         }, true},
        {"a colour", [&] { badge->SetColor({0, 0, 1, 1}); }, false},
        {"after it", [] {}, true},
        {"a pose under a canvas", [&] { icon->transform().SetLocalPosition({-190, 210, 0}); }, false},
        {"after it", [] {}, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const std::uint64_t quiet = ui->quietLayoutCount();
        ui->Layout();
        EXPECT_EQ(ui->quietLayoutCount() - quiet, step.quiet ? 1u : 0u);
    }
    // A quiet layout's result is the one a layout from scratch gives.
    ExpectSameAsFullLayout("quiet");
}

}  // namespace
}  // namespace uitest
