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

// Writes `path` + ".tmp" in the same folder, flushes it to the disk and renames it over `path`:
// the old file stays intact until the new one is complete. On failure returns false with `error`
// set and leaves no temporary file behind.
bool WriteSaveFile(const std::string& path, const SaveData& data, std::string& error);

enum class SaveLoadStatus {
    Loaded,   // the file was read; `data` is its record
    Missing,  // no file; `data` is a new default record
    Damaged,  // the file could not be read or decoded; `data` is a new default record
};

const char* ToString(SaveLoadStatus status);

struct SaveLoadResult {
    SaveLoadStatus status = SaveLoadStatus::Missing;
    SaveData data;
    std::string reason;  // why the file was refused (Damaged only)
};

// Reads and decodes `path` without changing anything on disk (used by tools).
SaveLoadResult InspectSaveFile(const std::string& path);

// The game's load: as InspectSaveFile, but a damaged file is reported through engine::Log::Error
// and moved aside to `path` + ".damaged" (replacing an older one) so the next save does not
// destroy what may still be recovered by hand.
SaveLoadResult LoadSaveFile(const std::string& path);

}  // namespace game
