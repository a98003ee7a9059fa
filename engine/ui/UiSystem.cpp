#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiOverlayPass.h"

namespace engine {

namespace {

// Bit for bit: equal bits give equal results, whatever the values (NaN, -0) are.
template <class T>
bool SameBits(const T& a, const T& b) {
    static_assert(sizeof(T) % 4 == 0 && std::is_trivially_copyable_v<T>);
    constexpr std::size_t n = sizeof(T) / 4;
    std::uint32_t x[n], y[n];
    std::memcpy(x, &a, sizeof(T));
    std::memcpy(y, &b, sizeof(T));
    std::uint32_t diff = 0;
    for (std::size_t i = 0; i < n; ++i) diff |= x[i] ^ y[i];
    return diff == 0;
}

std::uint64_t IdWord(ObjectId id) {
    std::uint64_t w;
    static_assert(sizeof(ObjectId) == sizeof(w));
    std::memcpy(&w, &id, sizeof(w));
    return w;
}

int GroupOf(const Canvas& c) {
    switch (c.renderMode()) {
        case RenderMode::WorldSpace: return 0;
        case RenderMode::ScreenSpaceCamera: return 1;
        case RenderMode::ScreenSpaceOverlay: return 2;
    }
    return 2;
}

glm::mat4 LocalMatrix(const Transform& t, glm::vec2 place) {
    glm::mat4 m = glm::translate(
        glm::mat4(1.0f),
        glm::vec3(place.x + t.localPosition().x, place.y + t.localPosition().y, t.localPosition().z));
    m *= glm::mat4_cast(t.localRotation());
    return glm::scale(m, t.localScale());
}

// parent · LocalMatrix(t, place). Most elements are neither turned nor scaled: then the product is the
// parent moved by the offset, the same sums the full product makes, without the 64 multiplications.
glm::mat4 ChildMatrix(const glm::mat4& parent, const Transform& t, glm::vec2 place) {
    if (t.localRotation() != glm::quat(1.0f, 0.0f, 0.0f, 0.0f) || t.localScale() != glm::vec3(1.0f))
        return parent * LocalMatrix(t, place);
    const glm::vec3 at(place.x + t.localPosition().x, place.y + t.localPosition().y, t.localPosition().z);
    glm::mat4 m = parent;
    m[3] = parent[0] * at.x + parent[1] * at.y + parent[2] * at.z + parent[3];
    return m;
}

// One vertex of a graphic's mesh in the output space (the same code for a full and a partial gather).
UiVertex ToOutput(const UiVertex& v, const glm::mat4& toOutput) {
    UiVertex out = v;
    out.position = glm::vec3(toOutput * glm::vec4(v.position, 1.0f));
    return out;
}

}  // namespace

UiSystem::UiSystem(Engine& engine)
    : engine_(&engine), fonts_(engine.config().assetDir), sprites_(engine.config().assetDir) {
    canvases_.reserve(32);
    sorted_.reserve(32);
    vertices_.reserve(16384);
    batches_.reserve(256);
    canvasRecords_.reserve(32);
    fingers_.reserve(10);
    // Canvases enabled before the system existed.
    std::vector<Canvas*> existing;
    engine.scenes().persistentScene().FindObjectsOfType(existing);
    if (Scene* active = engine.scenes().activeScene()) active->FindObjectsOfType(existing);
    for (Canvas* c : existing)
        if (c->isActiveAndEnabled()) RegisterCanvas(*c);
}

// Defined here because unique_ptr needs the complete UiOverlayPass to delete it, and the header
// only forward-declares that type.
UiSystem::~UiSystem() = default;

// Climbs from the object and prepends each parent's name: Button, then Panel/Button, then
// Canvas/Panel/Button. A root object gives just its own name.
std::string UiSystem::PathOf(const GameObject& go) {
    std::string path = go.name;
    for (Transform* t = go.transform().parent(); t; t = t->parent()) path = t->gameObject().name + "/" + path;
    return path;
}

// A repeated call keeps the first order number. Unregistering and registering again gives a higher
// one, which moves the canvas above those it ties with on group and sortingOrder.
void UiSystem::RegisterCanvas(Canvas& canvas) {
    for (const Ref<Canvas>& c : canvases_)
        if (c.get() == &canvas) return;
    canvas.order_ = ++canvasOrder_;
    canvases_.emplace_back(canvas);
    layoutStale_ = true;
}

// The same sweep drops refs whose canvas is gone. Hit items of the removed canvas stay listed
// until the next layout, which the stale flag forces before the next pointer event.
void UiSystem::UnregisterCanvas(Canvas& canvas) {
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                   [&](const Ref<Canvas>& c) { return c.get() == &canvas || !c; }),
                    canvases_.end());
    layoutStale_ = true;
}

InputField* UiSystem::selectedInputField() const { return selected_.get(); }

// Null clears the focus. The new value is stored before OnDeselected runs, so a callback that asks
// for the selected field already sees the new one, and a nested call with the same field returns
// at once.
void UiSystem::SetSelectedInputField(InputField* field) {
    InputField* previous = selected_.get();
    if (previous == field) return;
    selected_ = field;
    if (previous) previous->OnDeselected();
}

// False when no provider is installed or the provider declines, for example because there is no
// camera. Callers then skip the canvas and must not use the matrix.
bool UiSystem::WorldViewProjection(const Canvas& canvas, glm::mat4& out) const {
    return viewProjection_ && viewProjection_(canvas, out);
}

// ---------------------------------------------------------------------------------------------
// Layout and geometry

void UiSystem::Render() {
    Layout();
    // Returns at once when the pass exists; otherwise it tries again on each Render, so a renderer
    // added later is still picked up.
    EnsureOverlayPass();
}

