// Recording: what decides a session, taken at the platform boundary, and played back frame for frame.
//
// A recording holds the session's start (format and build version, who played, seed, frame step, screen size and
// safe area, a content hash of the assets folder, the data-folder files the session started from) and
// every input the platform handed the engine, each with the frame it arrived in: pointer, key and text
// events, quit, suspension changes, resizes, dialog answers and internet reachability answers. Because
// it sits at the platform boundary, any back end (window or headless) records and replays the same way.
//
// RecordingPlatform wraps the real platform while the session plays and collects the inputs;
// ReplayPlatform wraps a platform (it still pumps a window) and hands the engine the recorded inputs
// instead. Both run the game on a fixed clock (frame × frame step), so the window and headless reach the
// same result. The file format is little-endian binary with a checksum; DecodeRecording is a strict,
// bounds-checked reader that refuses anything damaged or truncated with the byte offset of the fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Platform.h"

namespace engine {

// The layout this build writes and reads. Bump it when the layout changes; older files are refused.
inline constexpr std::uint32_t kRecordingFormatVersion = 2;
// Limits of the reader (a recording beyond them is refused unread).
inline constexpr std::size_t kMaxRecordingBytes = 256u * 1024u * 1024u;
inline constexpr std::size_t kMaxRecordedFileBytes = 1024u * 1024u;  // one start file (a save is < 1 KB)
inline constexpr std::size_t kMaxRecordedFiles = 16;
// A recording may claim at most an hour plus ten seconds of session per byte of its file.
inline constexpr double kRecordingBaseSeconds = 3600.0;
inline constexpr double kRecordingSecondsPerByte = 10.0;

// A file of the data folder as the session found it.
struct RecordedFile {
    std::string name;  // plain file name inside the data folder (no folders)
    std::vector<std::uint8_t> bytes;
};

// One input the platform handed the engine, in the frame (1-based PollEvents call) it arrived in.
struct InputRecord {
    enum class Kind : std::uint8_t {
        Pointer = 1,
        Key = 2,
        Text = 3,
        Quit = 4,
        Suspended = 5,  // `flag`: the state from this frame on
        Resized = 6,    // `size`, `safeArea`: the screen from this frame on
        Dialog = 7,     // `index`: the n-th dialog shown (0-based), `answer`
        Internet = 8,   // `index`: the n-th InternetReachable call (0-based) answered `flag` (and after it)
        Checkpoint = 9, // `digest`: the session's state at a moment both runs mark (a scene activation)
    };
    enum class Answer : std::uint8_t { Positive = 0, Neutral = 1, Dismiss = 2 };

    Kind kind = Kind::Pointer;
    std::uint32_t frame = 0;
    PointerEvent pointer;
    KeyEvent key;
    std::string text;
    bool flag = false;
    std::uint32_t index = 0;
    Answer answer = Answer::Positive;
    glm::ivec2 size{0};
    SafeArea safeArea;
    std::uint64_t digest = 0;
};

struct Recording {
    std::uint32_t formatVersion = kRecordingFormatVersion;
    std::string gameVersion;          // the recording program's build version
    std::string player;               // who played: empty for a person, "persona=NAME" for the simulator's bot
    std::uint64_t seed = 0;
    double frameSeconds = 1.0 / 60.0;  // the fixed clock's step, (0, 1]
    glm::ivec2 screenSize{720, 1280};
    SafeArea safeArea{0, 0, 720, 1280};
    std::uint64_t assetsHash = 0;     // HashFolder of the assets folder
    std::vector<RecordedFile> startFiles;
    std::vector<InputRecord> records;  // frame order
    std::uint32_t frames = 0;         // frames the session ran (every record's frame is within 1..frames)
    // Digest of the data folder's files when the session ended (HashFiles); replays compare it.
    std::optional<std::uint64_t> finalHash;

    // The start file of that name, or null.
    const RecordedFile* StartFile(std::string_view name) const;
};

enum class RecordingReadStatus {
    Ok,
    Truncated,      // the bytes end inside the recording
    Malformed,      // not a recording, or a value out of range
    WrongVersion,   // a recording of another format version
    BadChecksum,    // complete and well-formed, but a byte changed since it was written
};
const char* ToString(RecordingReadStatus status);

std::vector<std::uint8_t> EncodeRecording(const Recording& recording);
// Strict reader: never reads outside `bytes`, never allocates more than their size warrants. On Ok
// `out` holds the recording; otherwise `why` says what is wrong and at which byte.
RecordingReadStatus DecodeRecording(std::span<const std::uint8_t> bytes, Recording& out, std::string& why);

// Reads and decodes a file. False with `why` ("FILE: ...") when it is missing, too large or refused.
bool LoadRecording(const std::string& path, Recording& out, std::string& why);
// Writes atomically (temporary file, then rename). False with `error` on failure.
bool SaveRecording(const std::string& path, const Recording& recording, std::string& error);

// FNV-1a 64 over every regular file below `folder` (sorted relative paths, sizes and contents).
// False with `error` when the folder cannot be read.
bool HashFolder(const std::string& folder, std::uint64_t& hash, std::string& error);
// Digest of the named files of a folder (a missing file counts as missing, not as empty).
std::uint64_t HashFiles(const std::string& folder, std::span<const std::string_view> names);
// Reads the named files of a folder that exist (as RecordedFile entries, in the given order).
std::vector<RecordedFile> ReadFiles(const std::string& folder, std::span<const std::string_view> names);
std::uint64_t Fnv1a64(std::span<const std::uint8_t> bytes, std::uint64_t hash = 0xcbf29ce484222325ull);

// Wraps the platform a session plays on and records what it hands the engine. The game sees a fixed
// clock: frame × frameSeconds.
class RecordingPlatform final : public Platform {
public:
    // `recording` holds the session's start (filled by the caller) and receives the inputs; it must
    // outlive this object.
    RecordingPlatform(Platform& inner, Recording& recording);

