/*
 * Walks a font's tables before stb_truetype sees them and accepts the data only if the lookups stb
 * makes would stay inside their tables. CheckFontData builds one Checker and runs its steps in a
 * fixed order: Directory fills the table ranges and Metrics the glyph count, which the character
 * map, outline and kerning steps then rely on. The first failed check stops the run, and its
 * message travels out through why_. Positions are absolute offsets into the file, mostly held in
 * 64 bits so that sums of file values don't wrap. The bytes are only read, through a span, and not
 * copied.
 */
#include "engine/ui/FontCheck.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// Each check below follows the reads stb_truetype makes (same lookups, same arithmetic), and
// requires them to stay inside the table they belong to and to meet stb's asserts. Where stb reads
// nothing (a lookup format it ignores) nothing is required.

namespace engine {

namespace {

using u64 = std::uint64_t;
using u32 = std::uint32_t;

constexpr u64 kMaxFontBytes = u64{1} << 28;    // stb keeps offsets in ints
constexpr int kMaxComponentDepth = 16;         // composite glyphs inside composite glyphs
// A depth limit alone isn't enough: if each level uses the level below twice, 16 levels turn a
// 4-point outline into 4 * 65536 points, more than this allows.
constexpr u64 kMaxGlyphPoints = u64{1} << 16;  // outline points of one glyph, components expanded
constexpr std::int64_t kUnknownPoints = -1, kVisiting = -2;  // GlyphPoints' marks
constexpr u64 kMaxCharstringSteps = u64{1} << 20;            // operators and operands run for one CFF glyph

// Bytes [begin, end) of the file; begin 0 is "absent", as stb sees a table at offset 0.
struct Range {
    u64 begin = 0, end = 0;
    bool present() const { return begin != 0; }
    u64 size() const { return end - begin; }
    // Compares n with the room left after at, so no sum can overflow. For a range 100..110, two
    // bytes fit at 108 but not at 109; zero bytes fit at the very end.
    bool Has(u64 at, u64 n) const { return at >= begin && at <= end && n <= end - at; }
};

// Single use: the marks and DICT fields fill up as Run goes along and aren't reset for a second
// pass. The span's bytes must stay alive as long as the checker.
class Checker {
public:
    explicit Checker(std::span<const std::uint8_t> d) : d_(d) {}

    bool Run() {
        // The && chain fixes the order and stops at the first failure. A font with a glyf table is
        // judged by that one, and its CFF table, if any, is ignored.
        return Directory() && Metrics() && CharacterMap() && (glyf_.present() ? Glyf() : Cff()) && Kerning();
    }
    const std::string& why() const { return why_; }

private:
    // Big-endian readers without a bounds check: the caller must first have shown that the bytes
    // exist, usually with Need or Range::Has.
    u32 U8(u64 at) const { return d_[at]; }
    u32 U16(u64 at) const { return u32{d_[at]} << 8 | d_[at + 1]; }
    u32 U32(u64 at) const { return U16(at) << 16 | U16(at + 2); }
    bool Fail(std::string why) {
        why_ = std::move(why);
        return false;
    }
    // Reads of `n` bytes at `at` that must lie in `r`; `what` names the table for the message.
    bool Need(const Range& r, u64 at, u64 n, const char* what) {
        return r.Has(at, n) || Fail(std::string(what) + ": data outside the table");
    }

    bool Directory();
    bool Metrics();
    bool CharacterMap();
    bool CmapFormat4(u64 map);
    bool Glyf();
    bool GlyphPoints(u64 glyph, int depth, u64& points);
    bool Cff();
    bool CffIndex(u64 at, Range& index, u32& count);
    Range CffElement(const Range& index, u32 i) const;
    bool CffDict(const Range& dict, const char* what);
    bool CffSubrs(const Range& fontDict, Range& subrs);
    bool CffFdSelect(u64 at, u32 fontDictCount);
    bool CffOutline(u64 glyph, const Range& outlines, const Range& globalSubrs);
    bool Kerning();
    bool GposCoverage(u64 at, u64& maxIndex);
    bool GposClassDef(u64 at);

