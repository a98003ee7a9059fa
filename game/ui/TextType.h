// TextType: the named text styles of the UI kit. `none` applies no style; `b1` (button texts) sets
// font and size but leaves the text's shadow and outline alone.
#pragma once

#include <cstdint>
#include <string_view>

namespace game {

enum class TextType : std::int32_t { none = 0, t1 = 1, t2 = 2, t3 = 3, t4 = 4, b1 = 5 };

// "none", "t1" .. "t4", "b1"; "?" for a value outside the enumeration.
constexpr std::string_view TextTypeName(TextType type) {
    switch (type) {
        case TextType::none:
            return "none";
        case TextType::t1:
            return "t1";
        case TextType::t2:
            return "t2";
        case TextType::t3:
            return "t3";
        case TextType::t4:
            return "t4";
        case TextType::b1:
            return "b1";
    }
    return "?";
}

}  // namespace game
