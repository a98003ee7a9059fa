#include "game/content/Systems.h"

#include "engine/input/InputSystem.h"
#include "engine/motion/TweenSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/sound/Sfx.h"

namespace game::content {

void InstallSystems(engine::Engine& engine) {
    // Input first (fingers are known before the UI routes them); the UI before any renderer, so its
    // layout is fresh when the renderer draws the overlay in the same frame.
    if (!engine.FindSystem<engine::InputSystem>()) engine::InputSystem::Install(engine);
    if (!engine.FindSystem<engine::TweenSystem>()) engine::TweenSystem::Install(engine);
    if (!engine.FindSystem<engine::UiSystem>()) engine.AddSystem<engine::UiSystem>(engine);
    if (!engine.FindSystem<engine::CameraRigSystem>()) engine.AddSystem<engine::CameraRigSystem>(engine);
    // Sound: the null back end until a program with a device installs one (magbots).
    if (!engine.FindSystem<engine::Audio>()) game::Sfx::Install(engine);
}

}  // namespace game::content
