// Templates (prefabs): registered builders that make an object tree. Instantiate builds it with
// notifications held back, places it, then wakes it, so Awake sees the designer values.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class Engine;
class Scene;
class GameObject;
class Transform;

// Builds the template's root (and its children) in `scene` and returns the root.
using TemplateBuilder = std::function<GameObject&(Scene& scene)>;

class Templates {
public:
    explicit Templates(Engine& engine) : engine_(engine) {}

    void Register(std::string name, TemplateBuilder builder);
    bool Has(std::string_view name) const;

    // Builds the template into the parent's scene (or the active scene). Null, with an error logged,
    // for an unknown name.
    GameObject* Instantiate(std::string_view name, const glm::vec3& position = glm::vec3(0.0f),
                            const glm::quat& rotation = glm::quat(1, 0, 0, 0), Transform* parent = nullptr);
    GameObject* Instantiate(std::string_view name, Transform* parent);

private:
    // Builds with notifications held back; a null pose keeps what the builder set (under `parent`).
    GameObject* Build(std::string_view name, Transform* parent, const glm::vec3* position, const glm::quat* rotation);

    Engine& engine_;
    std::unordered_map<std::string, TemplateBuilder> builders_;
};

}  // namespace engine
