#include "engine/platform/Recording.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace engine {

namespace {

// File layout (little-endian):
//   "MAGBOTSR" | u32 format | str16 gameVersion | u64 seed | f64 frameSeconds | i32 w, h | f32 safe x, y, w, h
//   | u64 assetsHash | u16 fileCount { str16 name | u32 size | bytes } | u32 recordCount { u8 kind | u32 frame
//   | payload } | u32 frames | u8 hasFinal | u64 finalHash | u64 FNV-1a of every byte before it
constexpr char kMagic[8] = {'M', 'A', 'G', 'B', 'O', 'T', 'S', 'R'};
// Limits for reading: a longer name or text is refused as damaged even when the file does hold
// that many bytes.
constexpr std::size_t kMaxNameBytes = 255;
constexpr std::size_t kMaxTextBytes = 4096;
constexpr int kMaxScreen = 16384;

// Appends values by shifting, so the bytes do not depend on the host's byte order: U16(0x1234)
// appends 0x34, then 0x12. Signed and floating-point values go through their unsigned bit pattern
// and so come back bit for bit.
class Writer {
public:
    std::vector<std::uint8_t> out;
    void Bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    void U8(std::uint8_t v) { out.push_back(v); }
    void U16(std::uint16_t v) {
        for (int i = 0; i < 2; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void U64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
    void F64(double v) { U64(std::bit_cast<std::uint64_t>(v)); }
    // The count has two bytes, so at most 65535 bytes of the string are written; count and content
    // always agree.
    void Str16(std::string_view s) {
        const std::size_t n = std::min<std::size_t>(s.size(), 0xFFFF);
        U16(static_cast<std::uint16_t>(n));
        Bytes(s.data(), n);
    }
};

// Reads from a span; the first failure sticks (status and message) and every later read yields zero.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
    bool ok() const { return status_ == RecordingReadStatus::Ok; }
    RecordingReadStatus status() const { return status_; }
    const std::string& why() const { return why_; }
    std::size_t offset() const { return at_; }
    std::size_t left() const { return b_.size() - at_; }

    // Reads call this before they touch b_, so at_ never passes the end and left() cannot wrap
    // below zero. It does not advance. `what` completes the message, as in "ends inside the seed".
    bool Need(std::size_t n, const char* what) {
        if (!ok()) return false;
        if (left() < n) {
            Fail(RecordingReadStatus::Truncated, std::string("ends inside ") + what);
            return false;
        }
        return true;
    }
    // Keeps the first failure only, since later ones tend to follow from it. The offset is where
    // reading stands now: for a value that was read and then rejected, that is just past the
    // value.
    void Fail(RecordingReadStatus s, std::string message) {
        if (!ok()) return;
        status_ = s;
        why_ = "byte " + std::to_string(at_) + ": " + message;
    }
    // Builds the value from its lowest byte up, so 0x34 0x12 gives 0x1234. `n` must be at most 8,
    // or the shift would exceed 63 bits. A failed read returns 0 and leaves at_ where it was.
    std::uint64_t UInt(std::size_t n, const char* what) {
        if (!Need(n, what)) return 0;
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(b_[at_ + i]) << (8 * i);
        at_ += n;
        return v;
    }
    std::uint8_t U8(const char* what) { return static_cast<std::uint8_t>(UInt(1, what)); }
    std::uint16_t U16(const char* what) { return static_cast<std::uint16_t>(UInt(2, what)); }
    std::uint32_t U32(const char* what) { return static_cast<std::uint32_t>(UInt(4, what)); }
    std::uint64_t U64(const char* what) { return UInt(8, what); }
    std::int32_t I32(const char* what) { return static_cast<std::int32_t>(U32(what)); }
    float F32(const char* what) { return std::bit_cast<float>(U32(what)); }
    double F64(const char* what) { return std::bit_cast<double>(U64(what)); }
    // The limit is tested before the bytes left, so an oversized count is Malformed and one the
    // file cannot fill is Truncated. With a limit of 4096, a count of 5000 is refused even if 5000
    // bytes follow. `out` is untouched on failure.
    bool Str(std::size_t n, std::size_t limit, std::string& out, const char* what) {
        if (n > limit) {
            Fail(RecordingReadStatus::Malformed, std::string(what) + " of " + std::to_string(n) + " bytes (at most " +
                                                     std::to_string(limit) + ")");
            return false;
        }
        if (!Need(n, what)) return false;
        out.assign(reinterpret_cast<const char*>(b_.data() + at_), n);
        at_ += n;
        return true;
    }
    bool Blob(std::size_t n, std::size_t limit, std::vector<std::uint8_t>& out, const char* what) {
        if (n > limit) {
            Fail(RecordingReadStatus::Malformed, std::string(what) + " of " + std::to_string(n) + " bytes (at most " +
                                                     std::to_string(limit) + ")");
            return false;
        }
        // This also bounds the allocation: assign never copies more than the input itself holds.
        if (!Need(n, what)) return false;
        out.assign(b_.begin() + static_cast<std::ptrdiff_t>(at_), b_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
        at_ += n;
        return true;
    }

private:
    std::span<const std::uint8_t> b_;
    std::size_t at_ = 0;
    RecordingReadStatus status_ = RecordingReadStatus::Ok;
    std::string why_;
};

bool Finite(float v) { return std::isfinite(v); }
// Pointer coordinates and safe-area insets stay within a generous band around any screen.
bool Plausible(float v) { return Finite(v) && std::fabs(v) <= 1.0e6f; }

// Writes the kind and frame (5 bytes), then only the fields this kind uses. A Pointer takes 5 + 1
// + 4 + 4 + 4 = 18 bytes, a Quit just 5. A field added or moved here needs the same change in
// ReadRecord, and a new format version so that older files are not misread.
void WriteRecord(Writer& w, const InputRecord& r) {
    w.U8(static_cast<std::uint8_t>(r.kind));
    w.U32(r.frame);
    switch (r.kind) {
        case InputRecord::Kind::Pointer:
            w.U8(static_cast<std::uint8_t>(r.pointer.phase));
            w.I32(r.pointer.fingerId);
            w.F32(r.pointer.position.x);
            w.F32(r.pointer.position.y);
            break;
        case InputRecord::Kind::Key:
            w.I32(r.key.key);
            w.U8(r.key.down ? 1 : 0);
            w.U8(r.key.repeat ? 1 : 0);
            break;
        case InputRecord::Kind::Text: w.Str16(r.text); break;
        case InputRecord::Kind::Quit: break;
        case InputRecord::Kind::Suspended: w.U8(r.flag ? 1 : 0); break;
        case InputRecord::Kind::Resized:
            w.I32(r.size.x);
            w.I32(r.size.y);
            w.F32(r.safeArea.x);
            w.F32(r.safeArea.y);
            w.F32(r.safeArea.width);
            w.F32(r.safeArea.height);
            break;
        case InputRecord::Kind::Dialog:
            w.U32(r.index);
            w.U8(static_cast<std::uint8_t>(r.answer));
            break;
        case InputRecord::Kind::Internet:
            w.U32(r.index);
            w.U8(r.flag ? 1 : 0);
            break;
        case InputRecord::Kind::Checkpoint: w.U64(r.digest); break;
    }
}

// Accepts only 0 and 1, so a damaged flag is reported instead of passing as true. `out` keeps its
// value on failure.
bool ReadBool(Reader& r, const char* what, bool& out) {
    const std::uint8_t v = r.U8(what);
    if (!r.ok()) return false;
    if (v > 1) {
        r.Fail(RecordingReadStatus::Malformed, std::string(what) + " must be 0 or 1, not " + std::to_string(v));
        return false;
    }
    out = v == 1;
    return true;
}

// Serves both the file header and Resized records. Values are read in groups with one ok() test
// after each group, which is enough because a failed read sticks and the reads after it yield
// zero.
bool ReadScreen(Reader& r, glm::ivec2& size, SafeArea& area) {
    size.x = r.I32("the screen width");
    size.y = r.I32("the screen height");
    if (!r.ok()) return false;
    if (size.x < 1 || size.y < 1 || size.x > kMaxScreen || size.y > kMaxScreen) {
        r.Fail(RecordingReadStatus::Malformed, "screen size " + std::to_string(size.x) + "x" + std::to_string(size.y) +
                                                   " outside 1..16384");
        return false;
    }
    area.x = r.F32("the safe area");
    area.y = r.F32("the safe area");
    area.width = r.F32("the safe area");
    area.height = r.F32("the safe area");
    if (!r.ok()) return false;
    // Plausible turns down NaN, which the `< 0` tests alone would let through. x and y may be
    // negative, and width and height may be 0.
    if (!Plausible(area.x) || !Plausible(area.y) || !Plausible(area.width) || !Plausible(area.height) ||
        area.width < 0.0f || area.height < 0.0f) {
        r.Fail(RecordingReadStatus::Malformed, "the safe area is not a finite rectangle");
        return false;
    }
    return true;
}

// `previousFrame` is the frame of the record before, or 0 for the first. Frames may repeat but not
// fall, because ReplayPlatform walks the records once and stops at the first one of another frame:
// after frames 3, 3, 7 a record of frame 5 is refused. Frame 0 is refused too, since replay counts
// from 1 and would never get past it.
bool ReadRecord(Reader& r, InputRecord& out, std::uint32_t previousFrame) {
    const std::size_t start = r.offset();
    const std::uint8_t kind = r.U8("a record's kind");
    out.frame = r.U32("a record's frame");
    if (!r.ok()) return false;
    if (kind < 1 || kind > 9) {
        r.Fail(RecordingReadStatus::Malformed, "unknown record kind " + std::to_string(kind) + " (record at byte " +
                                                   std::to_string(start) + ")");
        return false;
    }
    if (out.frame < 1 || out.frame < previousFrame) {
        r.Fail(RecordingReadStatus::Malformed, "record frame " + std::to_string(out.frame) + " goes back before frame " +
                                                   std::to_string(std::max<std::uint32_t>(previousFrame, 1)));
        return false;
    }
    out.kind = static_cast<InputRecord::Kind>(kind);
    switch (out.kind) {
        case InputRecord::Kind::Pointer: {
            const std::uint8_t phase = r.U8("a pointer's phase");
            out.pointer.fingerId = r.I32("a pointer's finger");
            out.pointer.position.x = r.F32("a pointer's position");
            out.pointer.position.y = r.F32("a pointer's position");
            if (!r.ok()) return false;
            // The phase stays a plain number until it is known to be in range. Cancel (3) is the
            // last enumerator; a phase added after it needs this bound moved.
            if (phase > static_cast<std::uint8_t>(PointerEvent::Phase::Cancel)) {
                r.Fail(RecordingReadStatus::Malformed, "pointer phase " + std::to_string(phase) + " (0..3)");
                return false;
            }
            if (out.pointer.fingerId < 0 || out.pointer.fingerId > 255) {
                r.Fail(RecordingReadStatus::Malformed, "finger id " + std::to_string(out.pointer.fingerId) + " (0..255)");
                return false;
            }
            if (!Plausible(out.pointer.position.x) || !Plausible(out.pointer.position.y)) {
                r.Fail(RecordingReadStatus::Malformed, "a pointer position that is not a finite pixel");
                return false;
            }
            out.pointer.phase = static_cast<PointerEvent::Phase>(phase);
            return true;
        }
        case InputRecord::Kind::Key:
            out.key.key = r.I32("a key");
            // The key code is taken as it is; only the two flags are checked. && reads them in the
            // order WriteRecord wrote them.
            return ReadBool(r, "a key's down flag", out.key.down) && ReadBool(r, "a key's repeat flag", out.key.repeat);
        case InputRecord::Kind::Text: {
            const std::uint16_t n = r.U16("a text's length");
            return r.ok() && r.Str(n, kMaxTextBytes, out.text, "a typed text");
        }
        case InputRecord::Kind::Quit: return true;
        case InputRecord::Kind::Suspended: return ReadBool(r, "a suspension flag", out.flag);
        case InputRecord::Kind::Resized: return ReadScreen(r, out.size, out.safeArea);
        case InputRecord::Kind::Dialog: {
            out.index = r.U32("a dialog's number");
            const std::uint8_t answer = r.U8("a dialog's answer");
            if (!r.ok()) return false;
            if (answer > 2) {
                r.Fail(RecordingReadStatus::Malformed, "dialog answer " + std::to_string(answer) + " (0..2)");
                return false;
            }
            out.answer = static_cast<InputRecord::Answer>(answer);
            return true;
        }
        case InputRecord::Kind::Internet:
            out.index = r.U32("a reachability call's number");
            return r.ok() && ReadBool(r, "a reachability answer", out.flag);
        case InputRecord::Kind::Checkpoint:
            out.digest = r.U64("a checkpoint's digest");
            return r.ok();
    }
    return false;
}

// Returns true only when the whole file was read. The size is asked first, so a file over `limit`
// is refused before memory is set aside; comparing the count afterwards catches a failed read or a
// file that shrank in between. An empty file succeeds with `out` empty. After a failure `out` may
// hold old or partial bytes and must not be used.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out, std::size_t limit) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > limit) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.resize(static_cast<std::size_t>(size));
    if (size > 0) in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
    return static_cast<std::uint64_t>(in.gcount()) == size;
}

}  // namespace

// Returns the first match, or null when no file of that name was recorded. The pointer leads into
// startFiles, so it does not survive files being added or removed there.
const RecordedFile* Recording::StartFile(std::string_view name) const {
    for (const RecordedFile& f : startFiles)
        if (f.name == name) return &f;
    return nullptr;
}

// The words are chosen to follow "recording " in LoadRecording's message.
const char* ToString(RecordingReadStatus status) {
    switch (status) {
        case RecordingReadStatus::Ok: return "ok";
        case RecordingReadStatus::Truncated: return "truncated";
        case RecordingReadStatus::Malformed: return "damaged";
        case RecordingReadStatus::WrongVersion: return "of another format version";
        case RecordingReadStatus::BadChecksum: return "damaged (checksum)";
    }
    return "?";
}

// `hash` is the running state: passing one result into the next call gives the same value as
// hashing both pieces in one go, which HashFolder and HashFiles rely on. An empty span returns it
// unchanged. Changing the xor-then-multiply order would make the checksum of every existing
// recording fail.
std::uint64_t Fnv1a64(std::span<const std::uint8_t> bytes, std::uint64_t hash) {
    for (std::uint8_t b : bytes) {
        hash ^= b;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::vector<std::uint8_t> EncodeRecording(const Recording& rec) {
    Writer w;
    w.out.reserve(256 + rec.records.size() * 18);
    w.Bytes(kMagic, sizeof kMagic);
    w.U32(rec.formatVersion);
    w.Str16(rec.gameVersion);
    w.Str16(rec.player);
    w.U64(rec.seed);
    w.F64(rec.frameSeconds);
    w.I32(rec.screenSize.x);
    w.I32(rec.screenSize.y);
    w.F32(rec.safeArea.x);
    w.F32(rec.safeArea.y);
    w.F32(rec.safeArea.width);
    w.F32(rec.safeArea.height);
    w.U64(rec.assetsHash);
    w.U16(static_cast<std::uint16_t>(rec.startFiles.size()));
    for (const RecordedFile& f : rec.startFiles) {
        w.Str16(f.name);
        w.U32(static_cast<std::uint32_t>(f.bytes.size()));
        w.Bytes(f.bytes.data(), f.bytes.size());
    }
    w.U32(static_cast<std::uint32_t>(rec.records.size()));
    for (const InputRecord& r : rec.records) WriteRecord(w, r);
    w.U32(rec.frames);
    w.U8(rec.finalHash ? 1 : 0);
    w.U64(rec.finalHash.value_or(0));
    w.U64(Fnv1a64(w.out));
    return std::move(w.out);
}

RecordingReadStatus DecodeRecording(std::span<const std::uint8_t> bytes, Recording& out, std::string& why) {
    auto refuse = [&](const Reader& r) {
        why = r.why();
        return r.status();
    };
    if (bytes.size() > kMaxRecordingBytes) {
        why = "larger than " + std::to_string(kMaxRecordingBytes) + " bytes";
        return RecordingReadStatus::Malformed;
    }
    Reader r(bytes);
    if (!r.Need(sizeof kMagic, "the file's signature")) return refuse(r);
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        why = "byte 0: not a Magbots recording (no MAGBOTSR signature)";
        return RecordingReadStatus::Malformed;
    }
    r.UInt(4, "");  // skip the signature's first half...
    r.UInt(4, "");  // ...and its second
    Recording rec;
    rec.formatVersion = r.U32("the format version");
    if (!r.ok()) return refuse(r);
    if (rec.formatVersion != kRecordingFormatVersion) {
        why = "recording format " + std::to_string(rec.formatVersion) + ", this build reads format " +
              std::to_string(kRecordingFormatVersion);
        return RecordingReadStatus::WrongVersion;
    }
    const std::uint16_t versionLength = r.U16("the build version");
    if (!r.Str(versionLength, kMaxNameBytes, rec.gameVersion, "the build version")) return refuse(r);
    const std::uint16_t playerLength = r.U16("the player");
    if (!r.Str(playerLength, kMaxNameBytes, rec.player, "the player")) return refuse(r);
    rec.seed = r.U64("the seed");
    rec.frameSeconds = r.F64("the frame step");
    if (!r.ok()) return refuse(r);
    if (!(rec.frameSeconds > 0.0 && rec.frameSeconds <= 1.0)) {
        r.Fail(RecordingReadStatus::Malformed, "frame step " + std::to_string(rec.frameSeconds) + " s outside (0, 1]");
        return refuse(r);
    }
    if (!ReadScreen(r, rec.screenSize, rec.safeArea)) return refuse(r);
    rec.assetsHash = r.U64("the assets hash");
    const std::uint16_t files = r.U16("the start files' count");
    if (!r.ok()) return refuse(r);
    if (files > kMaxRecordedFiles) {
        r.Fail(RecordingReadStatus::Malformed, std::to_string(files) + " start files (at most 16)");
        return refuse(r);
    }
    for (std::uint16_t i = 0; i < files; ++i) {
        RecordedFile f;
        const std::uint16_t nameLength = r.U16("a start file's name");
        if (!r.Str(nameLength, kMaxNameBytes, f.name, "a start file's name")) return refuse(r);
        if (f.name.empty() || f.name == "." || f.name == ".." || f.name.find_first_of("/\\") != std::string::npos ||
            f.name.find('\0') != std::string::npos) {
            r.Fail(RecordingReadStatus::Malformed, "start file name \"" + f.name + "\" is not a plain file name");
            return refuse(r);
        }
        const std::uint32_t size = r.U32("a start file's size");
        if (!r.Blob(size, kMaxRecordedFileBytes, f.bytes, "a start file")) return refuse(r);
        rec.startFiles.push_back(std::move(f));
    }
    const std::uint32_t count = r.U32("the record count");
    if (!r.ok()) return refuse(r);
    // Every record takes at least 5 bytes: a count beyond what is left is a lie, not a reason to reserve.
    if (count > r.left() / 5) {
        r.Fail(RecordingReadStatus::Truncated, std::to_string(count) + " records announced, the rest of the file holds at most " +
                                                   std::to_string(r.left() / 5));
        return refuse(r);
    }
    rec.records.reserve(count);
    std::uint32_t previous = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        InputRecord rr;
        if (!ReadRecord(r, rr, previous)) return refuse(r);
        previous = rr.frame;
        rec.records.push_back(std::move(rr));
    }
    rec.frames = r.U32("the frame count");
    bool hasFinal = false;
    if (!ReadBool(r, "the final-state flag", hasFinal)) return refuse(r);
    const std::uint64_t finalHash = r.U64("the final state");
    if (!r.ok()) return refuse(r);
    if (!hasFinal && finalHash != 0) {
        r.Fail(RecordingReadStatus::Malformed, "a final state without its flag");
        return refuse(r);
    }
    if (hasFinal) rec.finalHash = finalHash;
    // The session's length is bounded by the file's: a played session hands the engine an input every
    // few frames, so hours of play make a large file. A few bytes claiming 2^32 - 1 frames would
    // replay for days.
    const double seconds = static_cast<double>(rec.frames) * rec.frameSeconds;
    const double allowed =
        kRecordingBaseSeconds + kRecordingSecondsPerByte * static_cast<double>(bytes.size());
    if (seconds > allowed) {
        r.Fail(RecordingReadStatus::Malformed,
               std::to_string(rec.frames) + " frames (" + std::to_string(static_cast<long long>(seconds)) +
                   " s) in a file of " + std::to_string(bytes.size()) + " bytes: at most " +
                   std::to_string(static_cast<long long>(allowed)) + " s fit it");
        return refuse(r);
    }
    if (previous > rec.frames) {
        r.Fail(RecordingReadStatus::Malformed, "a record in frame " + std::to_string(previous) + " of a session of " +
                                                   std::to_string(rec.frames) + " frames");
        return refuse(r);
    }
    const std::size_t body = r.offset();
    const std::uint64_t checksum = r.U64("the checksum");
    if (!r.ok()) return refuse(r);
    if (r.left() != 0) {
        r.Fail(RecordingReadStatus::Malformed, std::to_string(r.left()) + " bytes after the end");
        return refuse(r);
    }
    if (checksum != Fnv1a64(bytes.first(body))) {
        why = "the checksum does not match its contents (changed after it was written)";
        return RecordingReadStatus::BadChecksum;
    }
    out = std::move(rec);
    why.clear();
    return RecordingReadStatus::Ok;
}

// Reports each failure as one line starting with the path. `out` changes only on success, and
// `why` is left alone then. A folder at `path` counts as no such recording.
bool LoadRecording(const std::string& path, Recording& out, std::string& why) {
    std::vector<std::uint8_t> bytes;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        why = path + ": no such recording";
        return false;
    }
    if (!ReadWholeFile(path, bytes, kMaxRecordingBytes)) {
        why = path + ": cannot be read (or larger than " + std::to_string(kMaxRecordingBytes) + " bytes)";
        return false;
    }
    std::string detail;
    const RecordingReadStatus status = DecodeRecording(bytes, out, detail);
    if (status != RecordingReadStatus::Ok) {
        why = path + ": recording " + ToString(status) + ": " + detail;
        return false;
    }
    return true;
}

