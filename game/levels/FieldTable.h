// Field tables: one row per designer field of a def (name, member pointer, unit, range, meaning).
// The same table reads JSON (unknown field, wrong type, out of range), feeds levelcheck and the docs.
#pragma once

#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "game/levels/Diagnostics.h"

namespace game::content {

template <class Def>
struct FieldInfo {
    using Member = std::variant<int Def::*, float Def::*, bool Def::*, std::string Def::*, glm::vec2 Def::*,
                                glm::vec3 Def::*>;
    std::string_view name;
    Member member;
    std::string_view unit;  // "world units", "degrees", "" ...
    double min = -1.0e6;    // numbers and every component of a vector
    double max = 1.0e6;     // strings: the longest length in bytes (0: any)
    std::string_view doc;
    std::span<const std::string_view> choices = {};  // strings: the allowed values (empty: any)
};

namespace fieldtable {

inline std::string Number(double v) {
    if (v == std::floor(v) && std::fabs(v) < 1.0e9) return std::to_string(static_cast<long long>(v));
    // Very large or very small magnitudes (and infinities) in exponent form: "1e+30", "1e-07", "inf".
    if (!std::isfinite(v) || std::fabs(v) >= 1.0e9 || std::fabs(v) < 1.0e-3) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }
    std::string s = std::to_string(v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

inline std::string Range(double min, double max, std::string_view unit) {
    std::string s = Number(min) + ".." + Number(max);
    if (!unit.empty()) {
        s += " (";
        s += unit;
        s += ")";
    }
    return s;
}

// Longest excerpt of a faulty value a message shows, characters.
inline constexpr std::size_t kShownLength = 40;

// A string as JSON text, cut to at most `limit` bytes first (a cut inside a UTF-8 sequence shows as
// the replacement character).
inline std::string Quoted(std::string_view s, std::size_t limit) {
    const nlohmann::json cut = std::string(s.substr(0, limit));
    return cut.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
           (s.size() > limit ? "..." : "");
}

// Appends the start of `v` as compact JSON: a few levels deep and a little past `budget` at most, so
// a message about a huge or deeply nested value costs no more than one about a number.
inline void AppendExcerpt(const nlohmann::json& v, std::string& out, std::size_t budget, int depth) {
    if (v.is_string()) {
        out += Quoted(v.get_ref<const std::string&>(), budget);
        return;
    }
    if (!v.is_array() && !v.is_object()) {
        out += v.dump();
        return;
    }
    const bool array = v.is_array();
    out += array ? '[' : '{';
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (out.size() >= budget || depth >= 4) {
            out += "...";
            break;
        }
        if (!first) out += ',';
        first = false;
        if (!array) {
            out += Quoted(it.key(), budget);
            out += ':';
        }
        AppendExcerpt(*it, out, budget, depth + 1);
    }
    out += array ? ']' : '}';
}

inline std::string Shown(const nlohmann::json& v) {
    std::string s;
    AppendExcerpt(v, s, kShownLength, 0);
    if (s.size() > kShownLength) s = s.substr(0, kShownLength - 3) + "...";
    return s;
}

// Type name of a member for messages and docs.
template <class Def>
std::string_view TypeName(const typename FieldInfo<Def>::Member& m) {
    switch (m.index()) {
        case 0:
            return "integer";
        case 1:
            return "number";
        case 2:
            return "bool";
        case 3:
            return "string";
        case 4:
            return "[a, b]";
        default:
            return "[x, y, z]";
    }
}

inline bool ReadNumber(const nlohmann::json& v, double& out) {
    if (!v.is_number()) return false;
    out = v.get<double>();
    return std::isfinite(out);
}

}  // namespace fieldtable

// Reads one field from `v` into `def`; reports a wrong type or a value out of range at `pointer`
// and then keeps the default.
template <class Def>
void ReadField(const nlohmann::json& v, const FieldInfo<Def>& f, Def& def, std::string_view file,
               const std::string& pointer, Diagnostics& d) {
    using namespace fieldtable;
    const std::string range = Range(f.min, f.max, f.unit);
    auto inRange = [&](double x) { return x >= f.min && x <= f.max; };
    std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(def.*member)>;
            if constexpr (std::is_same_v<T, int>) {
                double x = 0.0;
                if (!ReadNumber(v, x) || x != std::floor(x))
                    d.Error(file, pointer, "expected an integer in " + range + ", got " + Shown(v));
                else if (!inRange(x))
                    d.Error(file, pointer, "expected an integer in " + range + ", got " + Shown(v));
                else
                    def.*member = static_cast<int>(x);
            } else if constexpr (std::is_same_v<T, float>) {
                double x = 0.0;
                if (!ReadNumber(v, x) || !inRange(x))
                    d.Error(file, pointer, "expected a number in " + range + ", got " + Shown(v));
                else
                    def.*member = static_cast<float>(x);
            } else if constexpr (std::is_same_v<T, bool>) {
                if (!v.is_boolean())
                    d.Error(file, pointer, "expected true or false, got " + Shown(v));
                else
                    def.*member = v.get<bool>();
            } else if constexpr (std::is_same_v<T, std::string>) {
                if (!v.is_string()) {
                    d.Error(file, pointer, "expected a string, got " + Shown(v));
                    return;
                }
                const auto& s = v.get_ref<const std::string&>();
                // Strings carry their longest length in `max` (bytes); 0: any length.
                if (f.max > 0 && static_cast<double>(s.size()) > f.max) {
                    d.Error(file, pointer,
                            "expected a string of at most " + Number(f.max) + " characters, got " +
                                std::to_string(s.size()) + ": " + Shown(v));
                    return;
                }
                if (!f.choices.empty()) {
                    bool ok = false;
                    std::string list;
                    for (std::string_view c : f.choices) {
                        ok = ok || c == s;
                        if (!list.empty()) list += ", ";
                        list += c;
                    }
                    if (!ok) {
                        d.Error(file, pointer, "expected one of " + list + ", got " + Shown(v));
                        return;
                    }
                }
                def.*member = s;
            } else {
                constexpr int n = T::length();
                if (!v.is_array() || static_cast<int>(v.size()) != n) {
                    d.Error(file, pointer,
                            std::string("expected ") + (n == 2 ? "[x, z]" : "[x, y, z]") + " numbers in " +
                                range + ", got " + Shown(v));
                    return;
                }
                T out{};
                for (int i = 0; i < n; ++i) {
                    double x = 0.0;
                    if (!ReadNumber(v[static_cast<std::size_t>(i)], x) || !inRange(x)) {
                        d.Error(file, PointerJoin(pointer, static_cast<std::size_t>(i)),
                                "expected a number in " + range + ", got " +
                                    Shown(v[static_cast<std::size_t>(i)]));
                        return;
                    }
                    out[i] = static_cast<float>(x);
                }
                def.*member = out;
            }
        },
        f.member);
}