    std::span<const std::uint8_t> d_;
    std::string why_;
    Range file_, head_, hhea_, hmtx_, maxp_, cmap_, loca_, glyf_, cff_, kern_, gpos_;
    u64 numGlyphs_ = 0;
    u32 locFormat_ = 0;
    // Doubles as a cache and a cycle guard for GlyphPoints; values from 0 up mean the glyph has
    // been checked.
    std::vector<std::int64_t> glyphPoints_;  // per glyph: points, or kUnknownPoints / kVisiting
    // The first DICT's integer operands for the keys the font's set-up reads (zero when absent).
    u32 charStrings_ = 0, charstringType_ = 2, fdArray_ = 0, fdSelect_ = 0, privateLoc_[2] = {0, 0},
        subrs_ = 0;
    Range topSubrs_;                     // local subroutines of the top DICT's private DICT
    std::vector<Range> fdSubrs_;         // CID fonts: local subroutines per font DICT
    // Empty unless the font has an FDSelect, which is how CffOutline tells the two kinds apart.
    std::vector<std::uint8_t> glyphFd_;  // CID fonts: the font DICT of each glyph
};

bool Checker::Directory() {
    const u64 size = d_.size();
    if (size < 12) return Fail("shorter than a font header");
    if (size > kMaxFontBytes) return Fail("larger than 256 MB");
    file_ = {0, size};
    const u32 tag = U32(0);
    if (tag != 0x00010000u && tag != 0x4F54544Fu /* OTTO */ && tag != 0x74727565u /* true */)
        return Fail("not a TrueType or OpenType font (collections are not supported)");
    const u64 tables = U16(4);
    // Twelve bytes of header, then 16 per table: a font with 10 tables needs at least 172 bytes.
    if (tables == 0 || 12 + tables * 16 > size) return Fail("table directory outside the file");
    // Checks all entries, even those whose tags are not looked up, so the ranges that find builds
    // below lie inside the file. The sums are 64-bit, which two 32-bit values can't wrap.
    for (u64 t = 0; t < tables; ++t) {
        const u64 entry = 12 + t * 16;
        const u64 offset = U32(entry + 8), length = U32(entry + 12);
        if (offset + length > size) return Fail("a table lies outside the file");
    }
    // As stb_truetype finds them: the first entry with the tag.
    auto find = [&](const char* name) {
        const u32 want = u32(std::uint8_t(name[0])) << 24 | u32(std::uint8_t(name[1])) << 16 |
                         u32(std::uint8_t(name[2])) << 8 | u32(std::uint8_t(name[3]));
        for (u64 t = 0; t < tables; ++t) {
            const u64 entry = 12 + t * 16;
            if (U32(entry) == want) return Range{U32(entry + 8), u64{U32(entry + 8)} + U32(entry + 12)};
        }
        return Range{};
    };
    // An absent table isn't an error yet: its range stays empty and the step that needs the table
    // decides.
    head_ = find("head");
    hhea_ = find("hhea");
    hmtx_ = find("hmtx");
    maxp_ = find("maxp");
    cmap_ = find("cmap");
    loca_ = find("loca");
    glyf_ = find("glyf");
    cff_ = find("CFF ");
    kern_ = find("kern");
    gpos_ = find("GPOS");
    return true;
}

bool Checker::Metrics() {
    if (!head_.present() || head_.size() < 54) return Fail("head: missing or too short");
    const u32 unitsPerEm = U16(head_.begin + 18);
    if (unitsPerEm < 16 || unitsPerEm > 16384) return Fail("head: units per em outside 16..16384");
    locFormat_ = U16(head_.begin + 50);
    if (!hhea_.present() || hhea_.size() < 36) return Fail("hhea: missing or too short");
    if (!maxp_.present() || maxp_.size() < 6) return Fail("maxp: missing or too short");
    numGlyphs_ = U16(maxp_.begin + 4);
    if (numGlyphs_ == 0) return Fail("maxp: no glyphs");
    // Advances of glyphs past the long metrics repeat the last one; their side bearings follow.
    const u64 longMetrics = U16(hhea_.begin + 34);
    if (longMetrics == 0 || longMetrics > numGlyphs_)
        return Fail("hhea: horizontal metrics count out of range");
    // Four bytes per long metric and two per remaining glyph: 3 long metrics among 10 glyphs take
    // 12 + 14 = 26 bytes.
    if (!hmtx_.present() || hmtx_.size() < 4 * longMetrics + 2 * (numGlyphs_ - longMetrics))
        return Fail("hmtx: missing or too short for every glyph");
    return true;
}

// Picks one subtable and then proves that each character it maps leads to a glyph below
// numGlyphs_. Text is looked up through it at run time as well, for kerning, so checking just the
// baked characters would not be enough.
bool Checker::CharacterMap() {
    if (!cmap_.present()) return Fail("cmap: missing");
    if (!Need(cmap_, cmap_.begin, 4, "cmap")) return false;
    const u64 subtables = U16(cmap_.begin + 2);
    if (!Need(cmap_, cmap_.begin + 4, 8 * subtables, "cmap")) return false;
    // The last Unicode subtable wins, as in stb_truetype.
    u64 map = 0;
    for (u64 i = 0; i < subtables; ++i) {
        const u64 record = cmap_.begin + 4 + 8 * i;
        const u32 platform = U16(record), encoding = U16(record + 2);
        if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))
            map = cmap_.begin + U32(record + 4);
    }
    if (map == 0) return Fail("cmap: no Unicode subtable");
    if (!Need(cmap_, map, 2, "cmap")) return false;
    const u32 format = U16(map);
    // Metrics and glyph locations are only proven for glyphs below the count, so a larger number
    // would send later lookups outside those tables.
    auto glyphOk = [&](u64 glyph) {
        return glyph < numGlyphs_ || Fail("cmap: maps to a glyph the font lacks");
    };
    switch (format) {
        case 0: {
            if (!Need(cmap_, map, 6, "cmap")) return false;
            const u32 bytes = U16(map + 2);
            // The length includes the 6-byte header, so 262 means 256 one-byte entries; a length
            // of 6 or less means none.
            const u64 count = bytes > 6 ? bytes - 6 : 0;
            if (!Need(cmap_, map + 6, count, "cmap")) return false;
            for (u64 i = 0; i < count; ++i)
                if (!glyphOk(U8(map + 6 + i))) return false;
            return true;
        }
        case 6: {
            if (!Need(cmap_, map, 10, "cmap")) return false;
            // The first character code isn't needed: whatever it is, stb's index runs from 0 to
            // count - 1.
            const u64 count = U16(map + 8);
            if (!Need(cmap_, map + 10, 2 * count, "cmap")) return false;
            for (u64 i = 0; i < count; ++i)
                if (!glyphOk(U16(map + 10 + 2 * i))) return false;
            return true;
        }
        case 4:
            return CmapFormat4(map);
        case 12:
        case 13: {
            if (!Need(cmap_, map, 16, "cmap")) return false;
            const u64 groups = U32(map + 12);
            if (!Need(cmap_, map + 16, 12 * groups, "cmap")) return false;
            // Format 12 counts glyphs up along a group, so checking its last one covers the rest:
            // characters 0x41..0x5A from glyph 10 end at glyph 35. Format 13 gives one glyph to
            // the whole group.
            for (u64 g = 0; g < groups; ++g) {
                const u64 at = map + 16 + 12 * g;
                const u64 first = U32(at), last = U32(at + 4), glyph = U32(at + 8);
                if (first > last) continue;  // matches nothing
                if (!glyphOk(format == 12 ? glyph + (last - first) : glyph)) return false;
            }
            return true;
        }
        default:
            // stb_truetype asserts on any other format.
            return Fail("cmap: format " + std::to_string(format) + " not supported");
    }
}

