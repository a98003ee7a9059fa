// UiSystem: the engine service behind the canvas UI. Each frame it lays out every canvas, rebuilds the
// meshes of elements whose inputs changed, gathers them into reused draw buffers (drawn by one overlay
// pass when a renderer exists), routes pointer events to the topmost raycast target, and feeds typed
// text to the focused InputField. Works headless: layout, hit-testing and routing need no GL.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Sprites.h"
#include "engine/ui/UiTypes.h"

namespace engine {

class Graphic;
class RectTransform;
class Transform;
class InputField;
class GameObject;
class UiOverlayPass;

class UiSystem : public EngineSystem {
public:
    // Add with engine.AddSystem<UiSystem>(engine). Canvases that already exist are picked up.
    explicit UiSystem(Engine& engine);
    ~UiSystem() override;

    FontLibrary& fonts() { return fonts_; }
    SpriteLibrary& sprites() { return sprites_; }
    Engine& engine() const { return *engine_; }

    // Frame hooks: pointer routing and typing (Input), layout and geometry (Render).
    void Input(const PlatformEvents& events) override;
    void Render() override;

    // Lays out every canvas and rebuilds changed meshes now (the frame does this once before drawing;
    // call it after building UI when you need rects at once).
    //
    // Every write the layout reads is counted: the UI's setters (UiChanges), the hierarchy's changes
    // of shape (GameObject::structureChanges, Object::destructions) and the poses of the elements'
    // Transforms (watched on the Ui channel). A layout that finds all of them, the window size and the world canvases' places as
    // the last one left them keeps the last result without looking at any element. Otherwise it
    // walks every element but compares instead of recomputing: each element's inputs against those
    // its last result came from. Only elements whose inputs or whose parent's results changed are
    // laid out again, and only their draw data is rewritten. A change of shape (an object or
    // component added, removed, activated, enabled, reordered) lays that canvas out from scratch; a
    // canvas added, removed or reordered, all of them. Either way the results are those of a layout
    // from scratch.
    void Layout();
    std::uint64_t layoutCount() const { return layoutCount_; }
    // Layouts that found nothing changed and kept the last result without a walk.
    std::uint64_t quietLayoutCount() const { return quietLayoutCount_; }
    // Layouts that laid out at least one canvas from scratch (the first, and each one after a change of
    // shape).
    std::uint64_t fullLayoutCount() const { return fullLayoutCount_; }
    // Off: every layout starts from scratch (tools and tests compare the two).
    bool incrementalLayout = true;
    // Whether layouts gather the draw data below. A headless run that never draws (the simulator)
    // switches it off: rects and hit-testing stay exact; the vertex copies and the texts' glyph layout
    // are skipped (a text lays its glyphs out again at the first layout that gathers).
    bool gatherDrawData = true;
    // Window size used by the last layout (never below 1 × 1).
    glm::vec2 screenSize() const { return screenSize_; }

    // Pointer routing (the Input hook calls this for each event; tests may call it directly).
    void HandlePointer(const PointerEvent& event);
    // The topmost active raycast target under a window point, from the last layout, or null.
    Graphic* RaycastTopmost(glm::vec2 screen) const;
    // Whether a finger that is down went down over a raycast target.
    bool IsPointerOverUi(int fingerId) const;
    bool IsPointerOverUi(glm::vec2 screen) const { return RaycastTopmost(screen) != nullptr; }

    // World-space canvases are hit-tested and drawn through a camera's view-projection; this supplies
    // it (the renderer installs one for the main camera). Without one they are drawn but not hit.
    using ViewProjectionProvider = std::function<bool(const Canvas& canvas, glm::mat4& viewProjection)>;
    void SetViewProjectionProvider(ViewProjectionProvider provider) { viewProjection_ = std::move(provider); }
    bool WorldViewProjection(const Canvas& canvas, glm::mat4& out) const;

    // The focused input field (typing goes there); null when none.
    InputField* selectedInputField() const;
    void SetSelectedInputField(InputField* field);

    // Draw data of the last layout: vertices in window pixels (screen-space canvases) or world units
    // (world-space ones), split into batches of one texture and mode, in drawing order.
    struct Batch {
        std::uint32_t firstVertex = 0;
        std::uint32_t vertexCount = 0;  // a triangle list
        const UiTexture* texture = nullptr;
        UiTextureMode mode = UiTextureMode::Rgba;
        ObjectId worldCanvas;  // set for world-space canvases (drawn with their camera)
    };
    const std::vector<UiVertex>& vertices() const { return vertices_; }
    const std::vector<Batch>& batches() const { return batches_; }

    // "Canvas/Panel/Button": the object's path from its root, for messages.
    static std::string PathOf(const GameObject& go);

    // An element's layout inputs as a layout used them (compared bit for bit by the next one, as
    // machine words: two sets of five 8-byte words without padding).
    struct NodeInputs {
        glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;  // zero without a RectTransform
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
    };

