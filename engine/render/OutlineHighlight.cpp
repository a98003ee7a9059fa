/*
 * Lists the component in its engine's RenderWorld while enabled, and takes it out on destruction
 * if still listed.
 */
#include "engine/render/OutlineHighlight.h"

#include "engine/render/RenderWorld.h"

namespace engine {

OutlineHighlight::~OutlineHighlight() {
    if (slot_ >= 0) OnDisable();
}
void OutlineHighlight::OnEnable() { RenderWorld::Of(engine()).outlines.Add(this, slot_); }
void OutlineHighlight::OnDisable() { RenderWorld::Of(engine()).outlines.Remove(slot_); }

}  // namespace engine
