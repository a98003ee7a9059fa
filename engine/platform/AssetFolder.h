// Where a program finds its assets: the folder given on the command line (--assets), else the one
// installed beside it (…/bin/magbots → …/share/magbots). Never a folder compiled in from the machine that
// built it; the build tree is laid out the same way (out/<preset>/share/magbots links to the source
// tree's assets), so programs run from the build tree find them by the same rule.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The folder holding the running program (from /proc/self/exe; `argv0` when that cannot be read).
// Empty when neither tells.
std::filesystem::path ProgramFolder(const char* argv0);

// Whether `folder` holds a usable asset tree: a Resources/ folder whose SettingsData.json (the asset
// everything else is reached from) reads as a JSON object. False with what is wrong in `why`.
bool CheckAssetFolder(const std::filesystem::path& folder, std::string& why);

// The asset folder to use: `explicitFolder` when not empty, else `programFolder`/`relativeToProgram`.
// The result is absolute and normalised. Empty when it is missing or damaged, with `error` one line
// naming where it looked and what was wrong.
std::string FindAssetFolder(std::string_view explicitFolder, const std::filesystem::path& programFolder,
                            std::string_view relativeToProgram, std::string& error);

// FindAssetFolder for this game's programs: the installed layout (MAGBOTS_ASSETS_FROM_PROGRAM) beside
// the running program.
std::string LocateGameAssets(std::string_view assetsOption, const char* argv0, std::string& error);

}  // namespace engine
