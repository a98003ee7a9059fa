/*
 * Turns JSON assets into shared, read-only text styles and font settings, field by field, so that
 * a bad field does not cost the rest of its style. TextSettingsDataFromJson checks the root, lets
 * one StyleLoader read the five styles and then calls its Finish to log what was gathered. The
 * loader keeps the font settings it has read by path, so styles naming the same path share one
 * object. Problems of the font assets themselves are logged while they are parsed, ahead of those
 * that wait for Finish. The hub gets at all this through the hook set by InstallTextStyleLoader.
 */
#include "game/ui/TextSettingsData.h"

#include <cmath>
#include <initializer_list>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/frame/SA.h"

namespace game {

namespace {

using Json = nlohmann::json;

void Report(const std::vector<std::string>& errors) {
    for (const std::string& e : errors) engine::Log::Warning("SA: " + e);
}

// Checks that `pointer` holds an object and reports keys it does not know. False when the value is
// missing or not an object (the caller keeps its defaults).
bool CheckRecord(engine::AssetReader& reader, std::vector<std::string>& errors, const std::string& pointer,
                 std::initializer_list<std::string_view> known) {
    const Json* v = reader.At(pointer);
    if (!v) return false;
    if (!v->is_object()) {
        // The empty pointer stands for the whole document; "/" makes it visible in the message.
        reader.Fail(pointer.empty() ? "/" : pointer, "an object");
        return false;
    }
    for (auto it = v->begin(); it != v->end(); ++it) {
        bool found = false;
        for (std::string_view k : known) found = found || it.key() == k;
        // An unknown key is only reported: the record still passes and its known fields are read.
        if (!found) errors.push_back(reader.fileName() + ": " + pointer + "/" + it.key() + ": unknown field");
    }
    return true;
}

// Two finite numbers, as [x, y] or {"x": .., "y": ..}.
void ReadVec2(engine::AssetReader& reader, const std::string& pointer, glm::vec2& out) {
    const Json* v = reader.At(pointer);
    if (!v) return;
    // Both are set together or both stay null, so testing x for null below covers y as well.
    const Json* x = nullptr;
    const Json* y = nullptr;
    // The size must match exactly: [1, 2, 3] and {"x": 1, "y": 2, "z": 3} are reported, not cut
    // down to two numbers.
    if (v->is_array() && v->size() == 2) {
        x = &(*v)[0];
        y = &(*v)[1];
    } else if (v->is_object() && v->size() == 2 && v->contains("x") && v->contains("y")) {
        x = &(*v)["x"];
        y = &(*v)["y"];
    }
    // Finite as floats: 1e39 is a finite double but an infinite float.
    if (!x || !x->is_number() || !y->is_number() || !std::isfinite(x->get<float>()) ||
        !std::isfinite(y->get<float>())) {
        reader.Fail(pointer, "two numbers [x, y]");
        return;
    }
    out = {x->get<float>(), y->get<float>()};
}

// r, g, b, a in 0..1, as in the settings asset: 5 or 1e39 (infinite as a float) is a typo to report,
// not a colour to draw.
void ReadColor(engine::AssetReader& reader, const std::string& pointer, glm::vec4& out) {
    float c[4] = {out.x, out.y, out.z, out.w};
    if (!reader.ReadColor(pointer, c)) return;
    // The range test is negated so that NaN, which fails both comparisons, is rejected too.
    for (float v : c)
        if (!(v >= 0.0f && v <= 1.0f)) {
            reader.Fail(pointer, "a colour with r, g, b and a in 0..1");
            return;
        }
    // Written only after all four channels passed, so a rejected colour never leaves a mix of old
    // and new channels.
    out = {c[0], c[1], c[2], c[3]};
}

// Reads the styles of one asset: ReadStyle once for each style, then Finish. It holds a reference
// to the resources, so it must not outlive them.
class StyleLoader {
public:
    StyleLoader(const engine::Resources& resources, const Json& root, std::string fileName)
        : resources_(resources), reader_(root, std::move(fileName)) {}

