/*
 * Maps names to object-tree builders and runs one on request. Both Instantiate forms go through
 * Build, which encloses building, parenting and placing between BeginBuild and EndBuild; a null
 * pose pointer keeps the builder's own value.
 */
#include "engine/core/Templates.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

void Templates::Register(std::string name, TemplateBuilder builder) { builders_[std::move(name)] = std::move(builder); }

bool Templates::Has(std::string_view name) const { return builders_.find(std::string(name)) != builders_.end(); }

GameObject* Templates::Build(std::string_view name, Transform* parent, const glm::vec3* position,
                             const glm::quat* rotation) {
    auto it = builders_.find(std::string(name));
    if (it == builders_.end()) {
        Log::Error("Template not found: " + std::string(name));
        return nullptr;
    }
    Scene& scene = parent ? *parent->gameObject().scene() : engine_.activeScene();
    scene.BeginBuild();
    GameObject& root = it->second(scene);
    // Parent first: the setters below take world values and convert them through the parent. With
    // the parent at x = 5, a requested x of 7 becomes a local 2 if the parent is neither turned
    // nor scaled.
    if (parent) root.transform().SetParent(parent, false);
    if (position) root.transform().SetPosition(*position);
    if (rotation) root.transform().SetRotation(*rotation);
    scene.EndBuild();
    return &root;
}

GameObject* Templates::Instantiate(std::string_view name, const glm::vec3& position, const glm::quat& rotation,
                                   Transform* parent) {
    return Build(name, parent, &position, &rotation);
}

GameObject* Templates::Instantiate(std::string_view name, Transform* parent) {
    return Build(name, parent, nullptr, nullptr);
}

}  // namespace engine
