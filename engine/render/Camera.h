// Camera: a perspective (or orthographic) view with clear flags, depth order, culling mask and a
// viewport rectangle; converts between world points and screen pixels (origin bottom left).
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

enum class CameraClearFlags {
    SolidColor,  // colour and depth
    Skybox,      // a vertical gradient from backgroundColor (top) to horizonColor (bottom), and depth
    Depth,       // depth only: draws over the cameras before it
    Nothing,
};

// A half line in world space; direction has unit length.
struct CameraRay {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees (clamped to 1..179 when used)
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view height in world units
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    glm::vec4 backgroundColor{0.53f, 0.78f, 0.95f, 1.0f};
    glm::vec4 horizonColor{0.86f, 0.93f, 0.98f, 1.0f};
    float depth = 0.0f;                      // lower draws first
    std::uint32_t cullingMask = 0xFFFFFFFFu;  // bit n: draw objects on layer n
    glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};  // viewport in 0..1 of the screen: x, y, width, height

    // Screen pixels (the platform's screen size; at least 1×1) and this camera's part of it.
    glm::ivec2 screenSize() const;
    glm::vec4 pixelRect() const;
    // Width / height of the viewport; never zero or infinite (a zero size gives 1).
    float aspect() const;

    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix(float aspectRatio) const;
    glm::mat4 ProjectionMatrix() const { return ProjectionMatrix(aspect()); }

    // x, y in screen pixels (origin bottom left), z = distance in front of the camera (negative
    // behind it; x and y are then mirrored and should not be used).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // The point at screen pixel (x, y) and distance z in front of the camera.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    // From the near plane through the screen pixel.
    CameraRay ScreenPointToRay(const glm::vec2& screen) const;

    ~Camera() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // The matrices the conversions use, kept while their inputs stay the same bits (the transform's
    // world position and rotation, the lens fields, the viewport in pixels): a conversion called many
    // times a frame (labels, keeping robots on screen) builds and inverts them once. Recomputed with
    // the same functions, so the answers are those of a fresh computation.
    struct Kept {
        glm::vec3 position{0.0f};
        glm::vec4 rotation{0.0f};
        glm::vec4 pixelRect{0.0f};
        float lens[5] = {0, 0, 0, 0, 0};  // fieldOfView, near, far, orthographicSize, orthographic
        glm::mat4 view{1.0f}, projection{1.0f}, inverseViewProjection{1.0f};
        bool valid = false;
    };
    const Kept& Matrices() const;

    int slot_ = -1;
    mutable Kept kept_;
};

}  // namespace engine
