// Pointer notifications for UI elements: components implementing these interfaces on the element
// hit by a finger (or on its nearest ancestor that has one) receive down, up, click and drag.
#pragma once

#include <glm/glm.hpp>

namespace engine {

class GameObject;

struct PointerEventData {
    int fingerId = 0;               // the mouse is finger 0
    glm::vec2 position{0.0f};       // window pixels, origin bottom left
    glm::vec2 pressPosition{0.0f};  // where the finger went down
    glm::vec2 delta{0.0f};          // movement since the last event of this finger
    GameObject* pointerPress = nullptr;  // the object that received the press (during up and click)
    GameObject* hit = nullptr;           // the topmost raycast target under the pointer (may be null)
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& data) = 0;
};

// Sent to the object that received the press, wherever the finger is released.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& data) = 0;
};

// Sent when a finger is released over the same element that it pressed.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& data) = 0;
};

// Sent to the pressed object while the finger moves.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& data) = 0;
};

}  // namespace engine
