// Recording and replaying sessions in the programs (magbots --record/--replay, magbots-sim --record):
// what a recording's start holds, the checks a replay makes before and after it plays, and the game
// trace both programs print (scene activations and panel switches).
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "engine/platform/Recording.h"

namespace engine {
class Engine;
}

namespace replay {

// The data-folder files that decide how a session starts and what it leaves behind: the save record
// and the sound settings (the analytics logs only grow and decide nothing).
std::span<const std::string_view> SessionFiles();

// Fills the start of a recording: this build's version, the seed, the frame step, the assets folder's
// hash and the session files found in `dataDir`. False with `error` when the assets cannot be hashed.
bool BeginRecording(engine::Recording& recording, const std::string& assetDir, const std::string& dataDir,
                    std::uint64_t seed, double frameSeconds, std::string& error);
// After the session, once its engine is gone (the game saves on its way out): the frame count and the
// final digest of the session files, written to `path`.
bool FinishRecording(engine::Recording& recording, engine::RecordingPlatform& platform, const std::string& dataDir,
                     const std::string& path, std::string& error);

// Loads a recording and checks that this build can replay it: a sound file of this format (the reader),
// the same build version and the same assets. False with a message that says what differs.
bool OpenReplay(const std::string& path, const std::string& assetDir, engine::Recording& recording, std::string& why);
// The data folder of a replay. An empty `dataDir` becomes a fresh temporary folder holding the
// recording's start files (`own` set: the caller removes it). A given folder must hold exactly the
// start files (the same save, or none as in the recording); otherwise false with the difference.
bool PrepareReplayFolder(const engine::Recording& recording, std::string& dataDir, bool& own, std::string& why);
// After the replay, once its engine is gone: the replay went through every recorded frame without
// diverging and left the same session files. False with the reason otherwise. `windowClosed` (a
// window replay closed early) is reported in `why` but is not a divergence.
bool CheckReplayEnd(const engine::Recording& recording, const engine::ReplayPlatform& platform,
                    const std::string& dataDir, std::string& why);

// Marks every scene activation with the digest of the session files: into the recording (recorder),
// or checked against it (player), so a replay that drifts is stopped at the first attempt that differs
// instead of at the end. Either pointer may be null. `dataDir` must outlive the engine's scenes.
void MarkSceneActivations(engine::Engine& engine, engine::RecordingPlatform* recorder, engine::ReplayPlatform* player,
                          std::string dataDir);

// Prints "scene N at T" on each scene activation and "panel NAME on|off" on each panel switch to `out`
// (the programs' --trace). RemoveGameTrace unhooks the panel callback (process-wide).
void InstallGameTrace(engine::Engine& engine, std::FILE* out);
void RemoveGameTrace();

}  // namespace replay
