// SaveFile: the save record as one MS-NRBF (.NET binary serialisation) stream, its strict reader,
// and the save file on disk (atomic writes; a damaged file is moved aside, never trusted).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/frame/SaveData.h"

namespace game {

// Names written into the stream. The library is the game's own; the reader accepts any library
// name (saves of earlier builds carry "Assembly-CSharp, Version=0.0.0.0, ..."); the class name and the
// list's element type are checked.
inline constexpr std::string_view kSaveLibraryName = "Magbots, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
inline constexpr std::string_view kSaveClassName = "StandardAssets.SaveData";
inline constexpr std::string_view kSaveListTypeName =
    "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";

// Files larger than this are refused unread (a real save is under 500 bytes).
inline constexpr std::size_t kMaxSaveFileBytes = 64 * 1024;

// The stream of one record: header, library, class with members and types, end. Deterministic:
// equal records give equal bytes.
std::vector<std::uint8_t> EncodeSaveData(const SaveData& data);

enum class SaveReadStatus {
    Ok,
    Truncated,    // the stream ends inside a record
    Malformed,    // not a valid stream of the accepted layout (record type, header, lengths, values)
    WrongLayout,  // a valid record of another shape: other class, member names, count or types
};

const char* ToString(SaveReadStatus status);

// Strict reader of exactly the layout EncodeSaveData writes (and the legal variations of other
// conforming writers: any library name and id, any object id, a single null written as
// ObjectNullMultiple256/ObjectNullMultiple with count 1). Never reads outside `bytes`, never
// allocates beyond its size. On Ok `out` holds the record; otherwise `out` is untouched and
// `why` says what is wrong and at which byte offset.
SaveReadStatus DecodeSaveData(std::span<const std::uint8_t> bytes, SaveData& out, std::string& why);

// The last good save, kept beside the save file: `path` + ".bak".
std::string SaveBackupPath(const std::string& path);

// Writes `path` + ".tmp" in the same folder and flushes it to the disk; then, when `path` holds a
// good record, writes that record to the backup the same way (temporary file, flush, rename); then
// renames the new file over `path`. Every file is whole at every moment: the old save and backup
// stay intact until their replacements are complete. A damaged file at `path` is moved aside (see
// QuarantineSaveFile) instead of being replaced; when it cannot be, nothing is written. On failure
// returns false with `error` set and leaves no temporary file behind.
bool WriteSaveFile(const std::string& path, const SaveData& data, std::string& error);

// Moves a damaged file aside to `path` + ".damaged-<UTC date and time>" (with "-2", "-3", ... when
// that name is taken), never replacing any file. Returns the new name; empty with `error` set when
// the file cannot be moved.
std::string QuarantineSaveFile(const std::string& path, std::string& error);

enum class SaveLoadStatus {
    Loaded,   // the file was read; `data` is its record
    Missing,  // no file; `data` is a new default record
    Damaged,  // the file could not be read or decoded
};

const char* ToString(SaveLoadStatus status);

// Where the game's record came from when the save file was damaged.
enum class SaveRecovery {
    None,         // the save file was read, or there was none (a first run)
    FromBackup,   // the last good save beside it was read
    StartedAnew,  // no good backup either: a new default record
};

struct SaveLoadResult {
    SaveLoadStatus status = SaveLoadStatus::Missing;  // of the save file itself
    SaveData data;
    std::string reason;  // why the file was refused (Damaged only)
    SaveRecovery recovery = SaveRecovery::None;
    std::string movedTo;        // where the damaged file went (empty when it stayed)
    bool keptInPlace = false;   // damaged and could not be moved aside: nothing may write over it
    std::vector<SaveValueCorrection> corrections;  // numbers brought into range (LoadSaveFile only)
};

// Reads and decodes `path` without changing anything on disk (used by tools). The numbers are
// returned as stored, in range or not.
SaveLoadResult InspectSaveFile(const std::string& path);

// The game's load. A record read is brought into range (each correction logged as a warning). A
// damaged file is reported through engine::Log::Error and moved aside under a name of its own so
// that nothing ever overwrites it, and the backup is read in its place; a damaged backup is moved
// aside too, and play starts from a new record.
SaveLoadResult LoadSaveFile(const std::string& path);

// Test seam for the failures a disk can give (full, read-only, failing). After `after` calls of
// that step succeed, the next `count` calls (every call when negative) fail with `err` as if the
// kernel had refused them; 0 as `err` clears the step. The game never calls this.
enum class SaveFileStep { CreateTemporary, Write, Flush, Replace, MoveAside };
void InjectSaveFileFault(SaveFileStep step, int err, int count = -1, int after = 0);
void ClearSaveFileFaults();

}  // namespace game
