// Resources: JSON data assets under assets/Resources/, looked up by path without extension
// ("SettingsData", "Levels/Level 7"). Comments are allowed. Errors name the file, the JSON pointer
// and what was expected.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// Deepest nesting of arrays and objects an asset may use (the deepest shipped one uses 5); deeper
// text is refused by the parse.
inline constexpr int kMaxJsonDepth = 64;

class Resources {
public:
    explicit Resources(std::string rootDir = {}) : root_(std::move(rootDir)) {}
    const std::string& root() const { return root_; }
    void SetRoot(std::string rootDir) { root_ = std::move(rootDir); }

    // Full file name of an asset path ("Levels/Level 7" → <root>/Levels/Level 7.json).
    std::string FileOf(std::string_view path) const;
    bool Exists(std::string_view path) const;
    // Parsed asset, or nullopt with a message in `error` (missing file, unreadable, bad JSON,
    // a path that tries to leave the resources folder).
    std::optional<nlohmann::json> LoadJson(std::string_view path, std::string* error = nullptr) const;
    // The parse LoadJson does on a file's text (comments allowed, at most kMaxJsonDepth levels of
    // nesting); errors start with `fileName`.
    static std::optional<nlohmann::json> ParseJson(std::string_view text, std::string_view fileName,
                                                   std::string* error = nullptr);

    // JSON pointers of the keys that repeat an earlier key of the same object in `text` (the parse
    // keeps the last one silently), in file order. Empty for text that does not parse.
    static std::vector<std::string> DuplicateKeys(std::string_view text);

private:
    std::string root_;
};

// Reads typed fields out of a JSON asset, collecting one message per problem; a field that is
// missing keeps the caller's default, a field of the wrong type keeps it too and is reported.
class AssetReader {
public:
    AssetReader(const nlohmann::json& root, std::string fileName) : root_(root), file_(std::move(fileName)) {}

    const nlohmann::json* At(std::string_view pointer) const;
    bool Read(std::string_view pointer, bool& out);
    bool Read(std::string_view pointer, int& out);
    bool Read(std::string_view pointer, float& out);
    bool Read(std::string_view pointer, std::string& out);
    // An enumeration given by name (or by its integer value, which must be one of the values).
    template <class E>
    bool ReadEnum(std::string_view pointer, E& out, std::initializer_list<std::pair<std::string_view, E>> names);
    // Four numbers r, g, b, a (array or object); alpha may be left out (1).
    bool ReadColor(std::string_view pointer, float (&rgba)[4]);

    void Fail(std::string_view pointer, std::string_view expected);
    const std::vector<std::string>& errors() const { return errors_; }
    const std::string& fileName() const { return file_; }

private:
    const nlohmann::json& root_;
    std::string file_;
    std::vector<std::string> errors_;
};

template <class E>
bool AssetReader::ReadEnum(std::string_view pointer, E& out,
                           std::initializer_list<std::pair<std::string_view, E>> names) {
    const nlohmann::json* v = At(pointer);
    if (!v) return false;
    if (v->is_string()) {
        const auto& s = v->get_ref<const std::string&>();
        for (const auto& [name, value] : names)
            if (s == name) {
                out = value;
                return true;
            }
    } else if (v->is_number_integer()) {
        const auto i = v->get<long long>();
        for (const auto& [name, value] : names)
            if (static_cast<long long>(value) == i) {
                out = value;
                return true;
            }
    }
    std::string expected = "one of";
    bool first = true;
    for (const auto& [name, value] : names) {
        expected += first ? " " : ", ";
        expected += name;
        first = false;
    }
    Fail(pointer, expected);
    return false;
}

}  // namespace engine