// Writes to a neighbouring .tmp file and renames it over `path` once it is complete, so a failed
// write leaves an earlier recording in place. The temporary lies in the same folder because a
// rename generally cannot cross file systems.
bool SaveRecording(const std::string& path, const Recording& recording, std::string& error) {
    const std::vector<std::uint8_t> bytes = EncodeRecording(recording);
    const std::string temporary = path + ".tmp";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) {
        error = temporary + ": cannot be written";
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Runs after a short write too, so the handle is released. Its result matters because buffered
    // bytes may be handed to the system only now, and that can fail.
    const bool closed = std::fclose(f) == 0;
    std::error_code ec;
    if (!written || !closed) {
        std::filesystem::remove(temporary, ec);
        error = temporary + ": write failed";
        return false;
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        error = path + ": cannot be replaced";
        return false;
    }
    return true;
}

// Combines the relative name, size and contents of the regular files found below `folder`. Names
// are relative and use forward slashes, so a tree gives the same hash wherever it is placed. Empty
// folders do not count. `hash` is set only on success.
bool HashFolder(const std::string& folder, std::uint64_t& hash, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path root(folder);
    if (!fs::is_directory(root, ec)) {
        error = folder + ": not a folder";
        return false;
    }
    std::vector<std::string> files;
    // Linked folders are entered, so a tree put together from links hashes like the files it
    // points to.
    for (fs::recursive_directory_iterator it(root, fs::directory_options::follow_directory_symlink, ec), end;
         !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), root, ec).generic_string());
    }
    if (ec) {
        error = folder + ": cannot be listed: " + ec.message();
        return false;
    }
    // Directory iteration has no defined order; without the sort the same tree could hash
    // differently on two machines.
    std::sort(files.begin(), files.end());
    std::uint64_t h = 0xcbf29ce484222325ull;
    std::vector<std::uint8_t> bytes;
    for (const std::string& name : files) {
        if (!ReadWholeFile(root / name, bytes, std::size_t(1) << 30)) {
            error = (root / name).string() + ": cannot be read";
            return false;
        }
        h = Fnv1a64({reinterpret_cast<const std::uint8_t*>(name.data()), name.size() + 0}, h);
        // Marks the end of the name and the length of the contents. Without it, file `a` holding
        // `bc` and file `ab` holding `c` would feed the same bytes to the hash. The size follows
        // the zero byte, lowest byte first (258 gives 2, 1, 0, 0), and the 1 GiB reading limit
        // keeps it within four bytes.
        const std::uint8_t separator[9] = {0,
                                           static_cast<std::uint8_t>(bytes.size()),
                                           static_cast<std::uint8_t>(bytes.size() >> 8),
                                           static_cast<std::uint8_t>(bytes.size() >> 16),
                                           static_cast<std::uint8_t>(bytes.size() >> 24),
                                           0, 0, 0, 0};
        h = Fnv1a64(separator, h);
        h = Fnv1a64(bytes, h);
    }
    hash = h;
    return true;
}