void UiSystem::Layout() {
    ++layoutCount_;
    laidOutFrame_ = engine_->time().frameCount();
    const glm::ivec2 screenPixels = engine_->platform().ScreenSize();
    const glm::vec2 screen(std::max(screenPixels.x, 1), std::max(screenPixels.y, 1));
    if (NothingChanged(screen)) {
        ++quietLayoutCount_;
        return;
    }
    shapeKnown_ = GameObject::structureChanges() == seen_.structure && Object::destructions() == seen_.destructions;
    texturesKnown_ = UiChanges::textureChanges() == seen_.textures;
    settingsKnown_ = UiChanges::settingChanges() == seen_.settings;
    lookedSince_ = seen_.ui;
    // Taken before the walk: a write the walk itself makes (a mesh effect rescaling on a rebuild)
    // is seen by the next layout.
    seen_ = {UiChanges::count(),          GameObject::structureChanges(),
             Object::destructions(),      UiChanges::textureChanges(),
             Transform::WatchedChanges(TransformWatch::Ui), UiChanges::settingChanges()};
    // While no object is destroyed, none is freed: a live transform or component is the object it
    // was, and a component list of the same length has lost none, so gained none (lists only grow at
    // the end and shrink by destruction).
    compareIds_ = Object::destructions() != destructionsSeen_;
    destructionsSeen_ = Object::destructions();
    const bool stale = layoutStale_;
    layoutStale_ = false;
    rebuildAll_ = gatherDrawData && !gatheredLast_;
    gatheredLast_ = gatherDrawData;
    screenSize_ = screen;

    sorted_.clear();
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(), [](const Ref<Canvas>& c) { return !c; }),
                    canvases_.end());
    for (const Ref<Canvas>& ref : canvases_) {
        Canvas* c = ref.get();
        if (c->isActiveAndEnabled() && IsRootCanvas(*c)) sorted_.push_back(c);
    }
    // A total order (registration breaks ties), so a plain sort is stable enough and needs no buffer.
    std::sort(sorted_.begin(), sorted_.end(), [](const Canvas* a, const Canvas* b) {
        if (GroupOf(*a) != GroupOf(*b)) return GroupOf(*a) < GroupOf(*b);
        if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() < b->sortingOrder();
        return a->order_ < b->order_;
    });
    if (incrementalLayout && recordsValid_ && !stale && !rebuildAll_ && recordedGather_ == gatherDrawData &&
        UpdateLayout())
        return;
    FullLayout();
}

bool UiSystem::NothingChanged(glm::vec2 screen) {
    if (!incrementalLayout || !recordsValid_ || layoutStale_ || !settledAll_ || gatherDrawData != gatheredLast_ ||
        gatherDrawData != recordedGather_ || !SameBits(screen, screenSize_))
        return false;
    if (UiChanges::count() != seen_.ui || GameObject::structureChanges() != seen_.structure ||
        Object::destructions() != seen_.destructions || Transform::WatchedChanges(TransformWatch::Ui) != seen_.poses)
        return false;
    // A world canvas is placed by its Transform chain: any pose up the chain moves it.
    for (std::size_t c = 0; c < canvasCount_; ++c) {
        const CanvasRecords& records = canvasRecords_[c];
        if (records.mode == RenderMode::WorldSpace &&
            records.canvas->transform().ChangeStamp(ChangePass()) != records.worldStamp)
            return false;
    }
    return true;
}

bool UiSystem::IsRootCanvas(Canvas& canvas) {
    Canvas::RootMemo& memo = canvas.rootMemo_;
    if (memo.valid && memo.destructions == Object::destructions() &&
        !(memo.enclosing && memo.enclosing->destroyed())) {
        std::size_t i = 0;
        const Transform* t = canvas.transform().parent();
        for (; t && i < memo.ancestors.size(); t = t->parent(), ++i)
            if (t != memo.ancestors[i] || t->gameObject().components().size() != memo.componentCounts[i]) break;
        // The same ancestors up to the enclosing canvas's object, or up to the top.
        if (i == memo.ancestors.size() && (memo.enclosing || !t)) return !memo.enclosing;
    }
    memo.ancestors.clear();
    memo.componentCounts.clear();
    memo.enclosing = nullptr;
    for (const Transform* t = canvas.transform().parent(); t; t = t->parent()) {
        memo.ancestors.push_back(t);
        memo.componentCounts.push_back(t->gameObject().components().size());
        if (const Canvas* c = t->gameObject().GetComponent<Canvas>()) {
            memo.enclosing = c;
            break;
        }
    }
    memo.destructions = Object::destructions();
    memo.valid = true;
    return !memo.enclosing;
}

void UiSystem::FullLayout() {
    ++fullLayoutCount_;
    settledAll_ = true;  // until a graphic is recorded (it settles at its next look)
    if (canvasRecords_.size() < sorted_.size()) canvasRecords_.resize(sorted_.size());
    canvasCount_ = sorted_.size();
    for (std::size_t i = 0; i < canvasCount_; ++i) LayoutCanvas(canvasRecords_[i], *sorted_[i]);
    Gather();
    recordsValid_ = true;
    recordedGather_ = gatherDrawData;
}

void UiSystem::Gather() {
    vertices_.clear();
    batches_.clear();
    for (std::size_t c = 0; c < canvasCount_; ++c) {
        CanvasRecords& records = canvasRecords_[c];
        for (GraphicSlot& slot : records.graphics) {
            slot.firstVertex = static_cast<std::uint32_t>(vertices_.size());
            Append(*slot.graphic, records.nodes[slot.node].toOutput, slot.worldCanvas);
            slot.vertexCount = static_cast<std::uint32_t>(vertices_.size()) - slot.firstVertex;
            slot.texture = slot.graphic->texture();
            slot.mode = slot.graphic->textureMode();
        }
    }
}