// Segment mapping: stb binary-searches with the header's own search fields, so the lookup of every
// BMP character is replayed with stb's arithmetic (32-bit, wrapping) and each read checked.
bool Checker::CmapFormat4(u64 map) {
    if (!Need(cmap_, map, 14, "cmap")) return false;
    const u32 im = static_cast<u32>(map);
    const u32 segCount = U16(map + 6) >> 1;
    const u32 searchRange0 = U16(map + 8) >> 1;
    const u32 entrySelector0 = U16(map + 10);
    const u32 rangeShift = U16(map + 12) >> 1;
    // Bounds the search at 16 halvings, so the replay over 65536 characters stays near a million
    // steps.
    if (entrySelector0 > 16) return Fail("cmap: search header out of range");
    bool ok = true;
    // A read outside the table clears ok and yields 0, which lets the current lookup run to its
    // end without touching the data; the loops then stop.
    auto read16 = [&](u32 at) -> u32 {
        if (!cmap_.Has(at, 2)) {
            ok = false;
            return 0;
        }
        return U16(at);
    };
    const u32 endCount = im + 14;
    for (u32 cp = 0; cp <= 0xFFFF && ok; ++cp) {
        u32 search = endCount;
        // Tries the upper part first, since searchRange covers just a power of two of the
        // segments: with 6 segments it spans 4, and rangeShift skips the first 2.
        if (cp >= read16(search + rangeShift * 2)) search += rangeShift * 2;
        // Stepping back one entry makes each probe look at the last end code of the half it may
        // skip; the matching += 2 below undoes it.
        search -= 2;
        u32 searchRange = searchRange0;
        for (u32 e = entrySelector0; e > 0 && ok; --e) {
            searchRange >>= 1;
            if (cp > read16(search + searchRange * 2)) search += searchRange * 2;
        }
        search += 2;
        const u32 item = static_cast<std::uint16_t>((search - endCount) >> 1);
        // Four parallel arrays follow the header, with two bytes of padding after the first. With
        // 3 segments the end codes start at im + 14, the start codes at im + 22, the deltas at im
        // + 28 and the range offsets at im + 34.
        const u32 start = read16(im + 14 + segCount * 2 + 2 + 2 * item);
        const u32 last = read16(endCount + 2 * item);
        if (!ok || cp < start || cp > last) continue;
        const u32 offset = read16(im + 14 + segCount * 6 + 2 + 2 * item);
        u32 glyph = 0;
        // Without an offset the glyph is character plus delta modulo 65536: 0x41 with delta 0xFFC4
        // gives 5. Otherwise the offset counts from its own position in the array to an entry of
        // the glyph list.
        if (offset == 0)
            glyph = static_cast<std::uint16_t>(cp + read16(im + 14 + segCount * 4 + 2 + 2 * item));
        else
            glyph = read16(offset + (cp - start) * 2 + im + 14 + segCount * 6 + 2 + 2 * item);
        if (ok && glyph >= numGlyphs_) return Fail("cmap: maps to a glyph the font lacks");
    }
    return ok || Fail("cmap: data outside the table");
}

// Validates the offset table first, because GlyphPoints cuts glyphs out of glyf by those offsets
// without testing them again.
bool Checker::Glyf() {
    if (!loca_.present()) return Fail("loca: missing");
    if (locFormat_ > 1) return Fail("head: unknown glyph location format");
    const u64 entry = locFormat_ ? 4 : 2;
    // One entry more than there are glyphs, since a glyph ends where the next begins.
    if (!Need(loca_, loca_.begin, (numGlyphs_ + 1) * entry, "loca")) return false;
    u64 previous = 0;
    for (u64 g = 0; g <= numGlyphs_; ++g) {
        const u64 at = loca_.begin + g * entry;
        // The short format stores half the offset in 16 bits: 300 means byte 600.
        const u64 offset = locFormat_ ? U32(at) : u64{U16(at)} * 2;
        // Offsets that don't fall and stay within glyf give each glyph's range a non-negative
        // size. Equal neighbours are fine and mean a blank glyph.
        if (offset < previous || offset > glyf_.size())
            return Fail("loca: glyph offsets out of order or outside glyf");
        previous = offset;
    }
    glyphPoints_.assign(numGlyphs_, kUnknownPoints);
    for (u64 g = 0; g < numGlyphs_; ++g) {
        u64 points = 0;
        if (!GlyphPoints(g, 0, points)) return false;
    }
    return true;
}

