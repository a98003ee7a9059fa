// Input state built from the platform's pointer and key events once per frame: fingers with stable ids,
// the primary pointer (mouse button 0 or the first touch), keys, and per-finger notifications.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/platform/Platform.h"

namespace engine {

// One touching finger (or the held mouse button, finger 0). Positions are pixels, origin bottom left.
// The InputSystem owns these; a reference stays valid for the frame it was handed out in.
struct Finger {
    int id = -1;                          // the platform's id: stable while down, reused after release
    std::uint32_t serial = 0;             // unique per touch for the whole process; 0 = none
    glm::vec2 screenPosition{0.0f};       // now
    glm::vec2 startScreenPosition{0.0f};  // where it touched down
    glm::vec2 lastScreenPosition{0.0f};   // at the start of this frame (or the touch, if it began this frame)
    double downTime = 0.0;                // unscaled seconds when it touched down
    bool isDown = false;                  // false from the event that lifted it
    bool cancelled = false;               // lifted by the system (focus lost), not by the player

    glm::vec2 delta() const { return screenPosition - lastScreenPosition; }
};

class FingerListener;

class InputSystem final : public EngineSystem {
public:
    // Mouse plus touches the platform may report at once; further fingers are ignored.
    static constexpr int kMaxFingers = 20;
    // Key codes as in Platform.h (ASCII and Key constants) below this bound are tracked.
    static constexpr int kKeyCount = 512;

    explicit InputSystem(Engine& engine);
    // Finds the engine's input system or adds one. Call while setting the engine up, not from a hook.
    static InputSystem& Install(Engine& engine);

    void Input(const PlatformEvents& events) override;

    // Fingers held now, in the order they touched down.
    int touchCount() const { return static_cast<int>(order_.size()); }
    const Finger& GetTouch(int index) const;
    // A finger held now or lifted during this frame, by platform id; null if none.
    const Finger* FindFinger(int id) const;
    // By serial: still held, or lifted during this frame.
    const Finger* FindFingerBySerial(std::uint32_t serial) const;

    // The primary pointer: the first finger to touch while none was down, until it lifts. Only
    // button 0 exists; other buttons read false.
    bool GetMouseButton(int button) const { return button == 0 && primarySerial_ != 0; }
    bool GetMouseButtonDown(int button) const { return button == 0 && primaryDown_; }
    bool GetMouseButtonUp(int button) const { return button == 0 && primaryUp_; }
    // Last position of the primary pointer (kept after it lifts).
    glm::vec2 mousePosition() const { return mousePosition_; }
    const Finger* primaryFinger() const {
        return primarySerial_ ? FindFingerBySerial(primarySerial_) : nullptr;
    }

    bool GetKey(int key) const { return InRange(key) && held_[key]; }
    bool GetKeyDown(int key) const { return InRange(key) && pressed_[key]; }
    bool GetKeyUp(int key) const { return InRange(key) && released_[key]; }
    bool anyKey() const { return held_.any(); }
    bool anyKeyDown() const { return pressed_.any(); }
    // Text typed this frame (UTF-8).
    const std::string& inputString() const { return text_; }

    // Per-finger notifications as events, raised only while switched on (a count: each Enable needs a
    // Disable). Components can instead derive from FingerListener, which switches itself.
    void EnableFingerEvents() { ++fingerEventUsers_; }
    void DisableFingerEvents() {
        if (fingerEventUsers_ > 0) --fingerEventUsers_;
    }
    bool fingerEventsEnabled() const { return fingerEventUsers_ > 0; }
    Event<const Finger&> onFingerDown;
    Event<const Finger&> onFingerMove;
    Event<const Finger&> onFingerUp;

    std::size_t listenerCount() const;

private:
    friend class FingerListener;
    enum class Notify { Down, Move, Up };

    static bool InRange(int key) { return key >= 0 && key < kKeyCount; }
    int SlotOf(int id) const;
    void Press(const PointerEvent& e);
    void Lift(int slot, glm::vec2 position, bool cancelled);
    void Dispatch(Notify kind, const Finger& finger);
    void AddListener(FingerListener& listener);
    void RemoveListener(FingerListener& listener);

    Engine* engine_;
    std::array<Finger, kMaxFingers> slots_{};
    std::array<bool, kMaxFingers> liftedThisFrame_{};
    std::vector<int> order_;  // slots held now, oldest first
    std::uint32_t lastSerial_ = 0;
    std::uint32_t primarySerial_ = 0;
    bool primaryDown_ = false;
    bool primaryUp_ = false;
    glm::vec2 mousePosition_{0.0f};
    std::bitset<kKeyCount> held_, pressed_, released_;
    std::string text_;
    int fingerEventUsers_ = 0;
    std::vector<ObjectId> listeners_;  // null ids are removed after a dispatch
    int dispatching_ = 0;
    bool listenersDirty_ = false;
};

// A component that receives every finger's down, move and up while it listens. Listening is an explicit
// switch (typically on in OnEnable and off in OnDisable); a destroyed listener is dropped quietly.
class FingerListener : public Component {
public:
    // Needs an InputSystem on the engine (InputSystem::Install); without one it warns and stays off.
    void SetListening(bool listening);
    bool listening() const { return listening_; }

    virtual void OnFingerDown(const Finger& /*finger*/) {}
    virtual void OnFingerMove(const Finger& /*finger*/) {}
    virtual void OnFingerUp(const Finger& /*finger*/) {}

private:
    bool listening_ = false;
};

}  // namespace engine
