/*
 * Turns asset paths into parsed JSON and reads typed values out of it. LoadJson checks the path,
 * maps it to a file under the root and hands the text to ParseJson; a failure gives nullopt and,
 * if asked for, a message. The AssetReader methods find their node with At and write the output
 * only on success. A missing node returns false silently, while a wrong type also adds a line to
 * errors_, so the return value alone does not tell the two apart.
 */
#include "engine/core/Resources.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

namespace fs = std::filesystem;

// Appends the extension instead of replacing one, so "Level 1.5" becomes "Level 1.5.json". The
// path is not checked here; Exists and LoadJson do that first.
std::string Resources::FileOf(std::string_view path) const {
    return (fs::path(root_) / (std::string(path) + ".json")).string();
}

namespace {
// Asset paths are relative and stay inside the resources folder.
bool SafeAssetPath(std::string_view path) {
    // Joining a path that starts with a slash would displace root_ instead of extending it.
    if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
    // Compares whole path parts: "a/../b" is refused, "a..b" passes.
    for (const auto& part : fs::path(std::string(path)))
        if (part == "..") return false;
    return path.find('\0') == std::string_view::npos;
}
}  // namespace

bool Resources::Exists(std::string_view path) const {
    std::error_code ec;
    // With the error_code overload a failed query reads as false instead of throwing.
    return SafeAssetPath(path) && fs::is_regular_file(FileOf(path), ec);
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view path, std::string* error) const {
    auto fail = [&](std::string message) -> std::optional<nlohmann::json> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    if (!SafeAssetPath(path)) return fail("asset path not allowed: \"" + std::string(path) + "\"");
    const std::string file = FileOf(path);
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail(file + ": missing or unreadable");
    std::stringstream text;
    text << in.rdbuf();
    return ParseJson(text.str(), file, error);
}

std::optional<nlohmann::json> Resources::ParseJson(std::string_view text, std::string_view fileName,
                                                   std::string* error) {
    try {
        return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/true);
    } catch (const nlohmann::json::exception& e) {
        // A syntax error says where: "... parse error at line 3, column 7: ...". A number too large
        // for a double ("1e999") is thrown as out_of_range, not parse_error, and says which number.
        std::string what = e.what();
        std::size_t at = what.find("at line");
        // Without a position, only the bracketed exception tag is cut: "[tag] number overflow"
        // keeps "number overflow". If there is no tag either, the whole text stays.
        if (at == std::string::npos) at = what.find("] ") == std::string::npos ? 0 : what.find("] ") + 2;
        if (error) *error = std::string(fileName) + ": not valid JSON (" + what.substr(at) + ")";
        return std::nullopt;
    }
}

// A malformed pointer, such as one without its leading slash, throws inside and so reads like a
// missing field. The result points into root_ and is valid only while that document lives
// unchanged.
const nlohmann::json* AssetReader::At(std::string_view pointer) const {
    try {
        const nlohmann::json::json_pointer p{std::string(pointer)};
        if (!root_.contains(p)) return nullptr;
        return &root_.at(p);
    } catch (const nlohmann::json::exception&) {
        return nullptr;
    }
}

void AssetReader::Fail(std::string_view pointer, std::string_view expected) {
    errors_.push_back(file_ + ": " + std::string(pointer) + ": expected " + std::string(expected));
}

bool AssetReader::Read(std::string_view pointer, bool& out) {
    const nlohmann::json* v = At(pointer);
    if (!v) return false;
    if (!v->is_boolean()) {
        Fail(pointer, "true or false");
        return false;
    }
    out = v->get<bool>();
    return true;
}

bool AssetReader::Read(std::string_view pointer, int& out) {
    const nlohmann::json* v = At(pointer);
    if (!v) return false;
    // The range is tested before narrowing, so 3000000000 is reported rather than wrapped. A value
    // written as 5.0 is stored as a float and is refused too.
    if (!v->is_number_integer() || v->get<long long>() < INT32_MIN || v->get<long long>() > INT32_MAX) {
        Fail(pointer, "a whole number");
        return false;
    }
    out = static_cast<int>(v->get<long long>());
    return true;
}

bool AssetReader::Read(std::string_view pointer, float& out) {
    const nlohmann::json* v = At(pointer);
    if (!v) return false;
    // Whole numbers count as well: 3 reads as 3.0.
    if (!v->is_number()) {
        Fail(pointer, "a number");
        return false;
    }
    out = v->get<float>();
    return true;
}

bool AssetReader::Read(std::string_view pointer, std::string& out) {
    const nlohmann::json* v = At(pointer);
    if (!v) return false;
    if (!v->is_string()) {
        Fail(pointer, "a string");
        return false;
    }
    out = v->get<std::string>();
    return true;
}

bool AssetReader::ReadColor(std::string_view pointer, float (&rgba)[4]) {
    const nlohmann::json* v = At(pointer);
    if (!v) return false;
    // Filled first so that a bad entry halfway leaves the caller's colour untouched. Alpha starts
    // at 1, so [1, 0, 0] gives 1, 0, 0, 1.
    float c[4] = {0, 0, 0, 1};
    auto num = [](const nlohmann::json& x, float& o) {
        if (!x.is_number()) return false;
        o = x.get<float>();
        return true;
    };
    bool ok = false;
    if (v->is_array() && (v->size() == 3 || v->size() == 4)) {
        ok = true;
        for (std::size_t i = 0; i < v->size(); ++i) ok = ok && num((*v)[i], c[i]);
    } else if (v->is_object() && v->contains("r") && v->contains("g") && v->contains("b")) {
        // The contains checks must come first, since indexing a const object with a missing key is
        // undefined.
        ok = num((*v)["r"], c[0]) && num((*v)["g"], c[1]) && num((*v)["b"], c[2]) &&
             (!v->contains("a") || num((*v)["a"], c[3]));
    }
    if (!ok) {
        Fail(pointer, "a colour [r, g, b, a] with numbers 0..1");
        return false;
    }
    for (int i = 0; i < 4; ++i) rgba[i] = c[i];
    return true;
}

}  // namespace engine