std::uint8_t UiSystem::LayoutRoot(CanvasRecords& records, bool again) {
    Canvas& canvas = *records.canvas;
    GameObject& go = canvas.gameObject();
    Node& root = records.nodes[0];
    RectTransform* rt = root.rt;
    const bool screenSpace = canvas.renderMode() != RenderMode::WorldSpace;
    std::uint8_t change = 0;
    UiRect rootRect;
    if (screenSpace) {
        const CanvasScaler* scaler = records.scaler;
        const float scale = scaler && scaler->isActiveAndEnabled() ? scaler->ComputeScaleFactor(screenSize_) : 1.0f;
        canvas.scaleFactor_ = scale;
        const glm::vec2 size = screenSize_ / scale;
        rootRect = UiRect{-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
        // The output is a function of the scale and the window size alone.
        if (!again || !SameBits(records.scale, scale) || !SameBits(records.screen, screenSize_)) {
            // Canvas units around the screen centre → window pixels.
            glm::mat4 output = glm::translate(glm::mat4(1.0f), glm::vec3(screenSize_ * 0.5f, 0.0f));
            output = glm::scale(output, glm::vec3(scale, scale, 1.0f));
            records.scale = scale;
            records.screen = screenSize_;
            if (!again || !SameBits(output, root.toOutput)) {
                root.toOutput = output;
                change |= kOutputMoved;
            }
        }
        if (rt) {
            // The root of a screen canvas always covers the screen (game code may have written these).
            rt->SetAnchorMin(glm::vec2(0.0f));
            rt->SetAnchorMax(glm::vec2(0.0f));
            rt->SetPivot(glm::vec2(0.5f));
            rt->SetSizeDelta(size);
            rt->SetAnchoredPosition(size * 0.5f);
        }
    } else {
        canvas.scaleFactor_ = 1.0f;
        const glm::vec2 size = rt ? glm::max(rt->sizeDelta(), glm::vec2(0.0f)) : glm::vec2(0.0f);
        const glm::vec2 pivot = rt ? rt->pivot() : glm::vec2(0.5f);
        rootRect = UiRect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
        // The root's Transform places the canvas in the world (its scale turns canvas units into
        // metres). Its matrix depends on the local poses up the chain alone: an unchanged change stamp
        // gives the same matrix.
        const Transform& t = go.transform();
        const std::uint64_t stamp = t.ChangeStamp(ChangePass());
        if (!again || stamp != records.worldStamp) {
            const glm::mat4 output = t.localToWorldMatrix();
            records.worldStamp = stamp;
            if (!again || !SameBits(output, root.toOutput)) {
                root.toOutput = output;
                change |= kOutputMoved;
            }
        }
    }
    if (!again || !SameBits(rootRect, root.rect)) {
        root.rect = rootRect;
        change |= kLaidOutAgain | kOutputMoved;
    }
    // The results only the layout writes, when they changed.
    if (rt && change != 0) {
        rt->rect_ = root.rect;
        rt->canvasMatrix_ = glm::mat4(1.0f);
        rt->outputMatrix_ = root.toOutput;
        rt->screenSpace_ = screenSpace;
        rt->laidOut_ = true;
    }
    return change;
}

std::uint64_t UiSystem::ChangePass() {
    if (changePassLayout_ != layoutCount_) {
        changePass_ = Transform::NewChangePass();
        changePassLayout_ = layoutCount_;
    }
    return changePass_;
}

void UiSystem::LayoutCanvas(CanvasRecords& records, Canvas& canvas) {
    GameObject& go = canvas.gameObject();
    RectTransform* rt = go.GetComponent<RectTransform>();
    const bool screenSpace = canvas.renderMode() != RenderMode::WorldSpace;
    records.canvas = &canvas;
    records.id = canvas.id();
    records.mode = canvas.renderMode();
    records.scaler = screenSpace ? go.GetComponent<CanvasScaler>() : nullptr;
    records.nodes.clear();
    records.components.clear();
    records.watched.clear();
    records.children.clear();
    records.graphics.clear();
    records.hits.clear();
    RecordNode(records, go, 0, rt, true);
    LayoutRoot(records, false);
    const ObjectId worldCanvas = screenSpace ? ObjectId{} : canvas.id();
    const UiRect rootRect = records.nodes[0].rect;
    const glm::mat4 output = records.nodes[0].toOutput;
    // The root's own graphics (a full-screen background on the canvas object) and then its children.
    const glm::mat4 identity(1.0f);
    for (const auto& c : go.components())
        if (auto* g = c->As<Graphic>(); g && !c->destroyed() && g->isActiveAndEnabled()) {
            if (rebuildAll_) g->SetVerticesDirty();
            g->Rebuild(rootRect, *this);
            RecordGraphic(records, *g, 0, output, rootRect, worldCanvas);
        }
    for (Transform* child : go.transform().children())
        Visit(records, child->gameObject(), 0, identity, rootRect, output, screenSpace, worldCanvas);
    records.nodes[0].end = static_cast<std::uint32_t>(records.nodes.size());
    records.change.assign(records.nodes.size(), 0);
}

std::uint32_t UiSystem::RecordNode(CanvasRecords& records, GameObject& go, std::uint32_t parent, RectTransform* rt,
                                   bool active) {
    const auto index = static_cast<std::uint32_t>(records.nodes.size());
    Node& n = records.nodes.emplace_back();
    n.transform = &go.transform();
    // Its pose changes count on the UI's channel (the quiet check above reads it).
    go.transform().Watch(TransformWatch::Ui);
    n.object = IdWord(go.id());
    n.rt = rt;
    n.parent = parent;
    n.active = active;
    n.end = index + 1;
    n.firstGraphic = static_cast<std::uint32_t>(records.graphics.size());
    if (!active) return index;
    n.firstComponent = static_cast<std::uint32_t>(records.components.size());
    n.componentCount = static_cast<std::uint32_t>(go.components().size());
    n.firstWatched = static_cast<std::uint32_t>(records.watched.size());
    for (const auto& c : go.components()) {
        Graphic* g = c->As<Graphic>();
        records.components.push_back({IdWord(c->id()), g, c->destroyed(), g && g->enabled()});
        if (g || c->As<RectTransform>() || c->As<CanvasScaler>())
            records.watched.push_back({c.get(), g, c->destroyed(), g && g->enabled()});
    }
    n.watchedCount = static_cast<std::uint32_t>(records.watched.size()) - n.firstWatched;
    n.firstChild = static_cast<std::uint32_t>(records.children.size());
    n.childCount = static_cast<std::uint32_t>(go.transform().children().size());
    for (const Transform* t : go.transform().children()) records.children.push_back(t);
    return index;
}

void UiSystem::RecordGraphic(CanvasRecords& records, Graphic& g, std::uint32_t node, const glm::mat4& toOutput,
                             const UiRect& rect, ObjectId worldCanvas) {
    GraphicSlot slot;
    slot.graphic = &g;
    slot.node = node;
    slot.worldCanvas = worldCanvas;
    slot.settled = false;  // the next look compares
    settledAll_ = false;
    records.graphics.push_back(slot);  // its draw data is gathered when the layout ends
    ++records.nodes[node].graphicCount;
    records.hits.push_back({g.id(), toOutput, rect, worldCanvas});
}

namespace {

// The layout inputs of an element compared as words with the recorded ones: the RectTransform's five
// vec2, then the Transform's local pose (position, rotation, scale). Equal bits give equal results,
// whatever the values (NaN, -0) are.
template <std::size_t N>
std::uint64_t Bits(const void* p) {
    static_assert(N == 4 || N == 8);
    if constexpr (N == 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    } else {
        std::uint32_t w;
        std::memcpy(&w, p, 4);
        return w;
    }
}

static_assert(sizeof(UiSystem::NodeInputs) == 80 && offsetof(UiSystem::NodeInputs, position) == 40 &&
                  offsetof(UiSystem::NodeInputs, rotation) == 52 && offsetof(UiSystem::NodeInputs, scale) == 68,
              "node inputs are packed: five vec2, then the pose");

inline bool SameInputs(const RectTransform* rt, const Transform& t, const UiSystem::NodeInputs& in) {
    const char* seen = reinterpret_cast<const char*>(&in);
    if (rt) {
        const glm::vec2 anchorMin = rt->anchorMin(), anchorMax = rt->anchorMax(), pivot = rt->pivot(),
                        anchoredPosition = rt->anchoredPosition(), sizeDelta = rt->sizeDelta();
        if (((Bits<8>(&anchorMin) ^ Bits<8>(seen)) | (Bits<8>(&anchorMax) ^ Bits<8>(seen + 8)) |
             (Bits<8>(&pivot) ^ Bits<8>(seen + 16)) | (Bits<8>(&anchoredPosition) ^ Bits<8>(seen + 24)) |
             (Bits<8>(&sizeDelta) ^ Bits<8>(seen + 32))) != 0)
            return false;
    }
    const auto* position = reinterpret_cast<const char*>(&t.localPosition());
    const auto* rotation = reinterpret_cast<const char*>(&t.localRotation());
    const auto* scale = reinterpret_cast<const char*>(&t.localScale());
    return ((Bits<8>(position) ^ Bits<8>(seen + 40)) | (Bits<4>(position + 8) ^ Bits<4>(seen + 48)) |
            (Bits<8>(rotation) ^ Bits<8>(seen + 52)) | (Bits<8>(rotation + 8) ^ Bits<8>(seen + 60)) |
            (Bits<8>(scale) ^ Bits<8>(seen + 68)) | (Bits<4>(scale + 8) ^ Bits<4>(seen + 76))) == 0;
}

}  // namespace

UiSystem::NodeInputs UiSystem::InputsOf(const RectTransform* rt, const Transform& t) {
    NodeInputs in{};
    if (rt) {
        in.anchorMin = rt->anchorMin();
        in.anchorMax = rt->anchorMax();
        in.pivot = rt->pivot();
        in.anchoredPosition = rt->anchoredPosition();
        in.sizeDelta = rt->sizeDelta();
    }
    in.position = t.localPosition();
    in.rotation = t.localRotation();
    in.scale = t.localScale();
    return in;
}

void UiSystem::Visit(CanvasRecords& records, GameObject& go, std::uint32_t parent, const glm::mat4& parentMatrix,
                     const UiRect& parentRect, const glm::mat4& output, bool screenSpace, ObjectId worldCanvas) {
    if (!go.activeSelf() || go.destroyed()) {
        RecordNode(records, go, parent, nullptr, false);
        return;
    }
    RectTransform* rt = go.GetComponent<RectTransform>();
    const std::uint32_t index = RecordNode(records, go, parent, rt, true);
    UiRect rect = parentRect;
    glm::mat4 matrix;
    if (rt) {
        const RectTransform::Layout layout = rt->ComputeLayout(parentRect);
        rect = layout.rect;
        matrix = ChildMatrix(parentMatrix, go.transform(), layout.pivotInParent);
        rt->rect_ = rect;
        rt->canvasMatrix_ = matrix;
        rt->screenSpace_ = screenSpace;
        rt->laidOut_ = true;
    } else {
        // A plain object inside a canvas spans its parent's rectangle.
        matrix = ChildMatrix(parentMatrix, go.transform(), glm::vec2(0.0f));
    }
    const glm::mat4 toOutput = output * matrix;
    if (rt) rt->outputMatrix_ = toOutput;
    {
        Node& n = records.nodes[index];
        n.inputs = InputsOf(rt, go.transform());
        n.poseStamp = go.transform().LocalStamp();
        n.rect = rect;
        n.matrix = matrix;
        n.toOutput = toOutput;
    }
    for (const auto& c : go.components()) {
        auto* g = c->As<Graphic>();
        if (!g || c->destroyed() || !g->enabled()) continue;
        if (rebuildAll_) g->SetVerticesDirty();
        g->Rebuild(rect, *this);
        RecordGraphic(records, *g, index, toOutput, rect, worldCanvas);
    }
    for (Transform* child : go.transform().children())
        Visit(records, child->gameObject(), index, matrix, rect, output, screenSpace, worldCanvas);
    records.nodes[index].end = static_cast<std::uint32_t>(records.nodes.size());
}

bool UiSystem::UpdateLayout() {
    if (sorted_.size() != canvasCount_) return false;
    for (std::size_t i = 0; i < canvasCount_; ++i)
        if (sorted_[i] != canvasRecords_[i].canvas || !(sorted_[i]->id() == canvasRecords_[i].id)) return false;
    regather_ = false;
    settledAll_ = true;  // until a graphic's look leaves it unsettled
    bool reshaped = false;
    for (std::size_t i = 0; i < canvasCount_; ++i) {
        CanvasRecords& records = canvasRecords_[i];
        if (UpdateCanvas(records)) continue;
        // This canvas changed shape: it alone is laid out from scratch (what the walk above did on
        // the way is redone with the same results) and the draw data is gathered again.
        LayoutCanvas(records, *sorted_[i]);
        reshaped = true;
        regather_ = true;
    }
    if (reshaped) ++fullLayoutCount_;
    // A graphic's vertex count, texture or mode changed (the batches change shape), or a canvas was
    // laid out from scratch.
    if (regather_) Gather();
    return true;
}

namespace {

bool SameChildren(const std::vector<Transform*>& live, const Transform* const* seen, std::uint32_t count) {
    if (live.size() != count) return false;
    Transform* const* child = live.data();
    for (std::uint32_t i = 0; i < count; ++i)
        if (child[i] != seen[i]) return false;
    return true;
}

}  // namespace

// The object is the one recorded, active as it was; if active, with the same components (none added,
// removed or destroyed, the graphics enabled as they were) and the same children in the same order.
// The caller knows the object is alive (it is the canvas's, or among its parent's live children).
bool UiSystem::SameShapeByIds(const CanvasRecords& records, const GameObject& go, const Node& n) {
    if (IdWord(go.id()) != n.object) return false;
    const bool active = go.activeSelf() && !go.destroyed();
    if (active != n.active) return false;
    if (!active) return true;
    const auto& components = go.components();
    if (components.size() != n.componentCount) return false;
    const SeenComponent* seen = records.components.data() + n.firstComponent;
    const std::unique_ptr<Component>* live = components.data();
    for (std::uint32_t i = 0; i < n.componentCount; ++i) {
        const Component& c = *live[i];
        if (IdWord(c.id()) != seen[i].id || c.destroyed() != seen[i].destroyed) return false;
        if (seen[i].graphic && seen[i].graphic->enabled() != seen[i].enabled) return false;
    }
    return SameChildren(n.transform->children(), records.children.data() + n.firstChild, n.childCount);
}

// The same when nothing was destroyed since the last look: the object is the recorded one, and a
// component list of the recorded length holds the recorded components. Then only the RectTransforms'
// and graphics' flags can have changed; the other components' flags do not enter the layout.
inline bool UiSystem::SameShape(const CanvasRecords& records, const GameObject& go, const Node& n, bool byIds) {
    if (byIds) return SameShapeByIds(records, go, n);
    const bool active = go.activeSelf() && !go.destroyed();
    if (active != n.active) return false;
    if (!active) return true;
    if (go.components().size() != n.componentCount) return false;
    const WatchedComponent* watched = records.watched.data() + n.firstWatched;
    for (std::uint32_t i = 0; i < n.watchedCount; ++i) {
        const WatchedComponent& w = watched[i];
        if (w.component->destroyed() != w.destroyed) return false;
        if (w.graphic && w.graphic->enabled() != w.enabled) return false;
    }
    return SameChildren(n.transform->children(), records.children.data() + n.firstChild, n.childCount);
}

// One graphic of a node looked at again: rebuilt if its inputs changed, its hit item and draw data
// moved with the node. The common case (nothing changed, or only the node moved) stays inline.
inline void UiSystem::UpdateGraphic(CanvasRecords& records, std::uint32_t k, const Node& n, std::uint8_t change) {
    GraphicSlot& slot = records.graphics[k];
    Graphic& g = *slot.graphic;
    if (shapeKnown_ && texturesKnown_ && g.changeStamp_ <= lookedSince_) {
        // Not written since the last walk looked at it: its content and colour are as that look left
        // them (so ContentChanged would answer no, and the colour bits are the settled ones).
        if (g.dirty_ || !slot.settled || (change & kLaidOutAgain) != 0)
            RecheckGraphic(records, k, n, change, false);
        else if (change != 0)
            MoveGraphic(records, k, n);
        return;
    }
    // ContentChanged runs every time: implementations update what they compare against.
    const bool content = g.ContentChanged();
    const char* color = reinterpret_cast<const char*>(&g.color_);
    if (content || g.dirty_ || !slot.settled || (change & kLaidOutAgain) != 0 || Bits<8>(color) != slot.colorBits[0] ||
        Bits<8>(color + 8) != slot.colorBits[1])
        RecheckGraphic(records, k, n, change, content);
    else if (change != 0)
        MoveGraphic(records, k, n);  // the rect and colour compare equal as at the last look
}

void UiSystem::RecheckGraphic(CanvasRecords& records, std::uint32_t k, const Node& n, std::uint8_t change,
                              bool contentChanged) {
    GraphicSlot& slot = records.graphics[k];
    Graphic& g = *slot.graphic;
    const bool rebuild = contentChanged || g.dirty_ || !(n.rect == g.builtRect_) || !(g.color_ == g.builtColor_);
    if (rebuild) g.BuildMesh(n.rect, *this);
    slot.settled = !rebuild || (n.rect == g.builtRect_ && g.color_ == g.builtColor_);
    if (!slot.settled) settledAll_ = false;
    const char* color = reinterpret_cast<const char*>(&g.color_);
    slot.colorBits[0] = Bits<8>(color);
    slot.colorBits[1] = Bits<8>(color + 8);
    if (rebuild || change != 0) MoveGraphic(records, k, n);
}

void UiSystem::MoveGraphic(CanvasRecords& records, std::uint32_t k, const Node& n) {
    GraphicSlot& slot = records.graphics[k];
    const Graphic& g = *slot.graphic;
    HitItem& hit = records.hits[k];
    hit.output = n.toOutput;
    hit.rect = n.rect;
    if (!gatherDrawData || regather_) return;
    const std::vector<UiVertex>& mesh = g.mesh();
    const std::size_t count = mesh.empty() || !g.texture() ? 0 : mesh.size();
    if (count != slot.vertexCount || (count != 0 && (g.texture() != slot.texture || g.textureMode() != slot.mode))) {
        regather_ = true;
        return;
    }
    // Same count, texture and mode: the batches keep their shape; rewrite this graphic's part.
    UiVertex* out = vertices_.data() + slot.firstVertex;
    for (std::size_t i = 0; i < count; ++i) out[i] = ToOutput(mesh[i], n.toOutput);
}

void UiSystem::UpdateGraphics(CanvasRecords& records, const Node& n, std::uint8_t change) {
    for (std::uint32_t k = n.firstGraphic, last = n.firstGraphic + n.graphicCount; k < last; ++k)
        UpdateGraphic(records, k, n, change);
}

bool UiSystem::UpdateCanvas(CanvasRecords& records) {
    Canvas& canvas = *records.canvas;
    if (canvas.renderMode() != records.mode) return false;
    GameObject& go = canvas.gameObject();
    Node& root = records.nodes[0];
    // An unchanged shape leaves the root's object and components as recorded.
    if (!shapeKnown_ && (root.transform != &go.transform() || !SameShape(records, go, root, compareIds_)))
        return false;
    // A screen canvas's root follows the window, the scaler and the root's rectangle alone: with
    // none of them changed it keeps its rectangle and output.
    const bool rootKnown = shapeKnown_ && settingsKnown_ && canvas.renderMode() != RenderMode::WorldSpace &&
                           SameBits(records.screen, screenSize_) && (!root.rt || root.rt->changeStamp_ <= lookedSince_);
    const std::uint8_t rootChange = rootKnown ? 0 : LayoutRoot(records, true);
    const glm::mat4& output = root.toOutput;
    std::uint8_t* const change = records.change.data();
    change[0] = rootChange;
    if (root.graphicCount != 0) UpdateGraphics(records, root, rootChange);
    const bool screenSpace = canvas.renderMode() != RenderMode::WorldSpace;
    // Depth first in record order: every node's parent was looked at (and found alive, with this
    // node's transform among its children) before it.
    Node* const nodes = records.nodes.data();
    const bool byIds = compareIds_;
    const bool shapeKnown = shapeKnown_;
    const std::uint64_t lookedSince = lookedSince_;
    for (std::uint32_t i = 1, end = root.end; i < end; ++i) {
        Node& n = nodes[i];
        if (!shapeKnown && !SameShape(records, n.transform->gameObject(), n, byIds)) return false;
        if (!n.active) continue;  // a leaf: its end is i + 1
        const Node& parent = nodes[n.parent];
        std::uint8_t c = change[n.parent];
        // With the shape unchanged, an element whose rectangle was not written and whose Transform
        // kept its stamp has the inputs it had.
        if (!shapeKnown || (n.rt && n.rt->changeStamp_ > lookedSince) || n.transform->LocalStamp() != n.poseStamp) {
            n.poseStamp = n.transform->LocalStamp();
            if (!SameInputs(n.rt, *n.transform, n.inputs)) c |= kLaidOutAgain | kOutputMoved;
        }
        if (c & kLaidOutAgain) {
            // The same sums as Visit, in the same order.
            n.inputs = InputsOf(n.rt, *n.transform);
            if (RectTransform* rt = n.rt) {
                const RectTransform::Layout layout = rt->ComputeLayout(parent.rect);
                n.rect = layout.rect;
                n.matrix = ChildMatrix(parent.matrix, *n.transform, layout.pivotInParent);
                n.toOutput = output * n.matrix;
                rt->rect_ = n.rect;
                rt->canvasMatrix_ = n.matrix;
                rt->outputMatrix_ = n.toOutput;
                rt->screenSpace_ = screenSpace;
                rt->laidOut_ = true;
            } else {
                n.rect = parent.rect;
                n.matrix = ChildMatrix(parent.matrix, *n.transform, glm::vec2(0.0f));
                n.toOutput = output * n.matrix;
            }
        } else if (c & kOutputMoved) {
            // Only the canvas moved (a world-space canvas carried by its object): the rect and the
            // matrix to the canvas root are what they were; their product with the output is not.
            n.toOutput = output * n.matrix;
            if (n.rt) n.rt->outputMatrix_ = n.toOutput;
        }
        change[i] = c;
        // Most elements carry one graphic or none.
        if (n.graphicCount == 1)
            UpdateGraphic(records, n.firstGraphic, n, c);
        else if (n.graphicCount != 0)
            UpdateGraphics(records, n, c);
    }
    return true;
}

void UiSystem::Append(Graphic& graphic, const glm::mat4& toOutput, ObjectId worldCanvas) {
    const std::vector<UiVertex>& mesh = graphic.mesh();
    if (!gatherDrawData || mesh.empty() || !graphic.texture()) return;
    const std::uint32_t first = static_cast<std::uint32_t>(vertices_.size());
    if (batches_.empty() || batches_.back().texture != graphic.texture() ||
        batches_.back().mode != graphic.textureMode() || !(batches_.back().worldCanvas == worldCanvas)) {
        Batch b;
        b.firstVertex = first;
        b.texture = graphic.texture();
        b.mode = graphic.textureMode();
        b.worldCanvas = worldCanvas;
        batches_.push_back(b);
    }
    for (const UiVertex& v : mesh) vertices_.push_back(ToOutput(v, toOutput));
    batches_.back().vertexCount += static_cast<std::uint32_t>(mesh.size());
}

// ---------------------------------------------------------------------------------------------
// Hit-testing and pointer routing

bool UiSystem::HitsItem(const HitItem& item, glm::vec2 screen, const Graphic& g) const {
    glm::vec2 local;
    if (!item.worldCanvas) {
        const glm::mat4& m = item.output;
        // Inverts the 2 × 2 part by hand. With scale 2 and origin (100, 50), a = d = 2, b = c = 0
        // and det = 4; the point (110, 60) gives rel (10, 10) and local (5, 5).
        const float a = m[0][0], b = m[1][0], c = m[0][1], d = m[1][1];
        const float det = a * d - b * c;
        if (!std::isfinite(det) || std::abs(det) < 1e-12f) return false;  // scaled to nothing
        const glm::vec2 rel = screen - glm::vec2(m[3][0], m[3][1]);
        local = {(d * rel.x - b * rel.y) / det, (-c * rel.x + a * rel.y) / det};
    } else {
        auto* canvas = static_cast<Canvas*>(Object::Find(item.worldCanvas));
        glm::mat4 viewProjection;
        if (!canvas || !WorldViewProjection(*canvas, viewProjection)) return false;
        // The pointer's ray in the element's own space, met with its z = 0 plane.
        const glm::mat4 toClip = viewProjection * item.output;
        const float det = glm::determinant(toClip);
        if (!std::isfinite(det) || std::abs(det) < 1e-20f) return false;
        const glm::mat4 inverse = glm::inverse(toClip);
        // Maps window pixels to -1..1: in a 1920-wide window, x = 960 gives 0 and x = 1920 gives
        // 1.
        const glm::vec2 ndc = screen / screenSize_ * 2.0f - glm::vec2(1.0f);
        glm::vec4 nearPoint = inverse * glm::vec4(ndc, -1.0f, 1.0f);
        glm::vec4 farPoint = inverse * glm::vec4(ndc, 1.0f, 1.0f);
        // Both points are divided by w next, so a w near zero has to be rejected first.
        if (std::abs(nearPoint.w) < 1e-12f || std::abs(farPoint.w) < 1e-12f) return false;
        const glm::vec3 p0 = glm::vec3(nearPoint) / nearPoint.w, p1 = glm::vec3(farPoint) / farPoint.w;
        const float dz = p1.z - p0.z;
        // A ray parallel to the element's plane never meets it.
        if (std::abs(dz) < 1e-12f) return false;
        // With p0.z = 4 and p1.z = -12, dz is -16 and t is 0.25, a quarter of the way along. A t
        // outside 0..1 puts the crossing outside the camera's depth range, where the element is
        // not visible either.
        const float t = -p0.z / dz;
        if (t < 0.0f || t > 1.0f) return false;
        local = glm::vec2(p0 + (p1 - p0) * t);
    }
    return g.HitTest(local, item.rect);
}

Graphic* UiSystem::RaycastTopmost(glm::vec2 screen) const {
    // Later canvases, and later items in a canvas, draw on top.
    for (std::size_t c = canvasCount_; c-- > 0;) {
        const std::vector<HitItem>& hits = canvasRecords_[c].hits;
        for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
            auto* g = static_cast<Graphic*>(Object::Find(it->graphic));
            if (!g || g->destroyed() || !g->raycastTarget || !g->isActiveAndEnabled()) continue;
            if (HitsItem(*it, screen, *g)) return g;
        }
    }
    return nullptr;
}