    void ReadStyle(const std::string& key, TextSettingsData::TextSettings& out) {
        const std::string base = "/" + key;
        if (!reader_.At(base)) {
            errors_.push_back(reader_.fileName() + ": " + base + ": missing; the style has no font settings");
            return;
        }
        if (!CheckRecord(reader_, errors_, base,
                         {"fontSettings", "outline", "outlineEffectDistance", "outlineEffectColor", "shadow",
                          "shadowEffectDistance", "shadowEffectColor"}))
            return;
        // From here on the fields are independent: one that fails keeps its default from
        // TextSettings and the following ones are still read.
        ReadFontSettings(base + "/fontSettings", out);
        reader_.Read(base + "/outline", out.outline);
        ReadVec2(reader_, base + "/outlineEffectDistance", out.outlineEffectDistance);
        ReadColor(reader_, base + "/outlineEffectColor", out.outlineEffectColor);
        reader_.Read(base + "/shadow", out.shadow);
        ReadVec2(reader_, base + "/shadowEffectDistance", out.shadowEffectDistance);
        ReadColor(reader_, base + "/shadowEffectColor", out.shadowEffectColor);
    }

    // Without this call the problems gathered in the two lists would be lost. The loader's own
    // list comes first, so the warnings do not follow the order of the fields.
    void Finish() {
        Report(errors_);
        Report(reader_.errors());
    }

private:
    void ReadFontSettings(const std::string& pointer, TextSettingsData::TextSettings& out) {
        const Json* v = reader_.At(pointer);
        if (!v) {
            errors_.push_back(reader_.fileName() + ": " + pointer +
                              ": missing; the style has no font settings");
            return;
        }
        if (v->is_null()) return;  // deliberately none
        std::string path;
        if (!reader_.Read(pointer, path)) return;  // reported: expected a string
        // A failed load is kept in the map as a null pointer, so a path is read and reported only
        // once per load: when t1 and t2 name the same missing asset, one warning appears, naming
        // t1's field, and both styles end up without font settings.
        auto cached = fonts_.find(path);
        if (cached == fonts_.end()) {
            std::string error;
            auto json = resources_.LoadJson(path, &error);
            std::shared_ptr<const FontSettings> loaded;
            if (!json) {
                errors_.push_back(reader_.fileName() + ": " + pointer + ": " + error);
            } else if (!json->is_object()) {
                errors_.push_back(reader_.fileName() + ": " + pointer + ": " + path +
                                  ".json is not an object");
            } else {
                loaded = ParseFontSettings(*json, path);
            }
            cached = fonts_.emplace(path, std::move(loaded)).first;
        }
        out.fontSettings = cached->second;
    }

public:
    // Static and public because FontSettingsFromJson uses it without a loader. Both callers have
    // checked that root is an object, which is why the result of CheckRecord can be ignored here.
    static std::shared_ptr<const FontSettings> ParseFontSettings(const Json& root, const std::string& path) {
        // A new FontSettings already names the built-in font, so each branch below that finds no
        // usable name has to clear it.
        auto fs = std::make_shared<FontSettings>();
        fs->name = path;
        engine::AssetReader reader(root, path + ".json");
        std::vector<std::string> errors;
        CheckRecord(reader, errors, "", {"font", "fontScaleSize"});
        // No font named, by null or by leaving the field out: the style has no font (its texts report
        // "Font null"), never a silent fall-back to the built-in face.
        if (const Json* f = reader.At("/font"); !f) {
            fs->font.clear();
            errors.push_back(path + ".json: /font: missing; texts of this style keep their design font");
        } else if (f->is_null()) {
            fs->font.clear();
        } else if (!reader.Read("/font", fs->font)) {
            fs->font.clear();  // reported: expected a string
        }
        // Read into a local first, so that a rejected value never reaches the settings: a scale of
        // 0 or -2 is reported and the factor stays 1.
        float scale = fs->fontScaleSize;
        if (reader.Read("/fontScaleSize", scale)) {
            if (std::isfinite(scale) && scale > 0.0f)
                fs->fontScaleSize = scale;
            else
                reader.Fail("/fontScaleSize", "a number above 0");
        }
        Report(errors);
        Report(reader.errors());
        return fs;
    }

private:
    const engine::Resources& resources_;
    engine::AssetReader reader_;
    std::vector<std::string> errors_;
    std::unordered_map<std::string, std::shared_ptr<const FontSettings>> fonts_;  // per load, by path
};

}  // namespace

// The pointer leads into this object, so it is valid only as long as the object lives.
const TextSettingsData::TextSettings* TextSettingsData::Find(TextType type) const {
    // There is no default label, so compilers can warn when a new TextType has no case here.
    switch (type) {
        case TextType::t1:
            return &t1;
        case TextType::t2:
            return &t2;
        case TextType::t3:
            return &t3;
        case TextType::t4:
            return &t4;
        case TextType::b1:
            return &b1;
        case TextType::none:
            break;
    }
    return nullptr;
}

void TextSettingsData::OnValidate() {
    SA::Hide::LoadSettings();
}

std::shared_ptr<const TextSettingsData> LoadTextSettingsData(const engine::Resources& resources,
                                                             const std::string& path) {
    std::string error;
    const auto json = resources.LoadJson(path, &error);
    if (!json) {
        engine::Log::Warning("SA: " + error + "; texts keep their design fonts");
        return nullptr;
    }
    return TextSettingsDataFromJson(*json, path, resources);
}

std::shared_ptr<const TextSettingsData> TextSettingsDataFromJson(const nlohmann::json& root,
                                                                 const std::string& path,
                                                                 const engine::Resources& resources) {
    if (!root.is_object()) {
        engine::Log::Warning("SA: " + path +
                             ".json is not a text-style object; texts keep their design fonts");
        return nullptr;
    }
    auto data = std::make_shared<TextSettingsData>();
    data->name = path;
    StyleLoader loader(resources, root, path + ".json");
    {
        // The root is known to be an object by now, so this check can only find unknown keys. A
        // style misspelt as "T1" is named here as unknown, and ReadStyle reports "t1" as missing.
        engine::AssetReader top(root, path + ".json");
        std::vector<std::string> unknown;
        CheckRecord(top, unknown, "", {"t1", "t2", "t3", "t4", "b1"});
        Report(unknown);
    }
    loader.ReadStyle("t1", data->t1);
    loader.ReadStyle("t2", data->t2);
    loader.ReadStyle("t3", data->t3);
    loader.ReadStyle("t4", data->t4);
    loader.ReadStyle("b1", data->b1);
    loader.Finish();
    return data;
}

std::shared_ptr<const FontSettings> LoadFontSettings(const engine::Resources& resources,
                                                     const std::string& path) {
    std::string error;
    const auto json = resources.LoadJson(path, &error);
    if (!json) {
        engine::Log::Warning("SA: " + error);
        return nullptr;
    }
    return FontSettingsFromJson(*json, path);
}

std::shared_ptr<const FontSettings> FontSettingsFromJson(const nlohmann::json& root,
                                                         const std::string& path) {
    if (!root.is_object()) {
        engine::Log::Warning("SA: " + path + ".json is not a font-settings object");
        return nullptr;
    }
    return StyleLoader::ParseFontSettings(root, path);
}

void InstallTextStyleLoader() {
    // The engine is looked up when the hook runs, not when it is installed, so the hook can be set
    // before an engine is bound. With none bound, the load gives null.
    SA::Hide::textStyleLoader = [](const std::string& path) -> std::shared_ptr<const TextSettingsData> {
        engine::Engine* eng = SA::engine();
        if (!eng) return nullptr;
        return LoadTextSettingsData(eng->resources(), path);
    };
}

}  // namespace game