// Files that are missing, unreadable or above the size limit are left out without an error. The
// result can therefore be shorter than `names`, and entries must be found by name, not by
// position.
std::vector<RecordedFile> ReadFiles(const std::string& folder, std::span<const std::string_view> names) {
    std::vector<RecordedFile> out;
    for (std::string_view name : names) {
        RecordedFile f;
        f.name = std::string(name);
        if (ReadWholeFile(std::filesystem::path(folder) / f.name, f.bytes, kMaxRecordedFileBytes))
            out.push_back(std::move(f));
    }
    return out;
}

// Takes the names in the order given, without sorting, so two hashes compare only when made from
// the same list in the same order. A file that cannot be read is part of the result rather than an
// error.
std::uint64_t HashFiles(const std::string& folder, std::span<const std::string_view> names) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    std::vector<std::uint8_t> bytes;
    for (std::string_view name : names) {
        h = Fnv1a64({reinterpret_cast<const std::uint8_t*>(name.data()), name.size()}, h);
        const bool present = ReadWholeFile(std::filesystem::path(folder) / std::string(name), bytes, std::size_t(1) << 30);
        // Tells a missing file (0) from an empty one (1); both would otherwise add nothing after
        // the name.
        const std::uint8_t mark[1] = {static_cast<std::uint8_t>(present ? 1 : 0)};
        h = Fnv1a64(mark, h);
        if (present) h = Fnv1a64(bytes, h);
    }
    return h;
}