// Checks one outline (simple, or composite with its components) and gives its point count.
bool Checker::GlyphPoints(u64 glyph, int depth, u64& points) {
    if (glyph >= numGlyphs_) {  // stb skips such a component
        points = 0;
        return true;
    }
    if (glyphPoints_[glyph] >= 0) {
        points = static_cast<u64>(glyphPoints_[glyph]);
        return true;
    }
    const std::string name = "glyf: glyph " + std::to_string(glyph);
    // Still marked from a caller further up the recursion, so the components form a loop.
    if (glyphPoints_[glyph] == kVisiting) return Fail(name + " contains itself");
    if (depth > kMaxComponentDepth) return Fail(name + ": components nested too deep");
    glyphPoints_[glyph] = kVisiting;

    const u64 entry = locFormat_ ? 4 : 2;
    auto offsetOf = [&](u64 g) {
        const u64 at = loca_.begin + g * entry;
        return glyf_.begin + (locFormat_ ? U32(at) : u64{U16(at)} * 2);
    };
    const Range g{offsetOf(glyph), offsetOf(glyph + 1)};
    points = 0;
    if (g.size() > 0) {
        if (g.size() < 10) return Fail(name + ": shorter than its header");
        // stb sizes the glyph's atlas cell from this box: upside down, the cell wraps around.
        const auto s16 = [&](u64 at) { return static_cast<std::int16_t>(U16(at)); };
        if (s16(g.begin + 2) > s16(g.begin + 6) || s16(g.begin + 4) > s16(g.begin + 8))
            return Fail(name + ": bounding box upside down");
        // Signed: positive for a simple outline, negative for a composite; zero leaves the glyph
        // without points.
        const auto contours = static_cast<std::int16_t>(U16(g.begin));
        if (contours > 0) {
            const u64 nc = static_cast<u64>(contours);
            if (!g.Has(g.begin + 10, nc * 2 + 2)) return Fail(name + ": contour ends outside the glyph");
            // Ends must rise: stb sizes its vertex buffer on one start per contour.
            u64 previousEnd = 0;
            for (u64 c = 0; c < nc; ++c) {
                const u64 end = U16(g.begin + 10 + 2 * c);
                if (c > 0 && end <= previousEnd) return Fail(name + ": contour ends out of order");
                previousEnd = end;
            }
            // Contour ends are point indexes, so ends 3 and 7 make 8 points.
            const u64 n = previousEnd + 1;
            u64 p = g.begin + 10 + nc * 2;
            // May jump past the glyph; the first flag read catches that, as n is at least 1.
            p += 2 + U16(p);  // instructions
            std::vector<std::uint8_t> flags(n);
            u32 flag = 0, repeat = 0;
            for (u64 i = 0; i < n; ++i) {
                if (repeat == 0) {
                    if (!g.Has(p, 1)) return Fail(name + ": flags outside the glyph");
                    flag = U8(p++);
                    // Bit 8 says a repeat count follows: a flag with count 3 covers four points. A
                    // count that runs beyond the last point is simply cut off.
                    if (flag & 8) {
                        if (!g.Has(p, 1)) return Fail(name + ": flags outside the glyph");
                        repeat = U8(p++);
                    }
                } else {
                    --repeat;
                }
                flags[i] = static_cast<std::uint8_t>(flag);
            }
            // A coordinate takes one byte if its short bit is set, none if it repeats the previous
            // value and two otherwise. A point with flag 0x01 adds 4 bytes, one with 0x37 adds 2
            // and one with 0x31 none.
            u64 coordinates = 0;
            for (std::uint8_t f : flags) {
                coordinates += (f & 2) ? 1 : (f & 16) ? 0 : 2;  // x
                coordinates += (f & 4) ? 1 : (f & 32) ? 0 : 2;  // y
            }
            if (!g.Has(p, coordinates)) return Fail(name + ": coordinates outside the glyph");
            // stb looks one point past a contour that starts off the curve: for a last contour of
            // one such point that is past its vertex buffer.
            const u64 lastStart = nc > 1 ? U16(g.begin + 10 + 2 * (nc - 2)) + 1 : 0;
            if (lastStart == n - 1 && !(flags[n - 1] & 1))
                return Fail(name + ": last contour is a lone off-curve point");
            points = n;
        } else if (contours < 0) {
            u64 p = g.begin + 10;
            bool more = true;
            while (more) {
                if (!g.Has(p, 4)) return Fail(name + ": component outside the glyph");
                const u32 flags = U16(p);
                const u64 component = U16(p + 2);
                // stb_truetype asserts on components placed by matching points.
                if (!(flags & 2)) return Fail(name + ": component placed by points (not supported)");
                // Flags, glyph number and offsets, then an optional scale of 1, 2 or 4 numbers.
                // Flags 0x23 give 8 bytes, 0x2B gives 10.
                u64 size = 4 + ((flags & 1) ? 4 : 2);
                if (flags & 8)
                    size += 2;
                else if (flags & 0x40)
                    size += 4;
                else if (flags & 0x80)
                    size += 8;
                if (!g.Has(p, size)) return Fail(name + ": component outside the glyph");
                p += size;
                more = (flags & 0x20) != 0;
                u64 componentPoints = 0;
                if (!GlyphPoints(component, depth + 1, componentPoints)) return false;
                points += componentPoints;
                if (points > kMaxGlyphPoints) return Fail(name + ": too many points");
            }
        }
    }
    if (points > kMaxGlyphPoints) return Fail(name + ": too many points");
    glyphPoints_[glyph] = static_cast<std::int64_t>(points);
    return true;
}

// An INDEX at `at` (absolute): count, offset size 1..4, offsets, data — all inside the table.
bool Checker::CffIndex(u64 at, Range& index, u32& count) {
    // The range it returns includes the INDEX's own header, so its end is where the next structure
    // starts; Cff relies on that to walk from one INDEX to the next.
    if (!Need(cff_, at, 2, "CFF")) return false;
    count = U16(at);
    if (count == 0) {
        index = {at, at + 2};
        return true;
    }
    if (!Need(cff_, at + 2, 1, "CFF")) return false;
    const u32 offSize = U8(at + 2);
    if (offSize < 1 || offSize > 4) return Fail("CFF: INDEX offset size outside 1..4");
    const u64 offsets = at + 3;
    if (!Need(cff_, offsets, (u64{count} + 1) * offSize, "CFF")) return false;
    u64 last = 0;
    // The last offset is the data size plus one. With count 2, one-byte offsets and the values 1,
    // 4, 6, the data is 5 bytes long and ends 8 bytes after the start of the offset array.
    for (u32 b = 0; b < offSize; ++b) last = last << 8 | U8(offsets + u64{count} * offSize + b);
    if (last == 0) return Fail("CFF: INDEX data offset 0");
    const u64 end = offsets + (u64{count} + 1) * offSize + last - 1;
    if (end > cff_.end) return Fail("CFF: data outside the table");
    index = {at, end};
    return true;
}

