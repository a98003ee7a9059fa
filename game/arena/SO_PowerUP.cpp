/*
 * Reads the power-up tuning from JSON, repairs or rejects unusable numbers, and shares one
 * immutable result per file. Load checks the cache, has FromJson fill a neutral object field by
 * field, logs the collected messages and stores the result. Defaults steps in only when the JSON
 * cannot be loaded; a readable file with bad fields gets neutral values for those instead.
 */
#include "game/arena/SO_PowerUP.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Log.h"

namespace game {

namespace {

// A function-local static is built on first use, so the cache is ready even for a call made during
// static initialisation.
std::map<std::string, std::shared_ptr<const SO_PowerUP>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<const SO_PowerUP>, std::less<>> cache;
    return cache;
}

void ReadLength(engine::AssetReader& r, const char* pointer, float& out) {
    if (!r.At(pointer)) {
        r.Fail(pointer, "a duration in seconds (field missing)");
        return;
    }
    float v = out;
    if (!r.Read(pointer, v)) return;
    // Written as a negated comparison so that NaN, which fails every comparison, is caught along
    // with negative lengths.
    if (!(v >= 0.0f)) {
        r.Fail(pointer, "a duration of 0 s or more");
        v = 0.0f;
    }
    out = v;
}

void ReadFactor(engine::AssetReader& r, const char* pointer, float& out) {
    if (!r.At(pointer)) {
        r.Fail(pointer, "a factor above 0 (field missing)");
        return;
    }
    float v = out;
    if (!r.Read(pointer, v)) return;
    // A bad factor leaves out unchanged rather than clamped, since no nearest valid value above 0
    // exists. Infinity is refused because dividing by it would wipe out the damage or the
    // interval.
    if (!(v > 0.0f) || !std::isfinite(v)) {
        r.Fail(pointer, "a factor above 0");
        return;
    }
    out = v;
}

}  // namespace

SO_PowerUP SO_PowerUP::FromJson(const nlohmann::json& json, std::string_view fileName,
                                std::vector<std::string>& errors) {
    SO_PowerUP p;
    if (!json.is_object()) {
        errors.push_back(std::string(fileName) + ": (root): expected an object with the power-up fields");
        return p;
    }
    engine::AssetReader r(json, std::string(fileName));
    ReadLength(r, "/shieldLength", p.shieldLength);
    ReadFactor(r, "/shieldPower", p.shieldPower);
    ReadLength(r, "/damageBoostLength", p.damageBoostLength);
    ReadFactor(r, "/damageBoostMultiplication", p.damageBoostMultiplication);
    ReadLength(r, "/rateLength", p.rateLength);
    ReadFactor(r, "/rateMultiplication", p.rateMultiplication);
    if (!r.At("/HpHealPercantage")) {
        r.Fail("/HpHealPercantage", "a whole percentage 0..100 (field missing)");
    } else if (int v = 0; r.Read("/HpHealPercantage", v)) {
        // An out-of-range heal is reported but still used at the nearest limit: 120 becomes 100
        // and -5 becomes 0.
        if (v < 0 || v > 100) r.Fail("/HpHealPercantage", "a whole percentage 0..100");
        p.HpHealPercantage = std::clamp(v, 0, 100);
    }
    for (const std::string& e : r.errors()) errors.push_back(e);
    return p;
}

std::shared_ptr<const SO_PowerUP> SO_PowerUP::Load(const engine::Resources& resources,
                                                   std::string_view path) {
    // Keyed by the file, so engines reading different asset folders never share a stale entry.
    const std::string file = resources.FileOf(path);
    auto& cache = Cache();
    if (auto it = cache.find(file); it != cache.end()) return it->second;
    std::string error;
    std::shared_ptr<const SO_PowerUP> result;
    if (auto json = resources.LoadJson(path, &error)) {
        std::vector<std::string> errors;
        const SO_PowerUP p = FromJson(*json, file, errors);
        for (const std::string& e : errors) engine::Log::Warning("SA: " + e);
        result = std::make_shared<const SO_PowerUP>(p);
    } else {
        engine::Log::Warning("SA: " + error + " (power-up tuning: using the built-in values)");
        result = std::make_shared<const SO_PowerUP>(Defaults());
    }
    // The fallback is cached too, so a file that appears later is picked up only after ClearCache.
    cache.emplace(file, result);
    return result;
}

void SO_PowerUP::ClearCache() {
    Cache().clear();
}

// A shield power of 2 turns a hit of 20 into 10, and a rate factor of 2 turns a 4 s attack
// interval into 2 s.
SO_PowerUP SO_PowerUP::Defaults() {
    SO_PowerUP p;
    p.shieldLength = 6.0f, p.shieldPower = 2.0f;
    p.damageBoostLength = 6.0f, p.damageBoostMultiplication = 2.0f;
    p.rateLength = 6.0f, p.rateMultiplication = 2.0f;
    p.HpHealPercantage = 35;
    return p;
}

}  // namespace game
