/*
 * Start and OnValidate both run Fit, which overwrites the settings outright, so repeating it
 * accumulates nothing.
 */
#include "game/ui/uicamera.h"

namespace game {

void uicamera::Fit() {
    engine::Camera* ui = cam.get();
    if (!ui) return;
    if (const engine::Camera* scene = refCamera.get()) ui->fieldOfView = scene->fieldOfView;
    ui->clearFlags = engine::CameraClearFlags::Depth;
    ui->depth = kDepth;
}

}  // namespace game