// Reports where the press began: it stays true while the finger slides off the UI and turns false
// on release. An unknown finger gives false.
bool UiSystem::IsPointerOverUi(int fingerId) const {
    for (const Finger& f : fingers_)
        if (f.fingerId == fingerId) return f.down && f.overUi;
    return false;
}

UiSystem::Finger& UiSystem::FingerState(int fingerId) {
    // All slots are searched for the id before any is reused; otherwise a finger stored further
    // along could get a second slot.
    for (Finger& f : fingers_)
        if (f.fingerId == fingerId) return f;
    // Reuse the slot of a finger that is up.
    for (Finger& f : fingers_)
        if (!f.down) {
            f = Finger{};
            f.fingerId = fingerId;
            return f;
        }
    fingers_.push_back(Finger{});
    fingers_.back().fingerId = fingerId;
    return fingers_.back();
}

template <class I>
GameObject* UiSystem::FindHandler(GameObject* start) const {
    // The search includes the starting object, so a press on a label inside a button finds the
    // button when the label has no handler of its own.
    for (GameObject* go = start; go;) {
        for (const auto& c : go->components())
            if (!c->destroyed() && c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) return go;
        Transform* parent = go->transform().parent();
        go = parent ? &parent->gameObject() : nullptr;
    }
    return nullptr;
}