// ---- recording ------------------------------------------------------------------------------------

RecordingPlatform::RecordingPlatform(Platform& inner, Recording& recording) : inner_(inner), recording_(recording) {
    // The screen as it is before the first frame; later changes arrive as Resized records.
    // ReplayPlatform starts from these two values.
    recording_.screenSize = inner_.ScreenSize();
    recording_.safeArea = inner_.GetSafeArea();
}

// Leaves the events as the inner platform filled them and appends a copy to the recording. Replay
// sorts records back into separate lists, so only the order within one kind matters here, not the
// order between kinds.
void RecordingPlatform::PollEvents(PlatformEvents& events) {
    ++frame_;  // dialog answers the inner platform delivers now belong to this frame
    inner_.PollEvents(events);
    // The returned reference points into the records vector and is invalid after the next append,
    // so each use must finish before another add.
    auto add = [&](InputRecord::Kind kind) -> InputRecord& {
        InputRecord& r = recording_.records.emplace_back();
        r.kind = kind;
        r.frame = frame_;
        return r;
    };
    for (const PointerEvent& p : events.pointers) add(InputRecord::Kind::Pointer).pointer = p;
    for (const KeyEvent& k : events.keys) add(InputRecord::Kind::Key).key = k;
    if (!events.text.empty()) add(InputRecord::Kind::Text).text = events.text;
    // The flag is repeated on every poll, so only changes are stored: after false, polls of true,
    // true, false give two records. ReplayPlatform holds the value in between.
    if (events.suspended != suspended_) {
        suspended_ = events.suspended;
        add(InputRecord::Kind::Suspended).flag = suspended_;
    }
    if (events.resized) {
        InputRecord& r = add(InputRecord::Kind::Resized);
        r.size = inner_.ScreenSize();
        r.safeArea = inner_.GetSafeArea();
    }
    if (events.quit) add(InputRecord::Kind::Quit);
}

