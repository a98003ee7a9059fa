#include "game/frame/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/core/Log.h"
#ifdef __EMSCRIPTEN__
#include "engine/platform/web/WebBridge.h"
#endif

namespace game {

namespace {

// Record types of the binary format that this module writes or names in its messages.
enum RecordType : std::uint8_t {
    // These values are the type bytes on disk and cannot be renumbered. The encoder writes 0, 5,
    // 10, 11 and 12; the decoder also understands 13 and 14 as runs of nulls.
    kSerializedStreamHeader = 0,
    kClassWithId = 1,
    kSystemClassWithMembers = 2,
    kClassWithMembers = 3,
    kSystemClassWithMembersAndTypes = 4,
    kClassWithMembersAndTypes = 5,
    kBinaryObjectString = 6,
    kBinaryArray = 7,
    kMemberPrimitiveTyped = 8,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kBinaryLibrary = 12,
    kObjectNullMultiple256 = 13,
    kObjectNullMultiple = 14,
    kArraySinglePrimitive = 15,
    kArraySingleObject = 16,
    kArraySingleString = 17,
    kMethodCall = 21,
    kMethodReturn = 22,
};

// Member types (BinaryTypeEnum); values above kPrimitiveArray do not exist.
enum BinaryType : std::uint8_t {
    // The record needs two of these: kPrimitive for its Boolean and Int32 members, kSystemClass
    // for the list.
    kPrimitive = 0,
    kSystemClass = 3,
    kPrimitiveArray = 7,
};

// Primitive types (PrimitiveTypeEnum) used by the record.
enum PrimitiveType : std::uint8_t {
    kBoolean = 1,
    kInt32 = 8,
};

// The ids the encoder gives out. The decoder does not insist on these numbers, only that the class
// record repeats the header's root id and the declared library's id.
constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kLibraryId = 2;
// Every element type of a generic Int32 list, whatever mscorlib version the writer named.
constexpr std::string_view kListTypePrefix = "System.Collections.Generic.List`1[[System.Int32,";

// Returns null for a byte that is no listed type. Callers rely on that to tell a malformed stream
// from a valid record in the wrong place.
const char* RecordName(std::uint8_t type) {
    switch (type) {
        case kSerializedStreamHeader:
            return "stream header";
        case kClassWithId:
            return "ClassWithId";
        case kSystemClassWithMembers:
            return "SystemClassWithMembers";
        case kClassWithMembers:
            return "ClassWithMembers";
        case kSystemClassWithMembersAndTypes:
            return "SystemClassWithMembersAndTypes";
        case kClassWithMembersAndTypes:
            return "ClassWithMembersAndTypes";
        case kBinaryObjectString:
            return "BinaryObjectString";
        case kBinaryArray:
            return "BinaryArray";
        case kMemberPrimitiveTyped:
            return "MemberPrimitiveTyped";
        case kMemberReference:
            return "MemberReference";
        case kObjectNull:
            return "ObjectNull";
        case kMessageEnd:
            return "MessageEnd";
        case kBinaryLibrary:
            return "BinaryLibrary";
        case kObjectNullMultiple256:
            return "ObjectNullMultiple256";
        case kObjectNullMultiple:
            return "ObjectNullMultiple";
        case kArraySinglePrimitive:
            return "ArraySinglePrimitive";
        case kArraySingleObject:
            return "ArraySingleObject";
        case kArraySingleString:
            return "ArraySingleString";
        case kMethodCall:
            return "MethodCall";
        case kMethodReturn:
            return "MethodReturn";
        default:
            return nullptr;
    }
}

// A short, printable rendering of untrusted text for messages and logs.
std::string Quote(std::string_view text) {
    // The cap counts input bytes. An escaped byte takes four characters, so the result can reach
    // 245: 240 for the text, three dots and two quotes.
    constexpr std::size_t kMaxShown = 60;
    std::string s = "\"";
    for (std::size_t i = 0; i < text.size() && i < kMaxShown; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The quote and the backslash are escaped too, so the end of the text and a real escape
        // stay recognisable. A line feed appears as \x0a and cannot break a log line.
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            s += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            s += hex;
        }
    }
    if (text.size() > kMaxShown) s += "...";
    s += '"';
    return s;
}

// --- writing ---------------------------------------------------------------------------------

class StreamWriter {
public:
    // The size is only a hint to save reallocations; the buffer grows past it when needed.
    explicit StreamWriter(std::size_t reserve) { bytes_.reserve(reserve); }
    void Byte(std::uint8_t v) { bytes_.push_back(v); }
    void Int32(std::int32_t v) {
        // Shifting the unsigned form writes the low byte first on every host and works for
        // negative values: 200 becomes C8 00 00 00, and -1 becomes FF FF FF FF.
        const auto u = static_cast<std::uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<std::uint8_t>(u >> shift));
    }
    // Length-prefixed string: the byte length in 7-bit groups, low group first, then the bytes.
    void String(std::string_view s) {
        auto length = static_cast<std::uint32_t>(s.size());
        // The body runs at least once, so an empty string still writes its length byte 0. A length
        // of 300 gives AC 02: the low seven bits 2C with the continuation bit, then 2.
        do {
            std::uint8_t group = length & 0x7f;
            length >>= 7;
            if (length != 0) group |= 0x80;
            bytes_.push_back(group);
        } while (length != 0);
        bytes_.insert(bytes_.end(), s.begin(), s.end());
    }
    // Moves the buffer out, so this has to be the last call on a writer.
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

// --- reading ---------------------------------------------------------------------------------

// Bounds-checked cursor over the input. The first failure is kept; later reads fail quietly.
class StreamReader {
public:
    // Holds a view, not a copy: the input must outlive the reader and each string view it hands
    // out.
    explicit StreamReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool failed() const { return status_ != SaveReadStatus::Ok; }
    SaveReadStatus status() const { return status_; }
    const std::string& why() const { return why_; }
    std::size_t offset() const { return pos_; }
    std::size_t remaining() const { return bytes_.size() - pos_; }