// Element `i` of a checked INDEX, as stb cuts it (empty when its offsets do not fit the INDEX).
Range Checker::CffElement(const Range& index, u32 i) const {
    // Needs i below the count: an empty INDEX has no offset size byte to read.
    const u32 count = U16(index.begin);
    const u32 offSize = U8(index.begin + 2);
    auto offset = [&](u64 k) {
        u64 v = 0;
        for (u32 b = 0; b < offSize; ++b) v = v << 8 | U8(index.begin + 3 + k * offSize + b);
        return v;
    };
    const u64 start = offset(i), end = offset(u64{i} + 1);
    // With count 2 and one-byte offsets the base is 5, so the first offset, 1, lands on byte 6,
    // right after the offset array.
    const u64 base = 2 + (u64{count} + 1) * offSize;  // stb's data start, one byte before the CFF format's
    if (end < start || base + start > index.size() || end - start > index.size() - (base + start)) return {};
    return {index.begin + base + start, index.begin + base + end};
}

// A DICT: every operand well formed and none that stb cannot read (31, 255), and the integer
// operands of the keys the set-up reads. Only the first occurrence of a key counts, as in stb.
bool Checker::CffDict(const Range& dict, const char* what) {
    // Results go straight into member fields, and a key the DICT lacks leaves its field as it was,
    // which is why CffSubrs clears privateLoc_ and subrs_ beforehand.
    bool seen[6] = {};
    u64 p = dict.begin;
    while (p < dict.end) {
        std::vector<std::pair<bool, u32>> operands;  // (is an integer, value)
        // Bytes from 28 up begin operands and lower ones are operators, which come after their
        // operands.
        while (p < dict.end && U8(p) >= 28) {
            const u32 b0 = U8(p);
            u64 size = 0;
            u32 value = 0;
            if (b0 == 30) {  // real number: nibbles up to a 0xF
                ++p;
                while (p < dict.end) {
                    const u32 v = U8(p++);
                    if ((v & 0xF) == 0xF || (v >> 4) == 0xF) break;
                }
                operands.push_back({false, 0});
                continue;
            }
            if (b0 == 28 || b0 == 29)
                size = b0 == 28 ? 3 : 5;
            else if (b0 >= 32 && b0 <= 246)
                size = 1;
            else if (b0 >= 247 && b0 <= 254)
                size = 2;
            else
                return Fail(std::string("CFF: ") + what + ": reserved operand byte");
            if (!dict.Has(p, size)) return Fail(std::string("CFF: ") + what + ": operand outside the DICT");
            // Integers of 1 to 5 bytes: 139 is 0, the pair 247 10 is 118 and 251 10 is -118,
            // wrapped into 32 bits.
            if (b0 == 28)
                value = U16(p + 1);
            else if (b0 == 29)
                value = U32(p + 1);
            else if (b0 <= 246)
                value = b0 - 139;
            else if (b0 <= 250)
                value = (b0 - 247) * 256 + U8(p + 1) + 108;
            else
                value = 0u - (b0 - 251) * 256 - U8(p + 1) - 108;
            operands.push_back({true, value});
            p += size;
        }
        if (p >= dict.end) break;
        u32 op = U8(p++);
        // 12 introduces a two-byte operator; setting 0x100 keeps it apart from one-byte ones, so
        // 12 36 becomes 0x124.
        if (op == 12) op = (p < dict.end ? U8(p++) : 0) | 0x100;
        // key, its slot, and how many operands stb reads
        struct Key {
            u32 op;
            u32* out;
            std::size_t n;
        };
        const Key keys[] = {{17, &charStrings_, 1}, {0x106, &charstringType_, 1}, {0x124, &fdArray_, 1},
                            {0x125, &fdSelect_, 1}, {18, privateLoc_, 2},         {19, &subrs_, 1}};
        for (std::size_t k = 0; k < std::size(keys); ++k) {
            if (keys[k].op != op || seen[k]) continue;
            seen[k] = true;
            for (std::size_t i = 0; i < keys[k].n && i < operands.size(); ++i) {
                if (!operands[i].first)
                    return Fail(std::string("CFF: ") + what + ": a real number where stb reads an integer");
                keys[k].out[i] = operands[i].second;
            }
        }
    }
    return true;
}

// The private DICT a font DICT points at, and its local subroutines.
bool Checker::CffSubrs(const Range& fontDict, Range& subrs) {
    // An empty range is a valid answer: the font DICT has no subroutines, and a call to one makes
    // stb give up on the glyph.
    subrs = {};
    privateLoc_[0] = privateLoc_[1] = 0;
    if (!CffDict(fontDict, "font DICT")) return false;
    // Copied, because parsing the private DICT writes to the same members.
    const u32 size = privateLoc_[0], offset = privateLoc_[1];
    if (size == 0 || offset == 0) return true;
    if (offset > cff_.size() || size > cff_.size() - offset) return true;  // stb reads an empty DICT
    subrs_ = 0;
    if (!CffDict(Range{cff_.begin + offset, cff_.begin + offset + size}, "private DICT")) return false;
    if (subrs_ == 0) return true;
    // The subroutine offset counts from the private DICT, not from the table: a DICT at 5000 with
    // offset 120 gives 5120.
    const u32 at = offset + subrs_;  // stb adds in 32 bits
    if (at > cff_.size()) return Fail("CFF: local subroutines outside the table");
    u32 count = 0;
    return CffIndex(cff_.begin + at, subrs, count);
}