// Dialogs are numbered from 0 in the order shown, which is how replay finds the one an answer
// belongs to. All three callbacks are wrapped, empty ones included, so a button without a handler
// still leaves a record. The wrappers keep `this`, so this object must outlive every dialog the
// inner platform may still close.
void RecordingPlatform::ShowAlert(AlertDialog dialog) {
    const std::uint32_t index = dialogs_++;
    // Whichever way it closes, the answer is recorded in the frame it reaches the game.
    auto wrap = [this, index](std::function<void()> fn, InputRecord::Answer answer) {
        return [this, index, answer, fn = std::move(fn)] {
            // Recorded before `fn` runs, so anything `fn` causes to be recorded, such as a
            // reachability answer, comes after it. `r` must not be used once `fn` has run, as the
            // vector may have grown.
            InputRecord& r = recording_.records.emplace_back();
            r.kind = InputRecord::Kind::Dialog;
            r.frame = std::max<std::uint32_t>(frame_, 1);
            r.index = index;
            r.answer = answer;
            if (fn) fn();
        };
    };
    dialog.onPositive = wrap(std::move(dialog.onPositive), InputRecord::Answer::Positive);
    dialog.onNeutral = wrap(std::move(dialog.onNeutral), InputRecord::Answer::Neutral);
    dialog.onDismiss = wrap(std::move(dialog.onDismiss), InputRecord::Answer::Dismiss);
    inner_.ShowAlert(std::move(dialog));
}