// Reads the fields of an object. Keys not in the table (nor in `otherKeys`, which the caller reads
// itself) are reported as unknown; the rest keep their defaults when faulty.
template <class Def>
void ReadFields(const nlohmann::json& obj, std::span<const FieldInfo<Def>> table, Def& def,
                std::string_view file, std::string_view pointer, Diagnostics& d,
                std::span<const std::string_view> otherKeys = {}) {
    if (!obj.is_object()) {
        d.Error(file, pointer, "expected an object, got " + fieldtable::Shown(obj));
        return;
    }
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const std::string& key = it.key();
        const std::string ptr = PointerJoin(pointer, key);
        const FieldInfo<Def>* field = nullptr;
        for (const FieldInfo<Def>& f : table)
            if (f.name == key) field = &f;
        if (field) {
            ReadField(it.value(), *field, def, file, ptr, d);
            continue;
        }
        bool other = false;
        for (std::string_view k : otherKeys) other = other || k == key;
        if (other) continue;
        std::string known;
        for (const FieldInfo<Def>& f : table) {
            if (!known.empty()) known += ", ";
            known += f.name;
        }
        for (std::string_view k : otherKeys) {
            if (!known.empty()) known += ", ";
            known += k;
        }
        d.Error(file, ptr,
                "unknown field " + fieldtable::Quoted(key, fieldtable::kShownLength) + " (expected one of " +
                    known + ")");
    }
}

// A markdown table of the fields (levelcheck --fields, docs).
template <class Def>
std::string FieldsMarkdown(std::span<const FieldInfo<Def>> table, const Def& defaults = Def{}) {
    using namespace fieldtable;
    std::string s = "| field | type | range | default | meaning |\n|---|---|---|---|---|\n";
    for (const FieldInfo<Def>& f : table) {
        std::string def;
        std::string range;
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(defaults.*member)>;
                const T& v = defaults.*member;
                if constexpr (std::is_same_v<T, int> || std::is_same_v<T, float>) {
                    def = Number(static_cast<double>(v));
                    range = Range(f.min, f.max, f.unit);
                } else if constexpr (std::is_same_v<T, bool>) {
                    def = v ? "true" : "false";
                } else if constexpr (std::is_same_v<T, std::string>) {
                    def = v.empty() ? "(none)" : "\"" + v + "\"";
                    for (std::string_view c : f.choices) {
                        if (!range.empty()) range += ", ";
                        range += c;
                    }
                    if (f.choices.empty() && f.max > 0) range = "up to " + Number(f.max) + " characters";
                } else {
                    def = "[";
                    for (int i = 0; i < T::length(); ++i) def += (i ? ", " : "") + Number(v[i]);
                    def += "]";
                    range = Range(f.min, f.max, f.unit);
                }
            },
            f.member);
        s += "| `" + std::string(f.name) + "` | " + std::string(TypeName<Def>(f.member)) + " | " + range +
             " | " + def + " | " + std::string(f.doc) + " |\n";
    }
    return s;
}

// Reads a tuning asset whose every field must be present: `out` holds the shipped values, and a field
// that is missing, mistyped or out of range keeps its shipped value and adds one line to `errors`.
template <class Def>
void ReadTuningFields(const nlohmann::json& json, std::span<const FieldInfo<Def>> table, Def& out,
                      std::string_view file, std::vector<std::string>& errors) {
    Diagnostics d;
    ReadFields<Def>(json, table, out, file, "", d);
    if (json.is_object())
        for (const FieldInfo<Def>& f : table)
            if (!json.contains(f.name))
                d.Error(file, PointerJoin("", f.name),
                        "missing: expected a number in " + fieldtable::Range(f.min, f.max, f.unit));
    for (const Diagnostic& item : d.items) errors.push_back(item.ToString() + " (using the shipped value)");
}

}  // namespace game::content
