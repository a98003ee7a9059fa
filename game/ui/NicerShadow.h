// NicerShadow: the kit's drop shadow for UI texts, a vertex-stream effect that puts an offset,
// recoloured copy of every triangle under the text, with the colour quantised to 8-bit channels.
#pragma once

#include <vector>

#include "engine/ui/Graphic.h"

namespace game {

// The engine's Shadow supplies the properties: effectColor (default black, alpha 0.5),
// effectDistance (default (1, -1), clamped to ±600 per axis, changes below 1e-5 units ignored) and
// useGraphicAlpha (default true); each setter marks the text's mesh for rebuild. This effect differs
// in its mesh operation: the shadow colour is stored as a 32-bit vertex colour would be.
class NicerShadow : public engine::Shadow {
public:
    void ModifyMesh(std::vector<engine::UiVertex>& stream, const engine::Graphic& graphic) override;
};

}  // namespace game