// Stores no index: replay matches checkpoints by their position among the checkpoints. Before the
// first poll frame_ is 0, and the record is given frame 1, the lowest the reader accepts.
void RecordingPlatform::Checkpoint(std::uint64_t digest) {
    InputRecord& r = recording_.records.emplace_back();
    r.kind = InputRecord::Kind::Checkpoint;
    r.frame = std::max<std::uint32_t>(frame_, 1);
    r.digest = digest;
}

// Every call is counted, but only the first answer and changes are recorded. Answers true, true,
// false, false, true give records for calls 0, 2 and 4.
bool RecordingPlatform::InternetReachable() {
    const bool reachable = inner_.InternetReachable();
    const std::uint32_t call = internetCalls_++;
    if (!internet_ || *internet_ != reachable) {
        internet_ = reachable;
        InputRecord& r = recording_.records.emplace_back();
        r.kind = InputRecord::Kind::Internet;
        r.frame = std::max<std::uint32_t>(frame_, 1);
        r.index = call;
        r.flag = reachable;
    }
    return reachable;
}

// ---- replay ---------------------------------------------------------------------------------------

ReplayPlatform::ReplayPlatform(Platform& inner, const Recording& recording)
    : inner_(inner), recording_(recording), size_(recording.screenSize), safeArea_(recording.safeArea) {
    // Notes where the two kinds are that replay looks up by call order instead of by frame;
    // PollEvents passes over both.
    for (std::size_t i = 0; i < recording_.records.size(); ++i)
        if (recording_.records[i].kind == InputRecord::Kind::Internet)
            internetRecords_.push_back(i);
        else if (recording_.records[i].kind == InputRecord::Kind::Checkpoint)
            checkpoints_.push_back(i);
}