    // Canvases register themselves when enabled.
    void RegisterCanvas(Canvas& canvas);
    void UnregisterCanvas(Canvas& canvas);

private:
    struct HitItem {
        ObjectId graphic;
        glm::mat4 output{1.0f};  // rectangle space → pixels (screen) or world (world space)
        UiRect rect;
        ObjectId worldCanvas;  // set for world-space canvases
    };
    struct Finger {
        int fingerId = 0;
        bool down = false;
        glm::vec2 pressPosition{0.0f}, lastPosition{0.0f};
        Ref<GameObject> press, click, drag;
        bool overUi = false;
    };

    // What a layout used and produced, per element of a canvas in visiting order (depth first, parents
    // before children), so the next layout can tell what changed by comparing. The next layout walks
    // these records in order, with no recursion: a node's parent always comes before it.
    struct Node {
        Transform* transform = nullptr;
        RectTransform* rt = nullptr;
        std::uint64_t object = 0;  // the object's ObjectId as one word
        std::uint32_t parent = 0;  // the parent's node (the root: itself)
        std::uint32_t end = 0;     // one past the last node of this subtree
        std::uint32_t firstComponent = 0, componentCount = 0;  // in components
        std::uint32_t firstWatched = 0, watchedCount = 0;      // in watched
        std::uint32_t firstChild = 0, childCount = 0;          // in children
        std::uint32_t firstGraphic = 0, graphicCount = 0;      // in graphics (and hits)
        bool active = false;  // inactive (or destroyed) nodes are leaves: nothing below was visited
        NodeInputs inputs{};
        std::uint64_t poseStamp = 0;  // the Transform's LocalStamp when inputs was last compared
        UiRect rect;
        glm::mat4 matrix{1.0f};    // to the canvas root's space
        glm::mat4 toOutput{1.0f};  // to pixels or world
    };
    struct SeenComponent {
        std::uint64_t id = 0;        // its ObjectId as one word
        Graphic* graphic = nullptr;  // the component as a Graphic, if it is one
        bool destroyed = false;
        bool enabled = false;
    };
    // A component whose state decides the layout: a RectTransform or a CanvasScaler (GetComponent
    // finds the first one not destroyed) or a Graphic (drawn while not destroyed and enabled).
    struct WatchedComponent {
        const Component* component = nullptr;
        const Graphic* graphic = nullptr;  // the same component, if it is a Graphic
        bool destroyed = false;
        bool enabled = false;
    };
    struct GraphicSlot {
        Graphic* graphic = nullptr;
        std::uint32_t node = 0;
        ObjectId worldCanvas;
        // Its vertices in vertices_, and what decided the batches.
        std::uint32_t firstVertex = 0, vertexCount = 0;
        const UiTexture* texture = nullptr;
        UiTextureMode mode = UiTextureMode::Rgba;
        // The graphic's last look found its rect and colour equal to those it was built from (the
        // colour's bits then are kept): while the rect and those bits stay, so does the answer (only
        // a rebuild writes what they are compared with). A NaN compares unequal, so it never settles.
        bool settled = false;
        std::uint64_t colorBits[2] = {0, 0};
    };
    // One laid-out canvas: its records, reused from layout to layout (they grow only when the UI
    // grows). A change of shape inside one canvas lays out that canvas from scratch, not the others.
    struct CanvasRecords {
        Canvas* canvas = nullptr;
        ObjectId id;
        RenderMode mode = RenderMode::ScreenSpaceOverlay;
        // The root object's scaler (its components are part of the compared shape, so it stays the
        // one GetComponent finds), and what the root's output was computed from: the scale and window
        // size (screen space) or the change stamp of the root's Transform chain (world space).
        const CanvasScaler* scaler = nullptr;
        float scale = 0.0f;
        glm::vec2 screen{0.0f};
        std::uint64_t worldStamp = 0;
        std::vector<Node> nodes;  // nodes[0] is the canvas's own object
        std::vector<SeenComponent> components;
        std::vector<WatchedComponent> watched;
        std::vector<const Transform*> children;
        std::vector<GraphicSlot> graphics;
        std::vector<HitItem> hits;  // one per graphic, in drawing order
        std::vector<std::uint8_t> change;  // per node, during an incremental layout
    };
    // What changed in a node since the last layout, handed down to its children.
    enum : std::uint8_t { kOutputMoved = 1, kLaidOutAgain = 2 };