// Which font DICT each glyph uses: every glyph must get one that exists (stb asserts otherwise).
bool Checker::CffFdSelect(u64 at, u32 fontDictCount) {
    if (!Need(cff_, at, 1, "CFF")) return false;
    const u32 format = U8(at);
    glyphFd_.assign(numGlyphs_, 0);
    if (format == 0) {
        if (!Need(cff_, at + 1, numGlyphs_, "CFF")) return false;
        for (u64 g = 0; g < numGlyphs_; ++g) {
            glyphFd_[g] = static_cast<std::uint8_t>(U8(at + 1 + g));
            if (glyphFd_[g] >= fontDictCount) return Fail("CFF: a glyph selects a missing font DICT");
        }
        return true;
    }
    if (format != 3) return Fail("CFF: FDSelect format not supported");
    if (!Need(cff_, at + 1, 4, "CFF")) return false;
    const u64 ranges = U16(at + 1);
    if (!Need(cff_, at + 5, 3 * ranges, "CFF")) return false;
    // Ranges [start, end) follow each other from glyph 0 and must cover every glyph.
    u64 start = U16(at + 3);
    if (start != 0) return Fail("CFF: FDSelect does not start at glyph 0");
    // A range ends where the next one starts. With starts 0 and 40 and a closing 90, glyphs 0..39
    // use the first range's DICT and 40..89 the second's.
    for (u64 r = 0; r < ranges && start < numGlyphs_; ++r) {
        const u64 fd = U8(at + 5 + 3 * r), end = U16(at + 5 + 3 * r + 1);
        if (end <= start) return Fail("CFF: FDSelect ranges out of order");
        if (fd >= fontDictCount) return Fail("CFF: a glyph selects a missing font DICT");
        for (u64 g = start; g < end && g < numGlyphs_; ++g) glyphFd_[g] = static_cast<std::uint8_t>(fd);
        start = end;
    }
    return start >= numGlyphs_ || Fail("CFF: FDSelect leaves glyphs without a font DICT");
}

bool Checker::Cff() {
    if (!cff_.present()) return Fail("neither glyf nor CFF outlines");
    if (!Need(cff_, cff_.begin, 3, "CFF")) return false;
    const u64 headerSize = U8(cff_.begin + 2);
    if (headerSize > cff_.size()) return Fail("CFF: header size outside the table");
    Range names, topDicts, strings, globalSubrs;
    u32 count = 0, topCount = 0;
    // These four follow each other without gaps, and || stops before an unchecked end is used as a
    // start.
    if (!CffIndex(cff_.begin + headerSize, names, count) || !CffIndex(names.end, topDicts, topCount) ||
        !CffIndex(topDicts.end, strings, count) || !CffIndex(strings.end, globalSubrs, count))
        return false;
    if (topCount == 0) return Fail("CFF: no top DICT");
    const Range top = CffElement(topDicts, 0);
    if (!CffDict(top, "top DICT")) return false;
    // Taken now because CffSubrs parses again into the same fields, and a font DICT could
    // overwrite them.
    const u32 charStrings = charStrings_, type = charstringType_, fdArray = fdArray_, fdSelect = fdSelect_;
    if (!CffSubrs(top, topSubrs_)) return false;
    if (type != 2 || charStrings == 0) return true;  // stb refuses the font itself
    if (fdArray != 0 && fdSelect != 0) {
        if (fdArray > cff_.size() || fdSelect >= cff_.size())
            return Fail("CFF: font DICTs outside the table");
        Range fontDicts;
        u32 fontDictCount = 0;
        if (!CffIndex(cff_.begin + fdArray, fontDicts, fontDictCount)) return false;
        if (!CffFdSelect(cff_.begin + fdSelect, fontDictCount)) return false;
        fdSubrs_.resize(fontDictCount);
        for (u32 i = 0; i < fontDictCount; ++i)
            if (!CffSubrs(CffElement(fontDicts, i), fdSubrs_[i])) return false;
    } else if (fdArray != 0) {
        return true;  // stb refuses the font itself
    }
    if (charStrings > cff_.size()) return Fail("CFF: glyph outlines outside the table");
    Range outlines;
    u32 outlineCount = 0;
    if (!CffIndex(cff_.begin + charStrings, outlines, outlineCount)) return false;
    if (outlineCount < numGlyphs_) return Fail("CFF: fewer outlines than glyphs");
    for (u64 g = 0; g < numGlyphs_; ++g)
        if (!CffOutline(g, outlines, globalSubrs)) return false;
    return true;
}