// A null target does nothing. At most 16 matching components of the object are called per event,
// in component order.
template <class I, class Fn>
void UiSystem::Execute(GameObject* target, Fn&& fn) {
    if (!target) return;
    // Handlers may add or remove components (or route further events): collect first, on the stack,
    // then look each one up again.
    ObjectId ids[16];
    std::size_t n = 0;
    for (const auto& c : target->components())
        if (n < std::size(ids) && !c->destroyed() && c->isActiveAndEnabled() && dynamic_cast<I*>(c.get()))
            ids[n++] = c->id();
    for (std::size_t i = 0; i < n; ++i) {
        auto* c = static_cast<Component*>(Object::Find(ids[i]));
        if (!c || c->destroyed() || !c->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<I*>(c)) fn(*h);
    }
}

void UiSystem::HandlePointer(const PointerEvent& e) {
    // Only registering or removing a canvas sets the stale flag; an element moved since the last
    // layout is still tested at its old place.
    if (layoutStale_ || layoutCount_ == 0) Layout();
    Finger& f = FingerState(e.fingerId);
    PointerEventData data;
    data.fingerId = e.fingerId;
    data.position = e.position;
    // A finger that is up gets no delta, as its lastPosition belongs to an earlier press.
    data.delta = f.down ? e.position - f.lastPosition : glm::vec2(0.0f);
    Graphic* hitGraphic = RaycastTopmost(e.position);
    GameObject* hit = hitGraphic ? &hitGraphic->gameObject() : nullptr;
    data.hit = hit;

    switch (e.phase) {
        case PointerEvent::Phase::Down: {
            f.down = true;
            f.overUi = hit != nullptr;
            f.pressPosition = f.lastPosition = e.position;
            data.pressPosition = e.position;
            GameObject* down = FindHandler<IPointerDownHandler>(hit);
            GameObject* click = FindHandler<IPointerClickHandler>(hit);
            // The press target later receives OnPointerUp. Falling back to the click handler means
            // an object that handles only clicks is still reported as pointerPress.
            GameObject* press = down ? down : click ? click : FindHandler<IPointerUpHandler>(hit);
            f.press = press;
            f.click = click;
            // Searched separately from the press target, so a button inside a draggable list can
            // be pressed while the list receives the drags.
            f.drag = FindHandler<IDragHandler>(hit);
            // Pressing anywhere but the focused field ends its editing.
            if (InputField* field = selected_.get(); field && click != &field->gameObject())
                SetSelectedInputField(nullptr);
            data.pointerPress = press;
            // The finger's state is complete before handlers run, so one that asks IsPointerOverUi
            // already sees this press.
            Execute<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
            break;
        }
        case PointerEvent::Phase::Move: {
            if (!f.down) break;
            data.pressPosition = f.pressPosition;
            data.pointerPress = f.press.get();
            f.lastPosition = e.position;
            // The target was fixed on press, so drags keep reaching it after the pointer leaves
            // it.
            Execute<IDragHandler>(f.drag.get(), [&](IDragHandler& h) { h.OnDrag(data); });
            break;
        }
        case PointerEvent::Phase::Up:
        case PointerEvent::Phase::Cancel: {
            // A release without a matching press is dropped, as is a second release.
            if (!f.down) break;
            f.down = false;
            f.lastPosition = e.position;
            data.pressPosition = f.pressPosition;
            GameObject* press = f.press.get();
            data.pointerPress = press;
            // Goes to the pressed object wherever the finger was lifted, and before any click. A
            // cancelled press gets this call too, but no click.
            Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
            // A click needs the release over the element that was pressed.
            GameObject* click = f.click.get();
            // Compares handler objects, not graphics: pressing a button's label and releasing over
            // its icon still counts as a click.
            if (e.phase == PointerEvent::Phase::Up && click && FindHandler<IPointerClickHandler>(hit) == click)
                Execute<IPointerClickHandler>(click, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
            f.press.reset();
            f.click.reset();
            f.drag.reset();
            break;
        }
    }
}

void UiSystem::Input(const PlatformEvents& events) {
    for (const PointerEvent& e : events.pointers) HandlePointer(e);
    ProcessTyping(events);
}

void UiSystem::ProcessTyping(const PlatformEvents& events) {
    InputField* field = selected_.get();
    if (!field) return;
    // A field disabled while focused loses the focus, and this batch's text and keys are
    // discarded.
    if (!field->isActiveAndEnabled()) {
        SetSelectedInputField(nullptr);
        return;
    }
    // All text goes in before the keys are looked at: text "ab" with a Backspace in the same batch
    // leaves "a" added.
    if (!events.text.empty()) field->AppendText(events.text);
    for (const KeyEvent& k : events.keys) {
        // Submit or Cancel may move the focus; the remaining keys are then dropped instead of
        // reaching the old field.
        if (!k.down || selected_.get() != field) continue;
        // Repeats from a held Backspace keep deleting, while Escape acts on its first press only.
        if (k.key == Key::Backspace)
            field->Backspace();
        else if (k.key == Key::Return)
            field->Submit();
        else if (k.key == Key::Escape && !k.repeat)
            field->Cancel();
    }
}

}  // namespace engine