    std::string_view name() const override { return inner_.name(); }
    bool headless() const override { return inner_.headless(); }
    double Now() override { return static_cast<double>(frame_) * recording_.frameSeconds; }
    void PollEvents(PlatformEvents& events) override;
    void EndFrame() override { inner_.EndFrame(); }
    void SetFrameRate(int fps, bool vsync) override { inner_.SetFrameRate(fps, vsync); }
    void Vibrate(std::span<const long> durationsMs, std::span<const int> amplitudes) override {
        inner_.Vibrate(durationsMs, amplitudes);
    }
    void ShowAlert(AlertDialog dialog) override;
    bool OpenURL(std::string_view url) override { return inner_.OpenURL(url); }
    bool InternetReachable() override;
    std::string DataFolder() override { return inner_.DataFolder(); }
    glm::ivec2 ScreenSize() const override { return inner_.ScreenSize(); }
    SafeArea GetSafeArea() const override { return inner_.GetSafeArea(); }
    void WriteLog(LogLevel level, std::string_view text) override { inner_.WriteLog(level, text); }

    std::uint32_t frame() const { return frame_; }
    // Marks the session's state now (the programs call it on every scene activation); a replay checks
    // it at the same mark and frame.
    void Checkpoint(std::uint64_t digest);
    // Sets recording.frames to the frames polled so far.
    void Close() { recording_.frames = frame_; }

private:
    Platform& inner_;
    Recording& recording_;
    std::uint32_t frame_ = 0;
    std::uint32_t dialogs_ = 0;
    std::uint32_t internetCalls_ = 0;
    std::optional<bool> internet_;
    bool suspended_ = false;
};

// Wraps a platform and plays a recording into the engine: the recorded inputs on their frames, the
// recorded screen, dialog answers and reachability, the fixed clock. The inner platform still pumps
// its window (closing the window stops the replay); its own input is ignored. A replay that cannot
// follow the recording (a dialog answered that the game never showed, more frames than recorded)
// stops with `divergence()` set.
class ReplayPlatform final : public Platform {
public:
    ReplayPlatform(Platform& inner, const Recording& recording);

    std::string_view name() const override { return inner_.name(); }
    bool headless() const override { return inner_.headless(); }
    double Now() override { return static_cast<double>(frame_) * recording_.frameSeconds; }
    void PollEvents(PlatformEvents& events) override;
    void EndFrame() override { inner_.EndFrame(); }
    void SetFrameRate(int fps, bool vsync) override { inner_.SetFrameRate(fps, vsync); }
    void Vibrate(std::span<const long> durationsMs, std::span<const int> amplitudes) override {
        inner_.Vibrate(durationsMs, amplitudes);
    }
    void ShowAlert(AlertDialog dialog) override;
    bool OpenURL(std::string_view url) override { return inner_.OpenURL(url); }
    bool InternetReachable() override;
    std::string DataFolder() override { return inner_.DataFolder(); }
    glm::ivec2 ScreenSize() const override { return size_; }
    SafeArea GetSafeArea() const override { return safeArea_; }
    void WriteLog(LogLevel level, std::string_view text) override { inner_.WriteLog(level, text); }

    std::uint32_t frame() const { return frame_; }
    // Every recorded frame has been handed out.
    bool finished() const { return frame_ >= recording_.frames; }
    // The window was closed during the replay.
    bool stoppedByWindow() const { return stoppedByWindow_; }
    const std::string& divergence() const { return divergence_; }
    // The replay's state at the next mark: it must come in the recorded frame with the recorded digest,
    // else the replay diverged (and quits at the next poll).
    void Checkpoint(std::uint64_t digest);

private:
    void Diverge(std::string why);

    Platform& inner_;
    const Recording& recording_;
    PlatformEvents scratch_;  // the inner platform's own events (window pumping), dropped
    std::size_t next_ = 0;    // next record to hand out
    std::uint32_t frame_ = 0;
    std::uint32_t internetCalls_ = 0;
    bool internet_ = true;
    bool suspended_ = false;
    bool stoppedByWindow_ = false;
    glm::ivec2 size_;
    SafeArea safeArea_;
    std::vector<std::optional<AlertDialog>> dialogs_;  // by the order they were shown
    std::vector<std::size_t> internetRecords_;          // indices into records, in call order
    std::size_t nextInternet_ = 0;
    std::vector<std::size_t> checkpoints_;              // indices into records
    std::size_t nextCheckpoint_ = 0;
    std::string divergence_;
};

}  // namespace engine