    // Nothing the layout reads changed since the last walk began, and that walk settled every graphic:
    // its results stand as they are.
    bool NothingChanged(glm::vec2 screen);
    void FullLayout();
    // canvas.isRootCanvas(), remembered while its ancestors stay as they were (see Canvas::RootMemo).
    static bool IsRootCanvas(Canvas& canvas);
    void LayoutCanvas(CanvasRecords& records, Canvas& canvas);
    // The root rectangle and output matrix of a canvas, into its root node. `again` (the records hold
    // the last layout's): an unchanged scale and window, or an unchanged Transform chain, keeps the
    // recorded output; returns what changed (kLaidOutAgain, kOutputMoved).
    std::uint8_t LayoutRoot(CanvasRecords& records, bool again);
    void Visit(CanvasRecords& records, GameObject& go, std::uint32_t parent, const glm::mat4& parentMatrix,
               const UiRect& parentRect, const glm::mat4& output, bool screenSpace, ObjectId worldCanvas);
    std::uint32_t RecordNode(CanvasRecords& records, GameObject& go, std::uint32_t parent, RectTransform* rt,
                             bool active);
    void RecordGraphic(CanvasRecords& records, Graphic& g, std::uint32_t node, const glm::mat4& toOutput,
                       const UiRect& rect, ObjectId worldCanvas);
    // The incremental layout; false when the canvases changed (the caller then lays out from scratch).
    bool UpdateLayout();
    // False when the canvas's shape changed (it is then laid out from scratch).
    bool UpdateCanvas(CanvasRecords& records);
    // `byIds`: objects were destroyed since the records were last checked, so an unchanged count or
    // address says nothing; the ids of the object and of every component are compared.
    static bool SameShape(const CanvasRecords& records, const GameObject& go, const Node& n, bool byIds);
    static bool SameShapeByIds(const CanvasRecords& records, const GameObject& go, const Node& n);
    static NodeInputs InputsOf(const RectTransform* rt, const Transform& t);
    void UpdateGraphics(CanvasRecords& records, const Node& node, std::uint8_t change);
    void UpdateGraphic(CanvasRecords& records, std::uint32_t k, const Node& node, std::uint8_t change);
    // The graphic's compares with what it was built from, and its rebuild if one differs.
    void RecheckGraphic(CanvasRecords& records, std::uint32_t k, const Node& node, std::uint8_t change,
                        bool contentChanged);
    // A graphic whose node moved or whose mesh was rebuilt: its hit item and its part of the draw data.
    void MoveGraphic(CanvasRecords& records, std::uint32_t k, const Node& node);
    // Rewrites the draw data from the graphics' meshes, in drawing order.
    void Gather();
    // One change pass per layout for the world canvases' Transform stamps.
    std::uint64_t ChangePass();
    void Append(Graphic& graphic, const glm::mat4& toOutput, ObjectId worldCanvas);
    bool HitsItem(const HitItem& item, glm::vec2 screen, const Graphic& g) const;
    Finger& FingerState(int fingerId);
    void ProcessTyping(const PlatformEvents& events);
    void EnsureOverlayPass();

    // Handler search: the first object from `start` up the hierarchy with an active, enabled
    // component implementing I.
    template <class I>
    GameObject* FindHandler(GameObject* start) const;
    template <class I, class Fn>
    void Execute(GameObject* target, Fn&& fn);

    Engine* engine_;
    FontLibrary fonts_;
    SpriteLibrary sprites_;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Canvas*> sorted_;
    std::uint64_t canvasOrder_ = 0;
    bool layoutStale_ = true;
    bool gatheredLast_ = true;   // the last layout gathered draw data
    bool rebuildAll_ = false;    // this layout rebuilds every graphic (gathering is back)
    std::uint64_t layoutCount_ = 0;
    std::uint64_t fullLayoutCount_ = 0;
    std::uint64_t quietLayoutCount_ = 0;
    // The change counters when the last walk began (see NothingChanged).
    struct Seen {
        std::uint64_t ui = 0, structure = 0, destructions = 0, textures = 0, poses = 0, settings = 0;
    };
    Seen seen_;
    bool settledAll_ = false;  // the last walk left every graphic settled
    // For the walk under way: the hierarchy kept the shape the last walk saw (so no element's shape
    // is compared), and UiChanges::count() when that walk began (elements stamped after it are looked
    // at again; the others kept their inputs). Sprite pixels unchanged since then too: an image
    // stamped before need not compare its texture's version.
    bool shapeKnown_ = false;
    bool texturesKnown_ = false;
    bool settingsKnown_ = false;  // no canvas or scaler setting written either
    std::uint64_t lookedSince_ = 0;
    std::int64_t laidOutFrame_ = -1;
    bool recordsValid_ = false;
    bool recordedGather_ = true;
    bool regather_ = false;  // the batches' shape changed (or a canvas was laid out from scratch)
    std::vector<CanvasRecords> canvasRecords_;  // the first canvasCount_ are the laid-out canvases
    std::size_t canvasCount_ = 0;
    std::uint64_t changePass_ = 0, changePassLayout_ = 0;
    // Object::destructions() when the last layout began, and whether it moved since (see SameShape).
    std::uint64_t destructionsSeen_ = 0;
    bool compareIds_ = true;
    glm::vec2 screenSize_{1.0f};

    std::vector<UiVertex> vertices_;
    std::vector<Batch> batches_;
    std::vector<Finger> fingers_;
    Ref<InputField> selected_;
    ViewProjectionProvider viewProjection_;
    std::unique_ptr<UiOverlayPass> overlay_;

    friend class UiOverlayPass;
};

}  // namespace engine
