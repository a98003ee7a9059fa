// UiSystem: the engine service behind the canvas UI. Each frame it lays out every canvas, rebuilds the
// meshes of elements whose inputs changed, gathers them into reused draw buffers (drawn by one overlay
// pass when a renderer exists), routes pointer events to the topmost raycast target, and feeds typed
// text to the focused InputField. Works headless: layout, hit-testing and routing need no GL.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Font.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Sprites.h"
#include "engine/ui/UiTypes.h"

namespace engine {

class Canvas;
class Graphic;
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
    void Layout();
    std::uint64_t layoutCount() const { return layoutCount_; }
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

    void LayoutCanvas(Canvas& canvas);
    void Visit(GameObject& go, const glm::mat4& parentMatrix, const UiRect& parentRect, const glm::mat4& output,
               bool screenSpace, ObjectId worldCanvas);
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
    std::int64_t laidOutFrame_ = -1;
    glm::vec2 screenSize_{1.0f};

    std::vector<UiVertex> vertices_;
    std::vector<Batch> batches_;
    std::vector<HitItem> hitItems_;
    std::vector<Finger> fingers_;
    Ref<InputField> selected_;
    ViewProjectionProvider viewProjection_;
    std::unique_ptr<UiOverlayPass> overlay_;

    friend class UiOverlayPass;
};

}  // namespace engine