// Replays stb's Type 2 charstring interpreter on one glyph for what it reads: the operand stack (its
// depth sets the hint mask size, its values pick subroutines), subroutine calls and hint masks. stb
// asserts when a hint mask runs past the end of its charstring. Where stb gives up on the glyph
// (stack underflow, unknown operator, missing subroutine) the replay stops too.
bool Checker::CffOutline(u64 glyph, const Range& outlines, const Range& globalSubrs) {
    // A position plus the bytes it may run in; a call saves both, since a subroutine lives in
    // another range.
    struct Cursor {
        Range b;
        u64 at = 0;
    };
    auto get8 = [&](Cursor& c) -> u32 { return c.at < c.b.end ? U8(c.at++) : 0; };  // 0 past the end, as stb
    // Subroutine numbers are stored with a bias that depends on the count: 107 below 1240, 1131
    // below 33900, else 32768. In a set of 300, operand -107 calls number 0 and -7 calls number
    // 100. A number outside the set gives an empty range.
    auto subr = [&](const Range& index, int n) -> Range {
        if (index.size() < 2) return {};
        const int count = static_cast<int>(U16(index.begin));
        n += count >= 33900 ? 32768 : count >= 1240 ? 1131 : 107;
        if (n < 0 || n >= count) return {};
        return CffElement(index, static_cast<u32>(n));
    };
    Cursor c{CffElement(outlines, static_cast<u32>(glyph))};
    c.at = c.b.begin;
    Cursor callers[10];
    int height = 0, sp = 0, maskBits = 0;
    float stack[48];
    bool inHeader = true, haveSubrs = false;
    // The top DICT's set; the first callsubr swaps in the one of the glyph's font DICT if the font
    // has an FDSelect.
    Range localSubrs = topSubrs_;
    // Running off the end of a subroutine ends the glyph as a whole, even with callers waiting.
    // The step limit is what stops charstrings that call others over and over.
    for (u64 steps = 0; c.at < c.b.end; ++steps) {
        if (steps > kMaxCharstringSteps)
            return Fail("CFF: glyph " + std::to_string(glyph) + ": outline too complex");
        // Path and hint operators use up the whole stack; numbers, calls and returns turn this off
        // because the stack must survive them.
        bool clear = true;
        const u32 b0 = get8(c);
        switch (b0) {
            case 0x13:  // hintmask
            case 0x14:  // cntrmask
                // Operands still waiting at the first mask are stem hints without an operator of
                // their own. Ten operands to hstemhm and 8 before the mask make 5 + 4 = 9 hints,
                // one bit each, so the mask takes 2 bytes.
                if (inHeader) maskBits += sp / 2;
                inHeader = false;
                if (static_cast<u64>((maskBits + 7) / 8) > c.b.end - c.at)
                    return Fail("CFF: glyph " + std::to_string(glyph) + ": hint mask past its outline");
                c.at += static_cast<u64>((maskBits + 7) / 8);
                break;
            case 0x01:  // hstem, vstem, hstemhm, vstemhm
            case 0x03:
            case 0x12:
            case 0x17:
                // Two operands per stem. An extra width operand is lost in the halving: 5 operands
                // still mean 2 stems.
                maskBits += sp / 2;
                break;
            case 0x15:  // moves end the hints
            case 0x04:
            case 0x16:
                inHeader = false;
                if (sp < (b0 == 0x15 ? 2 : 1)) return true;
                break;
            case 0x05:
            case 0x07:
            case 0x06:
            case 0x1F:
            case 0x1E:
            case 0x08:
            case 0x18:
            case 0x19:
            case 0x1A:
            case 0x1B: {  // drawing: only the stack depth matters here
                const int need = b0 == 0x05                   ? 2
                                 : (b0 == 0x07 || b0 == 0x06) ? 1
                                 : b0 == 0x08                 ? 6
                                 : (b0 == 0x18 || b0 == 0x19) ? 8
                                                              : 4;
                if (sp < need) return true;
                break;
            }
            case 0x0A:  // callsubr
                // Chosen on the first call and kept for the rest of the glyph; the call code
                // shared with callgsubr then takes over.
                if (!haveSubrs) {
                    if (!glyphFd_.empty()) localSubrs = fdSubrs_[glyphFd_[glyph]];
                    haveSubrs = true;
                }
                [[fallthrough]];
            case 0x1D: {  // callgsubr
                if (sp < 1) return true;
                const int v = static_cast<int>(stack[--sp]);
                // callers holds 10 entries, so an eleventh nested call must end here before it is
                // stored.
                if (height >= 10) return true;
                callers[height++] = c;
                c.b = subr(b0 == 0x0A ? localSubrs : globalSubrs, v);
                if (c.b.size() == 0) return true;
                c.at = c.b.begin;
                clear = false;
                break;
            }
            case 0x0B:  // return
                if (height <= 0) return true;
                c = callers[--height];
                clear = false;
                break;
            case 0x0E:  // endchar
                return true;
            case 0x0C: {
                const u32 b1 = get8(c);
                const int need = b1 == 0x22 ? 7 : b1 == 0x23 ? 13 : b1 == 0x24 ? 9 : b1 == 0x25 ? 11 : -1;
                if (need < 0 || sp < need) return true;  // stb: unimplemented, or too few operands
                break;
            }
            default: {
                if (b0 != 255 && b0 != 28 && b0 < 32) return true;  // reserved operator
                float f = 0.0f;
                // 255 introduces a 16.16 fixed-point number: 00 01 80 00 is 1.5. The others are
                // integers.
                if (b0 == 255) {
                    u32 v = 0;
                    for (int i = 0; i < 4; ++i) v = v << 8 | get8(c);
                    f = static_cast<float>(static_cast<std::int32_t>(v)) / 0x10000;
                } else {
                    u32 v = 0;
                    if (b0 == 28) {
                        v = get8(c) << 8;
                        v |= get8(c);
                    } else if (b0 <= 246) {
                        v = b0 - 139;
                    } else if (b0 <= 250) {
                        v = (b0 - 247) * 256 + get8(c) + 108;
                    } else {
                        v = 0u - (b0 - 251) * 256 - get8(c) - 108;
                    }
                    // Going through 16 bits restores the sign: FF FF after a 28 becomes -1.
                    f = static_cast<float>(static_cast<std::int16_t>(v));
                }
                // A full stack ends the glyph in stb as well, so nothing after it is read.
                if (sp >= 48) return true;
                stack[sp++] = f;
                clear = false;
                break;
            }
        }
        if (clear) sp = 0;
    }
    return true;
}

