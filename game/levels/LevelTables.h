// The field tables of the level format, one per def: the reader, levelcheck --fields and the docs
// all walk these, so names, units and ranges are written once.
#pragma once

#include <span>

#include "game/levels/FieldTable.h"
#include "game/levels/LevelLoader.h"

namespace game::content {

std::span<const FieldInfo<LevelDef>> LevelFields();        // top level (besides "ground" and "nodes")
std::span<const FieldInfo<GroundDef>> GroundFields();      // "ground"
std::span<const FieldInfo<NodeDef>> NodeFields();          // each template node (besides "set")
std::span<const FieldInfo<PartDef>> PartFields();          // "set" of a "Part" node
std::span<const FieldInfo<DropAreaDef>> DropAreaFields();  // "set" of a "DropArea" node
std::span<const FieldInfo<ClusterDef>> ClusterFields();    // {"cluster": {...}}
std::span<const FieldInfo<TrailDef>> TrailFields();        // {"trail": {...}}
std::span<const FieldInfo<PileDef>> PileFields();          // {"pile": {...}}

}  // namespace game::content
