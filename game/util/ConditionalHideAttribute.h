// ConditionalHideAttribute: a design-time annotation of a designer-set field naming the source fields
// whose values decide whether a property view offers the field for editing. The running game never reads it.
//
// How a class describes its annotated fields: a static constexpr table of FieldAnnotation records,
// one per annotated field, next to the fields themselves. For example
//
//     class AnimationPopup : public engine::Component {
//     public:
//         bool ownCurve = false;
//         engine::AnimationCurve scaleCurve;
//         static constexpr game::FieldAnnotation kFieldAnnotations[] = {
//             {"scaleCurve", game::ConditionalHideAttribute("ownCurve", true)},
//         };
//     };
//
// Several source fields go in a static constexpr array that the attribute views:
//
//     static constexpr std::string_view kSources[] = {"outline", "shadow"};
//     static constexpr bool kInverse[] = {false, true};
//     {"effectColor", game::ConditionalHideAttribute(kSources, kInverse, true, false)}
//
// FindAnnotation(T::kFieldAnnotations, "scaleCurve") looks a field up.
#pragma once

#include <concepts>
#include <span>
#include <string_view>

namespace game {

// Base of field-display annotations (a property view interprets them; the game does not).
struct PropertyAttribute {};

struct ConditionalHideAttribute : PropertyAttribute {
    // Texts and arrays view static storage (string literals, static constexpr arrays).
    std::string_view ConditionalSourceField;
    std::string_view ConditionalSourceField2;  // never set by a constructor
    std::span<const std::string_view> ConditionalSourceFields;
    std::span<const bool> ConditionalSourceFieldInverseBools;
    bool HideInInspector = false;
    bool Inverse = false;
    bool UseOrLogic = false;         // never set by a constructor
    bool InverseCondition1 = false;  // never set by a constructor
    bool InverseCondition2 = false;  // never set by a constructor

    constexpr explicit ConditionalHideAttribute(std::string_view conditionalSourceField)
        : ConditionalSourceField(conditionalSourceField) {}
    constexpr ConditionalHideAttribute(std::string_view conditionalSourceField, bool hideInInspector)
        : ConditionalSourceField(conditionalSourceField), HideInInspector(hideInInspector) {}
    constexpr ConditionalHideAttribute(std::string_view conditionalSourceField, bool hideInInspector,
                                       bool inverse)
        : ConditionalSourceField(conditionalSourceField),
          HideInInspector(hideInInspector),
          Inverse(inverse) {}
    // Only a real bool: a string literal must reach the source-field constructor, not convert to true.
    template <std::same_as<bool> B>
    constexpr explicit ConditionalHideAttribute(B hideInInspector) : HideInInspector(hideInInspector) {}
    constexpr ConditionalHideAttribute(std::span<const std::string_view> conditionalSourceFields,
                                       std::span<const bool> conditionalSourceFieldInverseBools,
                                       bool hideInInspector, bool inverse)
        : ConditionalSourceFields(conditionalSourceFields),
          ConditionalSourceFieldInverseBools(conditionalSourceFieldInverseBools),
          HideInInspector(hideInInspector),
          Inverse(inverse) {}
    constexpr ConditionalHideAttribute(std::span<const std::string_view> conditionalSourceFields,
                                       bool hideInInspector, bool inverse)
        : ConditionalSourceFields(conditionalSourceFields),
          HideInInspector(hideInInspector),
          Inverse(inverse) {}
};

// One annotated field of a class: the field's name and its annotation.
struct FieldAnnotation {
    std::string_view field;
    ConditionalHideAttribute attribute;
};

// The annotation of `field` in a class's table; null when the field carries none.
constexpr const ConditionalHideAttribute* FindAnnotation(std::span<const FieldAnnotation> table,
                                                         std::string_view field) {
    for (const FieldAnnotation& a : table)
        if (a.field == field) return &a.attribute;
    return nullptr;
}

}  // namespace game