// Largest coverage index a Coverage table can give.
bool Checker::GposCoverage(u64 at, u64& maxIndex) {
    // One past the largest index, so it works as a count; 0 means that nothing is covered.
    maxIndex = 0;
    if (!Need(gpos_, at, 2, "GPOS")) return false;
    const u32 format = U16(at);
    if (format != 1 && format != 2) return true;  // stb gives "not covered"
    if (!Need(gpos_, at, 4, "GPOS")) return false;
    const u64 count = U16(at + 2);
    if (format == 1) {
        if (!Need(gpos_, at + 4, 2 * count, "GPOS")) return false;
        maxIndex = count;  // one past the last
        return true;
    }
    if (!Need(gpos_, at + 4, 6 * count, "GPOS")) return false;
    for (u64 r = 0; r < count; ++r) {
        const u64 record = at + 4 + 6 * r;
        const u64 first = U16(record), last = U16(record + 2);
        // Indexes run on within a range: glyphs 10..14 starting at index 3 use 3..7, which gives
        // 8.
        if (last >= first) maxIndex = std::max(maxIndex, U16(record + 4) + (last - first) + 1);
    }
    return true;
}

// The counts are read only once the && has shown that their bytes exist. Format 1 has 2 bytes per
// glyph, format 2 has 6 per range; other formats are not read any further.
bool Checker::GposClassDef(u64 at) {
    if (!Need(gpos_, at, 2, "GPOS")) return false;
    const u32 format = U16(at);
    if (format == 1) return Need(gpos_, at, 6, "GPOS") && Need(gpos_, at + 6, 2 * u64{U16(at + 4)}, "GPOS");
    if (format == 2) return Need(gpos_, at, 4, "GPOS") && Need(gpos_, at + 4, 6 * u64{U16(at + 2)}, "GPOS");
    return true;
}

// Pair kerning: stb reads GPOS when the font has one, else the first kern subtable.
bool Checker::Kerning() {
    if (gpos_.present()) {
        if (!Need(gpos_, gpos_.begin, 4, "GPOS")) return false;
        if (U16(gpos_.begin) != 1 || U16(gpos_.begin + 2) != 0) return true;  // stb ignores other versions
        if (!Need(gpos_, gpos_.begin, 10, "GPOS")) return false;
        // GPOS offsets are relative to the structure that holds them: lookups to this list,
        // subtables to their lookup, coverage and classes to their subtable.
        const u64 list = gpos_.begin + U16(gpos_.begin + 8);
        if (!Need(gpos_, list, 2, "GPOS")) return false;
        const u64 lookups = U16(list);
        if (!Need(gpos_, list + 2, 2 * lookups, "GPOS")) return false;
        for (u64 l = 0; l < lookups; ++l) {
            const u64 lookup = list + U16(list + 2 + 2 * l);
            if (!Need(gpos_, lookup, 6, "GPOS")) return false;
            if (U16(lookup) != 2) continue;  // pair adjustment only
            const u64 subtables = U16(lookup + 4);
            if (!Need(gpos_, lookup + 6, 2 * subtables, "GPOS")) return false;
            for (u64 s = 0; s < subtables; ++s) {
                const u64 table = lookup + U16(lookup + 6 + 2 * s);
                if (!Need(gpos_, table, 4, "GPOS")) return false;
                u64 coverageEnd = 0;
                // Comes before the format test because stb looks the left glyph up in the coverage
                // first.
                if (!GposCoverage(table + U16(table + 2), coverageEnd)) return false;
                const u32 format = U16(table);
                if (format != 1 && format != 2) continue;
                if (!Need(gpos_, table, 8, "GPOS")) return false;
                if (U16(table + 4) != 4 || U16(table + 6) != 0) continue;  // stb reads x advances only
                if (format == 1) {
                    // stb reads a pair set offset for any coverage index before it checks the count.
                    if (!Need(gpos_, table + 8, 2 + 2 * coverageEnd, "GPOS")) return false;
                    const u64 pairSets = U16(table + 8);
                    for (u64 c = 0; c < coverageEnd; ++c) {
                        const u64 set = table + U16(table + 10 + 2 * c);
                        if (!Need(gpos_, set, 2, "GPOS")) return false;
                        // Pairs are 4 bytes, a right glyph and an advance. Sets past the count
                        // need only their own 2 bytes, as stb reads the set's size before it gives
                        // up.
                        if (c < pairSets && !Need(gpos_, set + 2, 4 * u64{U16(set)}, "GPOS")) return false;
                    }
                } else {
                    if (!Need(gpos_, table, 16, "GPOS")) return false;
                    if (!GposClassDef(table + U16(table + 8)) || !GposClassDef(table + U16(table + 10)))
                        return false;
                    // A grid with one 2-byte advance for each pair of classes: 10 left and 20
                    // right classes take 400 bytes.
                    const u64 records = 2 * u64{U16(table + 12)} * U16(table + 14);
                    if (!Need(gpos_, table + 16, records, "GPOS")) return false;
                }
            }
        }
        return true;
    }
    if (kern_.present()) {
        if (!Need(kern_, kern_.begin, 4, "kern")) return false;
        if (U16(kern_.begin + 2) < 1) return true;
        if (!Need(kern_, kern_.begin, 10, "kern")) return false;
        if (U16(kern_.begin + 8) != 1) return true;
        if (!Need(kern_, kern_.begin, 12, "kern")) return false;
        // Pairs start at byte 18 and take 6 bytes each, so 100 pairs need 618 bytes.
        return Need(kern_, kern_.begin + 18, 6 * u64{U16(kern_.begin + 10)}, "kern");
    }
    return true;
}

}  // namespace

// why is written only on failure. The span is used during the call and not kept.
bool CheckFontData(std::span<const std::uint8_t> data, std::string& why) {
    Checker checker(data);
    if (checker.Run()) return true;
    why = checker.why();
    return false;
}

}  // namespace engine
