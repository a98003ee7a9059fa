// The shared reading of the arena's tuning assets (SO_Weapon, SO_PowerUP): one cached copy per file.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace game {

template <class T>
using TuningCache = std::map<std::string, std::shared_ptr<const T>, std::less<>>;

// T's tuning from the asset at `path`, read once per file and kept in `cache` (keyed by the file, so
// engines reading different asset folders never share a stale entry). Faulty fields keep their
// shipped values and are logged; a missing or unreadable file gives T::Defaults(), logged naming
// `what`.
template <class T>
std::shared_ptr<const T> LoadTuning(const engine::Resources& resources, std::string_view path, TuningCache<T>& cache,
                                    std::string_view what) {
    const std::string file = resources.FileOf(path);
    if (auto it = cache.find(file); it != cache.end()) return it->second;
    std::string error;
    std::shared_ptr<const T> result;
    if (auto json = resources.LoadJson(path, &error)) {
        std::vector<std::string> errors;
        result = std::make_shared<const T>(T::FromJson(*json, file, errors));
        for (const std::string& e : errors) engine::Log::Warning("SA: " + e);
    } else {
        engine::Log::Warning("SA: " + error + " (" + std::string(what) + ": using the built-in values)");
        result = std::make_shared<const T>(T::Defaults());
    }
    cache.emplace(file, result);
    return result;
}

}  // namespace game