    // Returns false in every case, so a caller can report and leave in one return statement.
    // Keeping the first failure means the message names the cause and not a follow-up error.
    bool Fail(SaveReadStatus status, std::string why) {
        if (!failed()) {
            status_ = status;
            why_ = std::move(why);
        }
        return false;
    }
    // Takes the position separately because the cursor has often moved past the faulty field by
    // the time it is judged.
    bool FailAt(std::size_t at, SaveReadStatus status, const std::string& what) {
        return Fail(status, "byte " + std::to_string(at) + ": " + what);
    }

    bool Byte(std::uint8_t& v, std::string_view what) {
        if (!Need(1, what)) return false;
        v = bytes_[pos_++];
        return true;
    }
    bool Int32(std::int32_t& v, std::string_view what) {
        // Checked before anything changes, so a failed read leaves both the value and the cursor
        // as they were.
        if (!Need(4, what)) return false;
        // The reverse of StreamWriter::Int32: the bytes are joined low first in an unsigned value,
        // independent of the host's byte order.
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(bytes_[pos_ + i]) << (8 * i);
        pos_ += 4;
        v = static_cast<std::int32_t>(u);
        return true;
    }
    // A length-prefixed string as a view into the input (no copy, so no allocation to bound).
    bool String(std::string_view& out, std::string_view what) {
        // Errors in the length point to the start of the prefix, not to the byte after it.
        const std::size_t start = pos_;
        std::uint32_t length = 0;
        // Has no bound of its own but ends by the fifth byte: the mask there includes the
        // continuation bit, so that byte either fails or finishes the number. The shift therefore
        // stays at 28 or below.
        for (int i = 0;; ++i) {
            std::uint8_t group = 0;
            if (!Byte(group, what)) return false;
            // The fifth group carries the top 3 bits of a 31-bit length; anything more is invalid.
            if (i == 4 && (group & 0xf8) != 0)
                return FailAt(start, SaveReadStatus::Malformed,
                              "length prefix of " + std::string(what) + " exceeds 31 bits");
            length |= static_cast<std::uint32_t>(group & 0x7f) << (7 * i);
            if ((group & 0x80) == 0) break;
        }
        // Compared with what is left before the view is made, so a huge claimed length costs no
        // memory and cannot push the cursor past the end.
        if (length > remaining())
            return FailAt(start, SaveReadStatus::Truncated,
                          std::string(what) + " claims " + std::to_string(length) + " bytes but only " +
                              std::to_string(remaining()) + " remain");
        out = std::string_view(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
        pos_ += length;
        return true;
    }

private:
    bool Need(std::size_t n, std::string_view what) {
        // After a failure each read stops here, which lets a caller make several reads in a row
        // and test failed() once.
        if (failed()) return false;
        if (remaining() >= n) return true;
        return FailAt(pos_, SaveReadStatus::Truncated, "the stream ends inside " + std::string(what));
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    SaveReadStatus status_ = SaveReadStatus::Ok;
    std::string why_;
};

// Reads the type byte of the next record and checks it is `expected`.
bool ExpectRecord(StreamReader& in, std::uint8_t expected) {
    // Taken before the read, so a message names the position of the type byte itself.
    const std::size_t at = in.offset();
    std::uint8_t type = 0;
    // `expected` must be a type RecordName knows, because a null name cannot be made into a
    // string.
    const std::string what = std::string(RecordName(expected)) + " record";
    if (!in.Byte(type, what)) return false;
    if (type == expected) return true;
    const char* found = RecordName(type);
    // A byte that is no record type means a malformed stream; a known type in the wrong place
    // means a stream with another layout.
    if (!found)
        return in.FailAt(at, SaveReadStatus::Malformed,
                         "unknown record type " + std::to_string(type) + " where a " + what + " belongs");
    return in.FailAt(at, SaveReadStatus::WrongLayout,
                     std::string("a ") + found + " record where a " + what + " belongs");
}

// The value of the list member: the null object only (the game never stores a list).
bool ReadNullList(StreamReader& in, std::string_view member) {
    const std::size_t at = in.offset();
    std::uint8_t type = 0;
    if (!in.Byte(type, "the value of " + std::string(member))) return false;
    // A plain ObjectNull stands for one null. The two run records carry their own count, one in a
    // byte and the other in an Int32, and a count of 0, 2 or below zero fails at the end.
    std::int32_t count = 1;
    if (type == kObjectNullMultiple256) {
        std::uint8_t small = 0;
        if (!in.Byte(small, "a null count")) return false;
        count = small;
    } else if (type == kObjectNullMultiple) {
        if (!in.Int32(count, "a null count")) return false;
    } else if (type != kObjectNull) {
        const char* found = RecordName(type);
        // A real list ends up here as well: its record type is known, so the answer is
        // WrongLayout.
        return in.FailAt(at, found ? SaveReadStatus::WrongLayout : SaveReadStatus::Malformed,
                         std::string(member) + " must be the null object, found " +
                             (found ? std::string("a ") + found + " record"
                                    : "unknown record type " + std::to_string(type)));
    }
    // A run of nulls covers consecutive members; here it can only ever stand for this one.
    if (count != 1)
        return in.FailAt(
            at, SaveReadStatus::Malformed,
            "a run of " + std::to_string(count) + " nulls for the single member " + std::string(member));
    return true;
}

}  // namespace

// The label opens the reason InspectSaveFile gives, as in "truncated: empty file".
const char* ToString(SaveReadStatus status) {
    switch (status) {
        case SaveReadStatus::Ok:
            return "ok";
        case SaveReadStatus::Truncated:
            return "truncated";
        case SaveReadStatus::Malformed:
            return "malformed";
        case SaveReadStatus::WrongLayout:
            return "wrong layout";
    }
    return "unknown";
}

const char* ToString(SaveLoadStatus status) {
    switch (status) {
        case SaveLoadStatus::Loaded:
            return "loaded";
        case SaveLoadStatus::Missing:
            return "missing";
        case SaveLoadStatus::Damaged:
            return "damaged";
    }
    return "unknown";
}

// Writes the sections in the sequence DecodeSaveData expects; a change to either function has to
// be matched in the other. The output depends on the record alone, so equal records give equal
// bytes.
std::vector<std::uint8_t> EncodeSaveData(const SaveData& data) {
    const auto fields = SaveDataFields();
    StreamWriter out(512);

    out.Byte(kSerializedStreamHeader);
    // Names the root object; the class record below has to carry the same id.
    out.Int32(kRootId);
    out.Int32(-1);  // no header objects
    out.Int32(1);   // major version
    out.Int32(0);   // minor version

    out.Byte(kBinaryLibrary);
    out.Int32(kLibraryId);
    out.String(kSaveLibraryName);

    out.Byte(kClassWithMembersAndTypes);
    out.Int32(kRootId);
    out.String(kSaveClassName);
    out.Int32(static_cast<std::int32_t>(fields.size()));
    // The format stores the description in columns: first all names, then all member types, then
    // the details of each type. Hence separate passes over the same table instead of one.
    for (const SaveFieldInfo& f : fields) out.String(f.name);
    for (const SaveFieldInfo& f : fields)
        out.Byte(f.kind == SaveFieldKind::NullList ? kSystemClass : kPrimitive);
    // The detail of a primitive is one byte for its type; the detail of the list is its full type
    // name as a string.
    for (const SaveFieldInfo& f : fields) {
        switch (f.kind) {
            case SaveFieldKind::Boolean:
                out.Byte(kBoolean);
                break;
            case SaveFieldKind::Int32:
                out.Byte(kInt32);
                break;
            case SaveFieldKind::NullList:
                out.String(kSaveListTypeName);
                break;
        }
    }
    // Ties the class to the library declared above.
    out.Int32(kLibraryId);

    // Values carry no name or type, so their position alone says which member they belong to. One
    // Boolean, twelve Int32 and the null marker make 50 bytes.
    for (const SaveFieldInfo& f : fields) {
        switch (f.kind) {
            case SaveFieldKind::Boolean:
                out.Byte(data.*f.boolField ? 1 : 0);
                break;
            case SaveFieldKind::Int32:
                out.Int32(data.*f.intField);
                break;
            case SaveFieldKind::NullList:
                out.Byte(kObjectNull);
                break;
        }
    }
    out.Byte(kMessageEnd);
    return out.Take();
}

// Reads from front to back and stops at the first mismatch. `out` is written only on full success;
// on failure it keeps its content and `why` holds the reason with its byte position, except for
// empty input.
SaveReadStatus DecodeSaveData(std::span<const std::uint8_t> bytes, SaveData& out, std::string& why) {
    const auto fields = SaveDataFields();
    StreamReader in(bytes);
    // Takes status and text from the reader, where both failed reads and the checks below leave
    // them. It is used after a failure has been recorded there.
    const auto done = [&]() {
        why = in.why();
        return in.status();
    };
    // Answered up front for a plainer message; the first read would report Truncated as well.
    if (bytes.empty()) {
        why = "empty file";
        return SaveReadStatus::Truncated;
    }

    // Header.
    std::int32_t rootId = 0, headerId = 0, major = 0, minor = 0;
    if (!ExpectRecord(in, kSerializedStreamHeader)) return done();
    // The results can be ignored here, because after a failed read the rest do nothing and one
    // failed() test covers all four.
    in.Int32(rootId, "the stream header");
    in.Int32(headerId, "the stream header");
    in.Int32(major, "the stream header");
    in.Int32(minor, "the stream header");
    if (in.failed()) return done();
    // Position 1 in this message and the next is the start of the header's fields, right after its
    // type byte. The header id is read but not compared.
    if (major != 1 || minor != 0) {
        in.FailAt(1, SaveReadStatus::Malformed,
                  "format version " + std::to_string(major) + "." + std::to_string(minor) + ", expected 1.0");
        return done();
    }
    if (rootId == 0) {
        in.FailAt(1, SaveReadStatus::Malformed, "the stream names no root object");
        return done();
    }

    // The library that declares the class.
    std::int32_t libraryId = 0;
    std::string_view libraryName;
    if (!ExpectRecord(in, kBinaryLibrary)) return done();
    // The library name is read to get past it and is not compared; the class name further down is.
    if (!in.Int32(libraryId, "the BinaryLibrary record") || !in.String(libraryName, "the library name"))
        return done();

    // The class record: name, members, member types.
    if (!ExpectRecord(in, kClassWithMembersAndTypes)) return done();
    std::int32_t objectId = 0, memberCount = 0;
    std::string_view className;
    // `at` is set again before each field that gets its own check, so the error points to where
    // that field begins.
    std::size_t at = in.offset();
    if (!in.Int32(objectId, "the class record")) return done();
    // The header promised this id as the root, and a single object is all the layout allows.
    if (objectId != rootId) {
        in.FailAt(at, SaveReadStatus::Malformed,
                  "object id " + std::to_string(objectId) + " is not the root id " + std::to_string(rootId));
        return done();
    }
    at = in.offset();
    if (!in.String(className, "the class name")) return done();
    if (className != kSaveClassName) {
        in.FailAt(at, SaveReadStatus::WrongLayout,
                  "class " + Quote(className) + ", expected " + std::string(kSaveClassName));
        return done();
    }
    at = in.offset();
    if (!in.Int32(memberCount, "the member count")) return done();
    // Settled before the loops, which run over the table's rows and would otherwise lose step with
    // the stream.
    if (memberCount != static_cast<std::int32_t>(fields.size())) {
        in.FailAt(at, SaveReadStatus::WrongLayout,
                  std::to_string(memberCount) + " members, expected " + std::to_string(fields.size()));
        return done();
    }
    for (const SaveFieldInfo& f : fields) {
        std::string_view name;
        at = in.offset();
        if (!in.String(name, "a member name")) return done();
        // Names must match in the table's order, since the values later follow by position alone.
        if (name != f.name) {
            in.FailAt(at, SaveReadStatus::WrongLayout,
                      "member " + Quote(name) + " where " + std::string(f.name) + " belongs");
            return done();
        }
    }
    for (const SaveFieldInfo& f : fields) {
        std::uint8_t type = 0;
        at = in.offset();
        if (!in.Byte(type, "the member types")) return done();
        const std::uint8_t expected = f.kind == SaveFieldKind::NullList ? kSystemClass : kPrimitive;
        // Beyond the last defined type the stream is malformed; a defined but different type, such
        // as 7 for `money`, is only the wrong layout.
        if (type > kPrimitiveArray) {
            in.FailAt(at, SaveReadStatus::Malformed, "unknown member type " + std::to_string(type));
            return done();
        }
        if (type != expected) {
            in.FailAt(at, SaveReadStatus::WrongLayout,
                      std::string(f.name) + " has member type " + std::to_string(type) + ", expected " +
                          std::to_string(expected));
            return done();
        }
    }
    for (const SaveFieldInfo& f : fields) {
        at = in.offset();
        if (f.kind == SaveFieldKind::NullList) {
            std::string_view typeName;
            if (!in.String(typeName, "the list's type name")) return done();
            // substr stops at the end of a shorter name, which then simply compares unequal.
            // Whatever follows the prefix is left open.
            if (typeName.substr(0, kListTypePrefix.size()) != kListTypePrefix) {
                in.FailAt(
                    at, SaveReadStatus::WrongLayout,
                    std::string(f.name) + " is of type " + Quote(typeName) + ", expected a list of Int32");
                return done();
            }
            // A list has no primitive type byte, so reading one here would swallow the next
            // member's.
            continue;
        }
        std::uint8_t primitive = 0;
        if (!in.Byte(primitive, "the member types")) return done();
        const std::uint8_t expected = f.kind == SaveFieldKind::Boolean ? kBoolean : kInt32;
        if (primitive != expected) {
            in.FailAt(at, SaveReadStatus::WrongLayout,
                      std::string(f.name) + " has primitive type " + std::to_string(primitive) +
                          ", expected " + std::to_string(expected));
            return done();
        }
    }
    std::int32_t classLibrary = 0;
    at = in.offset();
    if (!in.Int32(classLibrary, "the class record's library id")) return done();
    // Compared with the id read from this stream, not with kLibraryId, so another writer's
    // numbering passes.
    if (classLibrary != libraryId) {
        in.FailAt(at, SaveReadStatus::Malformed,
                  "the class refers to library " + std::to_string(classLibrary) + ", the stream declares " +
                      std::to_string(libraryId));
        return done();
    }

    // Member values, in member order.
    SaveData record;
    // Values go into a local record first, so an error halfway through leaves no half-filled
    // result with the caller.
    for (const SaveFieldInfo& f : fields) {
        at = in.offset();
        switch (f.kind) {
            case SaveFieldKind::Boolean: {
                std::uint8_t v = 0;
                if (!in.Byte(v, "the value of " + std::string(f.name))) return done();
                // The encoder writes only 0 or 1 here; another value is refused rather than read
                // as true.
                if (v > 1) {
                    in.FailAt(at, SaveReadStatus::Malformed,
                              std::string(f.name) + " holds " + std::to_string(v) + ", not a Boolean 0 or 1");
                    return done();
                }
                record.*f.boolField = v == 1;
                break;
            }
            case SaveFieldKind::Int32:
                if (!in.Int32(record.*f.intField, "the value of " + std::string(f.name))) return done();
                break;
            case SaveFieldKind::NullList:
                if (!ReadNullList(in, f.name)) return done();
                break;
        }
    }

    if (!ExpectRecord(in, kMessageEnd)) return done();
    // The end record has to be the last byte; anything appended makes the whole file malformed.
    if (in.remaining() != 0) {
        in.FailAt(in.offset(), SaveReadStatus::Malformed,
                  std::to_string(in.remaining()) + " bytes after the end record");
        return done();
    }
    out = record;
    why.clear();
    return SaveReadStatus::Ok;
}

// --- files -----------------------------------------------------------------------------------

namespace {

// Takes the code as an argument because calls such as close may change errno before the text is
// made.
std::string ErrnoText(int err) {
    return std::strerror(err);
}

// Injected failures, one slot per step: `skip` calls pass, then `left` fail (< 0: every one).
struct Fault {
    int err = 0;
    int left = 0;
    int skip = 0;
};
std::array<Fault, 5> gFaults;

// True when an injected fault stands for this call of `step`; errno is then set as the kernel would.
bool Injected(SaveFileStep step) {
    Fault& f = gFaults[static_cast<std::size_t>(step)];
    if (f.err == 0 || f.left == 0) return false;
    if (f.skip > 0) {
        --f.skip;
        return false;
    }
    if (f.left > 0) --f.left;
    errno = f.err;
    return true;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        if (Injected(SaveFileStep::Write)) return false;
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// Makes a completed rename durable. Best effort: some file systems refuse fsync on folders.
void SyncFolderOf(const std::string& path) {
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Writes `bytes` to `tmp` and flushes them to the disk. On failure removes `tmp`.
bool WriteTemporary(const std::string& tmp, const std::vector<std::uint8_t>& bytes, std::string& error) {
    const int fd = Injected(SaveFileStep::CreateTemporary)
                       ? -1
                       : ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + tmp + ": " + ErrnoText(errno);
        return false;
    }
    const auto fail = [&](const std::string& what, int err) {
        error = what + ": " + ErrnoText(err);
        ::unlink(tmp.c_str());
        return false;
    };
    if (!WriteAll(fd, bytes.data(), bytes.size())) {
        const int err = errno;
        ::close(fd);
        return fail("cannot write " + tmp, err);
    }
    if (Injected(SaveFileStep::Flush) || ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return fail("cannot flush " + tmp, err);
    }
    if (::close(fd) != 0) return fail("cannot close " + tmp, errno);
    return true;
}

// Renames the complete `tmp` over `path`. On failure removes `tmp`; `path` is then untouched.
bool Replace(const std::string& tmp, const std::string& path, std::string& error) {
    if (Injected(SaveFileStep::Replace) || ::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + ErrnoText(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

// Renames `from` to `to` unless `to` exists (files and folders alike). Falls back to a hard link
// where the file system has no such rename.
// (The web's file system has no renameat2: the link is its only way.)
bool RenameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

}  // namespace

std::string SaveBackupPath(const std::string& path) { return path + ".bak"; }

std::string QuarantineSaveFile(const std::string& path, std::string& error) {
    // Enough names for a damaged save every second of a long session; past them the file stays.
    constexpr int kMaxTries = 1000;
    const std::string base = path + ".damaged-" + UtcStamp();
    for (int n = 1; n <= kMaxTries; ++n) {
        const std::string to = n == 1 ? base : base + "-" + std::to_string(n);
        if (Injected(SaveFileStep::MoveAside)) {
            error = "cannot move it to " + to + ": " + ErrnoText(errno);
            return {};
        }
        if (RenameNoReplace(path, to)) {
            SyncFolderOf(path);
            return to;
        }
        if (errno != EEXIST && errno != ENOTEMPTY) {
            error = "cannot move it to " + to + ": " + ErrnoText(errno);
            return {};
        }
    }
    error = "cannot move it aside: " + std::to_string(kMaxTries) + " names beside it are taken";
    return {};
}

bool WriteSaveFile(const std::string& path, const SaveData& data, std::string& error) {
    const std::string tmp = path + ".tmp";
    if (!WriteTemporary(tmp, EncodeSaveData(data), error)) return false;

    // The record being replaced becomes the backup, if it is a good one. A damaged file there (it
    // went bad after the game read it) is moved aside first: it is never written over.
    const SaveLoadResult current = InspectSaveFile(path);
    if (current.status == SaveLoadStatus::Loaded) {
        const std::string backup = SaveBackupPath(path);
        const std::string backupTmp = backup + ".tmp";
        if (!WriteTemporary(backupTmp, EncodeSaveData(current.data), error) || !Replace(backupTmp, backup, error)) {
            ::unlink(tmp.c_str());
            return false;
        }
    } else if (current.status == SaveLoadStatus::Damaged) {
        std::string why;
        const std::string aside = QuarantineSaveFile(path, why);
        if (aside.empty()) {
            error = path + " is damaged (" + current.reason + ") and " + why + "; it is kept as it is";
            ::unlink(tmp.c_str());
            return false;
        }
        engine::Log::Error("SA: Save file " + path + " went bad (" + current.reason + "); moved it to " + aside);
    }
    if (!Replace(tmp, path, error)) return false;
    SyncFolderOf(path);
#ifdef __EMSCRIPTEN__
    engine::PersistDataFolder();  // the browser keeps it only once written to its storage
#endif
    return true;
}

SaveLoadResult InspectSaveFile(const std::string& path) {
    SaveLoadResult result;
    const auto damaged = [&](std::string reason) {
        result.status = SaveLoadStatus::Damaged;
        result.data = SaveData{};
        result.reason = std::move(reason);
        return result;
    };

    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // No file there, or no folder to hold one (a file where the data folder belongs): nothing
        // to read and nothing to protect.
        if (errno == ENOENT || errno == ENOTDIR) {
            result.status = SaveLoadStatus::Missing;
            return result;
        }
        return damaged("cannot open: " + ErrnoText(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return damaged("cannot inspect: " + ErrnoText(err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return damaged("not a regular file");
    }
    if (st.st_size > static_cast<off_t>(kMaxSaveFileBytes)) {
        ::close(fd);
        return damaged("the file holds " + std::to_string(st.st_size) + " bytes, more than the " +
                       std::to_string(kMaxSaveFileBytes) + " a save may have");
    }
    // One byte more than the size says, to notice a file that grew meanwhile.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t size = 0;
    while (size < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + size, bytes.size() - size);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return damaged("cannot read: " + ErrnoText(err));
        }
        if (n == 0) break;
        size += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (size > static_cast<std::size_t>(st.st_size)) return damaged("the file changed while it was read");

    std::string why;
    const SaveReadStatus status = DecodeSaveData(std::span(bytes.data(), size), result.data, why);
    if (status != SaveReadStatus::Ok) return damaged(std::string(ToString(status)) + ": " + why);
    result.status = SaveLoadStatus::Loaded;
    return result;
}

namespace {

// Moves a damaged file aside and logs what became of it; true when it was moved.
bool SetAside(const std::string& path, const std::string& what, const std::string& reason, std::string& movedTo) {
    std::string error;
    movedTo = QuarantineSaveFile(path, error);
    if (!movedTo.empty()) {
        engine::Log::Error("SA: " + what + " " + path + " is damaged (" + reason + "); moved it to " + movedTo);
        return true;
    }
    engine::Log::Error("SA: " + what + " " + path + " is damaged (" + reason + ") and " + error +
                       "; it is kept as it is and nothing is saved over it");
    return false;
}

void CorrectAndLog(const std::string& path, SaveLoadResult& result) {
    result.corrections = BringSaveDataIntoRange(result.data);
    for (const SaveValueCorrection& c : result.corrections)
        engine::Log::Warning("SA: " + path + ": " + c.Describe());
}

}  // namespace

SaveLoadResult LoadSaveFile(const std::string& path) {
    SaveLoadResult result = InspectSaveFile(path);
    if (result.status == SaveLoadStatus::Missing) return result;
    if (result.status == SaveLoadStatus::Loaded) {
        CorrectAndLog(path, result);
        return result;
    }

    result.keptInPlace = !SetAside(path, "Save file", result.reason, result.movedTo);
    const std::string backupPath = SaveBackupPath(path);
    SaveLoadResult backup = InspectSaveFile(backupPath);
    if (backup.status == SaveLoadStatus::Loaded) {
        CorrectAndLog(backupPath, backup);
        result.data = backup.data;
        result.corrections = std::move(backup.corrections);
        result.recovery = SaveRecovery::FromBackup;
        engine::Log::Warning("SA: progress restored from the backup " + backupPath);
        return result;
    }
    if (backup.status == SaveLoadStatus::Damaged) {
        std::string ignored;
        SetAside(backupPath, "Backup save", backup.reason, ignored);
    }
    result.data = SaveData{};
    result.recovery = SaveRecovery::StartedAnew;
    engine::Log::Warning("SA: no good backup save; progress starts from a new record");
    return result;
}

void InjectSaveFileFault(SaveFileStep step, int err, int count, int after) {
    gFaults[static_cast<std::size_t>(step)] = {err, err == 0 ? 0 : count, after};
}

void ClearSaveFileFaults() { gFaults = {}; }

}  // namespace game
