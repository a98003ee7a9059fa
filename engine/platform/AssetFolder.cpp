/*
 * Finds the game's asset folder, either the one given by option or one at a fixed path relative to
 * the running program. LocateGameAssets picks the source, ProgramFolder resolves the executable's
 * directory, and FindAssetFolder builds one candidate and has CheckAssetFolder test it. An empty
 * result means failure, with the reason in error.
 */
#include "engine/platform/AssetFolder.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/Resources.h"
#include "magbots/BuildInfo.h"

namespace engine {

namespace fs = std::filesystem;

fs::path ProgramFolder(const char* argv0) {
    std::error_code ec;
#ifdef __linux__
    // This link names the running binary whatever argv0 or the working directory says; if it
    // cannot be read, argv0 is tried instead.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && self.is_absolute()) return self.parent_path();
#endif
    if (!argv0 || !*argv0) return {};
    const std::string name(argv0);
    // A bare name was found through PATH: nothing to go by.
    if (name.find('/') == std::string::npos) return {};
    // A relative name is resolved against the current directory, so this must run before anything
    // changes it. Symlinks are followed, giving the folder of the real binary and not of a link to
    // it.
    const fs::path resolved = fs::weakly_canonical(fs::absolute(name, ec), ec);
    if (ec) return {};
    return resolved.parent_path();
}

bool CheckAssetFolder(const fs::path& folder, std::string& why) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        why = fs::exists(folder, ec) ? "not a folder" : "no such folder";
        return false;
    }
    const fs::path resources = folder / "Resources";
    if (!fs::is_directory(resources, ec)) {
        why = "it has no Resources/ folder";
        return false;
    }
    const fs::path settings = resources / "SettingsData.json";
    std::ifstream in(settings, std::ios::binary);
    if (!in) {
        why = "Resources/SettingsData.json is missing or unreadable";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    const auto json = Resources::ParseJson(text.str(), "Resources/SettingsData.json", &error);
    if (!json) {
        why = error;
        return false;
    }
    if (!json->is_object()) {
        why = "Resources/SettingsData.json is not a settings object";
        return false;
    }
    return true;
}

std::string FindAssetFolder(std::string_view explicitFolder, const fs::path& programFolder,
                            std::string_view relativeToProgram, std::string& error) {
    std::error_code ec;
    fs::path candidate;
    std::string how;
    if (!explicitFolder.empty()) {
        candidate = fs::absolute(fs::path(explicitFolder), ec);
        how = "given with --assets";
    } else if (programFolder.empty()) {
        error = "cannot tell where this program is installed, so cannot find its assets; give --assets DIR";
        return {};
    } else {
        candidate = programFolder / fs::path(relativeToProgram);
        how = "beside the program";
    }
    // Works on the text alone, without following symlinks: /opt/game/bin/../share becomes
    // /opt/game/share.
    candidate = candidate.lexically_normal();
    std::string why;
    if (!CheckAssetFolder(candidate, why)) {
        error = "no usable assets in " + candidate.string() + " (" + how + "): " + why;
        if (explicitFolder.empty()) error += "; reinstall the game or give --assets DIR";
        return {};
    }
    // Trailing slashes are dropped so callers can append "/name"; the size test keeps a bare "/"
    // from becoming empty, which would read as failure.
    std::string folder = candidate.string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string LocateGameAssets(std::string_view assetsOption, const char* argv0, std::string& error) {
    // With an option given, the program folder is never looked up, and a bad folder is an error
    // with no fallback to the installed assets.
    return FindAssetFolder(assetsOption, assetsOption.empty() ? ProgramFolder(argv0) : fs::path{},
                           MAGBOTS_ASSETS_FROM_PROGRAM, error);
}

}  // namespace engine
