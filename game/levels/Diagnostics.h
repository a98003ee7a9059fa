// Diagnostics: the faults found in a data asset (level template, shop curve, ...), each naming the
// file, the JSON pointer and what was expected. One type serves the loader, levelcheck and tests.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace game::content {

struct Diagnostic {
    std::string file;     // asset file as the player's data names it ("Levels/Level 7.json")
    std::string pointer;  // JSON pointer of the faulty value ("/nodes/12/template"); empty for the file
    std::string message;  // what was expected or what is wrong
    bool error = true;    // false: a warning (the asset still plays as intended)

    // "Levels/Level 7.json: /nodes/12/template: unknown "Prt"" (the pointer part left out when empty).
    std::string ToString() const;
};

struct Diagnostics {
    std::vector<Diagnostic> items;

    void Error(std::string_view file, std::string_view pointer, std::string_view message);
    void Warning(std::string_view file, std::string_view pointer, std::string_view message);
    bool HasErrors() const;
    std::size_t ErrorCount() const;
    std::size_t WarningCount() const;
    bool empty() const { return items.empty(); }
    // True when some item's pointer equals `pointer` and its message contains `fragment` (tests, tools).
    bool Contains(std::string_view pointer, std::string_view fragment) const;
    // Writes every item to the engine log (errors as errors, warnings as warnings).
    void Log() const;
    // Every item on its own line.
    std::string ToString() const;
};

// One reference token of a JSON pointer: "~" becomes "~0" and "/" becomes "~1".
std::string EscapePointerToken(std::string_view key);
// `base` + "/" + the escaped key, or + "/" + the index.
std::string PointerJoin(std::string_view base, std::string_view key);
std::string PointerJoin(std::string_view base, std::size_t index);

}  // namespace game::content
