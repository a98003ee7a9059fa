#include "engine/core/Resources.h"

#include <filesystem>
#include <fstream>
#include <set>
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

namespace {
// Thrown by the parse callback at the first array or object nested deeper than kMaxJsonDepth; caught
// in ParseJson, never beyond it.
struct TooDeep {
    int depth;
};
}  // namespace

std::optional<nlohmann::json> Resources::ParseJson(std::string_view text, std::string_view fileName,
                                                   std::string* error) {
    // Everything that walks a value (dump, copy, compare) recurses once per level: a file nested
    // thousands deep would overflow the stack there, so the parse refuses it before it is built.
    const nlohmann::json::parser_callback_t bound = [](int depth, nlohmann::json::parse_event_t event,
                                                       nlohmann::json&) {
        if ((event == nlohmann::json::parse_event_t::object_start ||
             event == nlohmann::json::parse_event_t::array_start) &&
            depth >= kMaxJsonDepth)
            throw TooDeep{depth + 1};
        return true;
    };
    try {
        return nlohmann::json::parse(text, bound, /*allow_exceptions=*/true, /*ignore_comments=*/true);
    } catch (const TooDeep& deep) {
        if (error)
            *error = std::string(fileName) + ": not valid JSON (arrays and objects nested more than " +
                     std::to_string(kMaxJsonDepth) + " deep)";
        return std::nullopt;
    } catch (const nlohmann::json::exception& e) {
        // A syntax error says where: "... parse error at line 3, column 7: ...". A number too large
        // for a double ("1e999") is thrown as out_of_range, not parse_error, and says which number.
        std::string what = e.what();
        std::size_t at = what.find("at line");
        if (at == std::string::npos) at = what.find("] ") == std::string::npos ? 0 : what.find("] ") + 2;
        if (error) *error = std::string(fileName) + ": not valid JSON (" + what.substr(at) + ")";
        return std::nullopt;
    }
}

namespace {

// A SAX pass that remembers the keys of every open object and the path to the current value.
class DuplicateKeyFinder {
public:
    std::vector<std::string> found;

    bool null() { return Value(); }
    bool boolean(bool) { return Value(); }
    bool number_integer(nlohmann::json::number_integer_t) { return Value(); }
    bool number_unsigned(nlohmann::json::number_unsigned_t) { return Value(); }
    bool number_float(nlohmann::json::number_float_t, const std::string&) { return Value(); }
    bool string(std::string&) { return Value(); }
    bool binary(nlohmann::json::binary_t&) { return Value(); }
    bool start_object(std::size_t) { return Open(true); }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(false); }
    bool end_array() { return Close(); }
    bool key(std::string& k) {
        Frame& f = stack_.back();
        f.token = k;
        if (!f.keys.insert(k).second) found.push_back(Pointer());
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    struct Frame {
        bool object = false;
        std::size_t index = 0;  // arrays: the next element
        std::string token;      // the current element's pointer token
        std::set<std::string, std::less<>> keys;
    };

    // Before a value: an array element takes the next index as its token.
    void Element() {
        if (stack_.empty() || stack_.back().object) return;
        stack_.back().token = std::to_string(stack_.back().index++);
    }
    bool Value() {
        Element();
        return true;
    }
    bool Open(bool object) {
        Element();
        if (stack_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) return false;
        stack_.push_back({});
        stack_.back().object = object;
        return true;
    }
    bool Close() {
        stack_.pop_back();
        return true;
    }
    std::string Pointer() const {
        std::string p;
        for (const Frame& f : stack_) {
            p += '/';
            for (char c : f.token)
                p += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
        }
        return p;
    }

    std::vector<Frame> stack_;
};

}  // namespace

std::vector<std::string> Resources::DuplicateKeys(std::string_view text) {
    DuplicateKeyFinder finder;
    try {
        const bool parsed = nlohmann::json::sax_parse(text, &finder, nlohmann::json::input_format_t::json,
                                                      /*strict=*/true, /*ignore_comments=*/true);
        if (!parsed) return {};
    } catch (const nlohmann::json::exception&) {
        return {};
    }
    return std::move(finder.found);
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
