// FontCheck: the structural check a font file passes before stb_truetype reads it. stb_truetype trusts
// every offset and count in the file, so a damaged font could make it read out of bounds or abort.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace engine {

// True when every table, index, glyph and lookup that stb_truetype reads for the UI's use (metrics,
// character map, outlines, kerning) lies inside `data` and holds values it handles; otherwise false
// with `why` naming the first problem ("cmap: format 2 not supported", "glyf: glyph 12 ...").
// Single fonts only (no collections). Linear in the file size; run once per font load.
bool CheckFontData(std::span<const std::uint8_t> data, std::string& why);

}  // namespace engine