// Compares the game's n-th checkpoint with the n-th recorded one, frame first, then digest. The
// frame is raised to at least 1 just as when recording, so a checkpoint before the first poll
// matches. A mismatch is only noted here; the next PollEvents turns it into a quit.
void ReplayPlatform::Checkpoint(std::uint64_t digest) {
    const std::size_t n = nextCheckpoint_++;
    if (n >= checkpoints_.size()) {
        Diverge("the game reached mark " + std::to_string(n + 1) + " (a scene activation); the recording has only " +
                std::to_string(checkpoints_.size()));
        return;
    }
    const InputRecord& want = recording_.records[checkpoints_[n]];
    const std::uint32_t at = std::max<std::uint32_t>(frame_, 1);
    if (want.frame != at)
        Diverge("mark " + std::to_string(n + 1) + " (a scene activation) came at frame " + std::to_string(at) +
                ", recorded at frame " + std::to_string(want.frame));
    else if (want.digest != digest)
        Diverge("at mark " + std::to_string(n + 1) + " (a scene activation) the save differs from the recording's");
}

// Keeps the first reason only, since everything after it may be a consequence. A non-empty
// divergence_ is also what makes later polls quit.
void ReplayPlatform::Diverge(std::string why) {
    if (divergence_.empty()) divergence_ = "frame " + std::to_string(frame_) + ": " + std::move(why);
}

// Replaces the inner platform's input with the records of the next frame. After a divergence
// frame_ and next_ stand still, and each further poll just asks to quit again.
void ReplayPlatform::PollEvents(PlatformEvents& events) {
    events.Clear();
    inner_.PollEvents(scratch_);  // keeps a window alive; its input is not the recording's
    // Stays set, so a quit from a real window is repeated on later polls. A headless inner
    // platform's quit is ignored.
    if (scratch_.quit && !inner_.headless()) stoppedByWindow_ = true;
    if (!divergence_.empty()) {
        events.quit = true;  // diverged since the last poll (a mark): stop here, the reason is kept
        return;
    }
    // With 600 recorded frames, the 601st poll diverges.
    if (frame_ >= recording_.frames) {
        Diverge("the game ran past the recording's " + std::to_string(recording_.frames) + " frames");
        events.quit = true;
        return;
    }
    ++frame_;
    std::vector<const InputRecord*> answers;  // dialog answers of this frame, run after the events
    // Takes the records of this frame and leaves next_ at the first later one. This works because
    // frames start at 1 and never fall; a record left behind would block all that follow.
    for (; next_ < recording_.records.size() && recording_.records[next_].frame == frame_; ++next_) {
        const InputRecord& r = recording_.records[next_];
        switch (r.kind) {
            case InputRecord::Kind::Pointer: events.pointers.push_back(r.pointer); break;
            case InputRecord::Kind::Key: events.keys.push_back(r.key); break;
            case InputRecord::Kind::Text: events.text += r.text; break;
            case InputRecord::Kind::Quit: events.quit = true; break;
            case InputRecord::Kind::Suspended: suspended_ = r.flag; break;
            case InputRecord::Kind::Resized:
                size_ = r.size;
                safeArea_ = r.safeArea;
                events.resized = true;
                break;
            case InputRecord::Kind::Dialog: answers.push_back(&r); break;
            case InputRecord::Kind::Internet: break;    // answered by call number
            case InputRecord::Kind::Checkpoint: break;  // checked when the game reaches it
        }
    }
    // Set on every poll, since Clear has reset it and a record exists only for a change.
    events.suspended = suspended_;
    if (stoppedByWindow_) events.quit = true;
    // By now the screen size, safe area and suspension are those of this frame, so callbacks that
    // ask for them get current values.
    for (const InputRecord* r : answers) {
        // An index past the end was never shown; an empty slot was answered before.
        if (r->index >= dialogs_.size() || !dialogs_[r->index]) {
            Diverge("the recording answers dialog " + std::to_string(r->index + 1) +
                    ", which the game has not shown (or answered already)");
            events.quit = true;
            return;
        }
        // Moved out and its slot emptied before the callback runs, because the callback may call
        // ShowAlert, which appends to dialogs_ and can move its elements. Slots are emptied, not
        // erased, so the numbers of other dialogs stay valid.
        AlertDialog dialog = std::move(*dialogs_[r->index]);
        dialogs_[r->index].reset();
        const std::function<void()>& fn = r->answer == InputRecord::Answer::Positive  ? dialog.onPositive
                                          : r->answer == InputRecord::Answer::Neutral ? dialog.onNeutral
                                                                                      : dialog.onDismiss;
        if (fn) fn();
    }
}

// The position in dialogs_ is the dialog's number, counted from 0 as RecordingPlatform does, so
// every call must append exactly one entry.
void ReplayPlatform::ShowAlert(AlertDialog dialog) {
    // Held, not shown: the recording decides when and how it closes.
    dialogs_.emplace_back(std::move(dialog));
}

// Applies each recorded change up to this call and otherwise repeats the last answer. With records
// for calls 0 (true), 2 (false) and 4 (true), call 3 returns false. The index only moves forward,
// so the records must be in rising call order.
bool ReplayPlatform::InternetReachable() {
    const std::uint32_t call = internetCalls_++;
    while (nextInternet_ < internetRecords_.size() && recording_.records[internetRecords_[nextInternet_]].index <= call) {
        internet_ = recording_.records[internetRecords_[nextInternet_]].flag;
        ++nextInternet_;
    }
    return internet_;
}

}  // namespace engine
