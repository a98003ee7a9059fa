// The save record's binary stream: exact bytes, round trips, and the strict reader's refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/frame/SaveData.h"
#include "game/frame/SaveFile.h"
#include "save_test_util.h"

namespace {

using savetest::Bytes;
using savetest::ReadFixture;

// Writes records field by field from the format's definition, independently of the encoder.
struct ByteBuilder {
    Bytes b;
    // The appenders return the builder, so a record can be written as one chain in stream order.
    ByteBuilder& U8(std::uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // Writes the low byte first: 200 becomes c8 00 00 00 and -1 becomes four ff bytes. The cast to
    // unsigned keeps the sign from spreading when a negative value is shifted.
    ByteBuilder& I32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        return U8(u & 0xff).U8((u >> 8) & 0xff).U8((u >> 16) & 0xff).U8(u >> 24);
    }
    // Strings used here are shorter than 128 bytes unless a prefix is given explicitly.
    ByteBuilder& Str(const std::string& s) {
        // The length prefix holds seven bits per byte and uses the top bit to announce another, so
        // one byte is enough up to 127.
        EXPECT_LT(s.size(), 128u);
        U8(static_cast<std::uint8_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // Appends the bytes as they are, without a length, so that a test can put in a record the
    // other methods would not produce.
    ByteBuilder& Raw(const Bytes& raw) {
        b.insert(b.end(), raw.begin(), raw.end());
        return *this;
    }
};

// At 126 characters this name just fits the one-byte length prefix that Str writes.
const std::string kListType =
    "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";

// One stream of the save class with every part adjustable, to make both good and bad files.
struct StreamLayout {
    // The ids come in pairs: the root id must equal the object id, and the library id must equal
    // the class's library id. The defaults agree, and some cases below break one pair.
    std::int32_t rootId = 1;
    std::int32_t major = 1;
    Bytes libraryRecord;  // empty: a BinaryLibrary with libraryId and libraryName
    std::int32_t libraryId = 2;
    std::string libraryName = "Magbots, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
    std::uint8_t classRecordType = 5;
    std::int32_t objectId = 1;
    std::string className = "StandardAssets.SaveData";
    // Kept apart from the list of names so that a case can make the two disagree.
    std::int32_t memberCount = 14;
    std::vector<std::string> names = savetest::kMemberNames;
    // One code per member in table order; the 3 at index 4 marks the list and the zeros mark
    // primitives.
    Bytes binaryTypes = {0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Bytes primitiveTypes = {1, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};  // all but the list
    std::string listType = kListType;
    std::int32_t classLibraryId = 2;
    std::uint8_t accepted = 0;
    // levelStarts, level, money, then upg_TimeLvl .. canvasChange.
    std::vector<std::int32_t> ints = {0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // A single null record, so the list takes one byte in the default stream.
    Bytes listValue = {10};
    std::uint8_t endRecord = 11;
    Bytes trailing;

    Bytes Build() const {
        ByteBuilder w;
        // The header is one type byte and four integers, 17 bytes in all: root id, header id -1,
        // then the major and minor version.
        w.U8(0).I32(rootId).I32(-1).I32(major).I32(0);
        if (libraryRecord.empty()) {
            w.U8(12).I32(libraryId).Str(libraryName);
        } else {
            w.Raw(libraryRecord);
        }
        w.U8(classRecordType).I32(objectId).Str(className).I32(memberCount);
        for (const auto& n : names) w.Str(n);
        w.Raw(binaryTypes);
        // The extra type data follows member order but mixes two forms, so the primitives need
        // their own index. Members 0 to 3 use primitive entries 0 to 3, member 4 writes the list's
        // type name, and members 5 to 13 use entries 4 to 12.
        for (std::size_t i = 0, p = 0; i < binaryTypes.size(); ++i) {
            if (binaryTypes[i] == 3) {
                w.Str(listType);
            } else if (p < primitiveTypes.size()) {
                w.U8(primitiveTypes[p++]);
            }
        }
        w.I32(classLibraryId);
        // Values: accepted, levelStarts, level, money, list, then the nine counters.
        w.U8(accepted).I32(ints[0]).I32(ints[1]).I32(ints[2]).Raw(listValue);
        for (std::size_t i = 3; i < ints.size(); ++i) w.I32(ints[i]);
        w.U8(endRecord).Raw(trailing);
        return w.b;
    }
};

// These values must match the record in the dotnet_writer.data fixture, because the encoder's
// bytes are compared with it. They include a negative amount and both ends of the Int32 range.
game::SaveData Played() {
    game::SaveData d;
    d.privacyPolicyAccepted = true;
    d.levelStarts = INT32_MAX;
    d.level = 7;
    d.money = -5;
    d.upg_TimeLvl = 3;
    d.timeRandom = 12;
    d.upg_PowerLvl = 4;
    d.upg_CapLvl = 5;
    d.tutorial = 3;
    d.tutorial2 = 1;
    d.tutorial3 = 1;
    d.attemp = INT32_MIN;
    d.canvasChange = 2;
    return d;
}

TEST(SaveStream, DefaultRecordHasTheExactLayout) {
    // The expected bytes come from the builder and not from the encoder, so an error in the
    // encoder cannot hide in both sides.
    const Bytes expected = StreamLayout{}.Build();
    const Bytes actual = game::EncodeSaveData(game::SaveData{});
    EXPECT_EQ(actual, expected);

    // Spot checks written out byte by byte: header, library record start, class record start.
    const Bytes header = {0x00, 0x01, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff,
                          0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    ASSERT_GE(actual.size(), 24u);
    EXPECT_EQ(Bytes(actual.begin(), actual.begin() + 17), header);
    EXPECT_EQ(Bytes(actual.begin() + 17, actual.begin() + 23), (Bytes{0x0c, 0x02, 0x00, 0x00, 0x00, 0x3e}));
    // The length 0x3e is 62, and the name starts at byte 23, after the 17-byte header, the record
    // type, the four-byte id and the prefix.
    const std::string library(actual.begin() + 23, actual.begin() + 23 + 0x3e);
    EXPECT_EQ(library, "Magbots, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null");
    EXPECT_EQ(actual.back(), 0x0b);
    // The sum is 17 for the header, 68 for the library record, 347 for the class description, 50
    // for the values and 1 for the end record.
    EXPECT_EQ(actual.size(), 483u);
}

TEST(SaveStream, DefaultRecordMatchesTheDotNetWriterByteForByte) {
    // The fixtures pin the encoder to the output of another writer, once for a default record and
    // once with all integers set.
    EXPECT_EQ(game::EncodeSaveData(game::SaveData{}), ReadFixture("dotnet_default.data"));
    EXPECT_EQ(game::EncodeSaveData(Played()), ReadFixture("dotnet_writer.data"));
}

TEST(SaveStream, DotNetWriterFileDecodes) {
    const Bytes bytes = ReadFixture("dotnet_writer.data");
    game::SaveData out;
    std::string why;
    ASSERT_EQ(game::DecodeSaveData(bytes, out, why), game::SaveReadStatus::Ok) << why;
    EXPECT_EQ(out, Played());
}

// Saves written before the game named its own library carry the library name of another toolchain's
// script projects; they load as they always did.
TEST(SaveStream, SavesNamingTheOldLibraryStillLoad) {
    const Bytes bytes = ReadFixture("dotnet_writer_old_library.data");
    const std::string old = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    // Makes sure the fixture really carries the old name; without it the test would pass without
    // covering anything.
    ASSERT_NE(std::search(bytes.begin(), bytes.end(), old.begin(), old.end()), bytes.end());
    game::SaveData out;
    std::string why;
    ASSERT_EQ(game::DecodeSaveData(bytes, out, why), game::SaveReadStatus::Ok) << why;
    EXPECT_EQ(out, Played());
    // Written again, the same record names the game's library.
    const Bytes again = game::EncodeSaveData(out);
    const std::string_view ours = game::kSaveLibraryName;
    EXPECT_NE(std::search(again.begin(), again.end(), ours.begin(), ours.end()), again.end());
    EXPECT_EQ(std::search(again.begin(), again.end(), old.begin(), old.end()), again.end());
}

TEST(SaveStream, DotNetFilesOfOtherShapesAreRefused) {
    for (const char* name : {"dotnet_with_list.data", "dotnet_other_class.data"}) {
        const Bytes bytes = ReadFixture(name);
        // Starts from a filled record, so that both a partial write and a reset to defaults would
        // show.
        game::SaveData out = Played();
        std::string why;
        EXPECT_EQ(game::DecodeSaveData(bytes, out, why), game::SaveReadStatus::WrongLayout) << name;
        EXPECT_FALSE(why.empty()) << name;
        EXPECT_EQ(out, Played()) << name << ": a refused stream must leave the record alone";
    }
}

TEST(SaveStream, EveryFieldRoundTrips) {
    const std::int32_t values[] = {0, 1, -1, 200, 12345, -98765, INT32_MAX, INT32_MIN};
    for (const game::SaveFieldInfo& f : game::SaveDataFields()) {
        // The list has no value but null, so there is nothing to vary.
        if (f.kind == game::SaveFieldKind::NullList) continue;
        for (std::int32_t v : values) {
            game::SaveData d;
            if (f.kind == game::SaveFieldKind::Boolean) {
                // A flag has just two values, so the other integers are skipped for it.
                if (v != 0 && v != 1) continue;
                d.*f.boolField = v == 1;
            } else {
                d.*f.intField = v;
            }
            game::SaveData out;
            out.money = 999;  // to see that decoding replaces it
            std::string why;
            ASSERT_EQ(game::DecodeSaveData(game::EncodeSaveData(d), out, why), game::SaveReadStatus::Ok)
                << f.name << " = " << v << ": " << why;
            EXPECT_EQ(out, d) << f.name << " = " << v;
        }
    }
    game::SaveData out;
    std::string why;
    ASSERT_EQ(game::DecodeSaveData(game::EncodeSaveData(Played()), out, why), game::SaveReadStatus::Ok);
    EXPECT_EQ(out, Played());
}

TEST(SaveStream, EqualRecordsGiveEqualBytes) {
    EXPECT_EQ(game::EncodeSaveData(Played()), game::EncodeSaveData(Played()));
    game::SaveData changed = Played();
    // Changes the last member alone, to show that a single value is enough to alter the bytes.
    changed.canvasChange = 3;
    EXPECT_NE(game::EncodeSaveData(changed), game::EncodeSaveData(Played()));
}

TEST(SaveStream, LegalVariationsOfOtherWritersAreAccepted) {
    struct Case {
        const char* what;
        StreamLayout layout;
    };
    std::vector<Case> cases;
    {
        // The two library ids change together, as do the root and object ids. The reader must
        // compare them with each other and not with the usual 2 and 1.
        StreamLayout s;
        s.libraryId = 7;
        s.classLibraryId = 7;
        s.rootId = 3;
        s.objectId = 3;
        s.libraryName = "Game, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null";
        cases.push_back({"other library id, name and object id", s});
    }
    {
        StreamLayout s;
        // The same single null written as a run, here with a one-byte count; the next case uses a
        // four-byte count.
        s.listValue = {13, 1};
        cases.push_back({"ObjectNullMultiple256 of one", s});
    }
    {
        StreamLayout s;
        s.listValue = {14, 1, 0, 0, 0};
        cases.push_back({"ObjectNullMultiple of one", s});
    }
    {
        StreamLayout s;
        // Shorter than the usual type name, with another version and no culture or key. The part
        // up to the element type is the same, and that is what counts.
        s.listType = "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=2.0.0.0]]";
        cases.push_back({"list of an older mscorlib", s});
    }
    {
        // A 300-byte library name needs a two-byte length prefix: 300 = 0x2c | 0x80, 0x02.
        StreamLayout s;
        ByteBuilder lib;
        lib.U8(12).I32(2).U8(0xac).U8(0x02).Raw(Bytes(300, 'x'));
        // Given as a raw record because Str is limited to names that fit a one-byte prefix.
        s.libraryRecord = lib.b;
        cases.push_back({"long library name", s});
    }
    for (const Case& c : cases) {
        StreamLayout layout = c.layout;
        // The flag and the money get values other than their defaults, so a case passes only if
        // the reader also finds the values after the altered part, which may have another length.
        layout.accepted = 1;
        layout.ints[2] = 4321;  // money
        game::SaveData out;
        std::string why;
        ASSERT_EQ(game::DecodeSaveData(layout.Build(), out, why), game::SaveReadStatus::Ok)
            << c.what << ": " << why;
        EXPECT_TRUE(out.privacyPolicyAccepted) << c.what;
        EXPECT_EQ(out.money, 4321) << c.what;
    }
}

TEST(SaveStream, DamagedStreamsAreRefusedWithAReason) {
    using S = game::SaveReadStatus;
    // WrongLayout stands for a recognisable stream of some other shape, Malformed for bytes that
    // break the format's rules, and Truncated for a stream that ends too early.
    struct Case {
        const char* what;
        StreamLayout layout;
        S expected;
    };
    std::vector<Case> cases;
    // Each case starts from a good stream and applies its one change, so the refusal can be traced
    // to that change.
    const auto add = [&](const char* what, S expected, auto change) {
        StreamLayout s;
        change(s);
        cases.push_back({what, s, expected});
    };
    add("another class", S::WrongLayout, [](StreamLayout& s) { s.className = "StandardAssets.OtherData"; });
    add("class name of another case", S::WrongLayout,
        [](StreamLayout& s) { s.className = "standardassets.savedata"; });
    add("13 members", S::WrongLayout, [](StreamLayout& s) {
        s.memberCount = 13;
        s.names.pop_back();
    });
    // The fourteen names stay, so a reader that went looking for a fifteenth would take the type
    // codes for text.
    add("15 members", S::WrongLayout, [](StreamLayout& s) { s.memberCount = 15; });
    add("negative member count", S::WrongLayout, [](StreamLayout& s) { s.memberCount = -1; });
    add("huge member count", S::WrongLayout, [](StreamLayout& s) { s.memberCount = INT32_MAX; });
    // The member is really called attemp, so the dictionary spelling is the one that must be
    // refused.
    add("misspelt member", S::WrongLayout, [](StreamLayout& s) { s.names[12] = "attempt"; });
    // levelStarts and level are both Int32, so the size and the types stay the same and only the
    // order of the names gives the swap away.
    add("swapped members", S::WrongLayout, [](StreamLayout& s) { std::swap(s.names[1], s.names[2]); });
    add("bool stored as Int32", S::WrongLayout, [](StreamLayout& s) { s.primitiveTypes[0] = 8; });
    add("int stored as Int64", S::WrongLayout, [](StreamLayout& s) { s.primitiveTypes[3] = 9; });
    add("list typed as a primitive", S::WrongLayout, [](StreamLayout& s) {
        // Turning the list into a primitive needs a type byte of its own; inserting it at index 4
        // keeps the codes of the later members in line.
        s.binaryTypes[4] = 0;
        s.primitiveTypes.insert(s.primitiveTypes.begin() + 4, 8);
    });
    add("unknown member type", S::Malformed, [](StreamLayout& s) { s.binaryTypes[2] = 9; });
    add("list of strings", S::WrongLayout,
        [](StreamLayout& s) { s.listType = "System.Collections.Generic.List`1[[System.String, mscorlib]]"; });
    add("list holds a reference", S::WrongLayout, [](StreamLayout& s) { s.listValue = {9, 5, 0, 0, 0}; });
    // The run has to cover exactly the one list member, so counts of two and zero are both
    // refused.
    add("run of two nulls", S::Malformed, [](StreamLayout& s) { s.listValue = {13, 2}; });
    add("run of zero nulls", S::Malformed, [](StreamLayout& s) { s.listValue = {14, 0, 0, 0, 0}; });
    add("unknown record for the list", S::Malformed, [](StreamLayout& s) { s.listValue = {99}; });
    add("Boolean of 2", S::Malformed, [](StreamLayout& s) { s.accepted = 2; });
    add("SystemClassWithMembersAndTypes", S::WrongLayout, [](StreamLayout& s) { s.classRecordType = 4; });
    add("ClassWithMembers", S::WrongLayout, [](StreamLayout& s) { s.classRecordType = 3; });
    add("unknown class record type", S::Malformed, [](StreamLayout& s) { s.classRecordType = 0x42; });
    // The record is cut down to a lone type byte for a class, so the reader meets a class where it
    // expects the library.
    add("no library record", S::WrongLayout, [](StreamLayout& s) { s.libraryRecord = {5}; });
    add("class names an undeclared library", S::Malformed, [](StreamLayout& s) { s.classLibraryId = 3; });
    add("object is not the root", S::Malformed, [](StreamLayout& s) { s.objectId = 2; });
    add("no root", S::Malformed, [](StreamLayout& s) {
        // Both ids are set to 0 so that they still agree, and the refusal comes from the zero and
        // not from a mismatch.
        s.rootId = 0;
        s.objectId = 0;
    });
    add("format version 2", S::Malformed, [](StreamLayout& s) { s.major = 2; });
    add("another record where the end belongs", S::WrongLayout, [](StreamLayout& s) { s.endRecord = 10; });
    add("unknown record where the end belongs", S::Malformed, [](StreamLayout& s) { s.endRecord = 0x7f; });
    add("trailing garbage", S::Malformed, [](StreamLayout& s) { s.trailing = {0xde, 0xad}; });
    add("a second stream after the end", S::Malformed,
        [](StreamLayout& s) { s.trailing = StreamLayout{}.Build(); });
    add("string length past the end", S::Truncated, [](StreamLayout& s) {
        ByteBuilder lib;
        lib.U8(12).I32(2).U8(0xff).U8(0xff).U8(0xff).U8(0x07);  // about 128 MiB, far more than the file
        s.libraryRecord = lib.b;
    });
    add("length prefix over 31 bits", S::Malformed, [](StreamLayout& s) {
        ByteBuilder lib;
        // Four bytes of seven set bits and a last one of four give 32 set bits, 4294967295, which
        // is more than a signed length can hold.
        lib.U8(12).I32(2).U8(0xff).U8(0xff).U8(0xff).U8(0xff).U8(0x0f);
        s.libraryRecord = lib.b;
    });
    add("length prefix that never ends", S::Malformed, [](StreamLayout& s) {
        ByteBuilder lib;
        // Five bytes in a row ask for another one, but a 32-bit length never needs more than five,
        // so the reader must stop there.
        lib.U8(12).I32(2).U8(0x80).U8(0x80).U8(0x80).U8(0x80).U8(0x80).U8(0x01);
        s.libraryRecord = lib.b;
    });

    for (const Case& c : cases) {
        game::SaveData out = Played();
        std::string why;
        EXPECT_EQ(game::DecodeSaveData(c.layout.Build(), out, why), c.expected) << c.what << ": " << why;
        EXPECT_FALSE(why.empty()) << c.what;
        // The message must carry a byte offset, so that a refused file can be looked into at the
        // right place.
        EXPECT_NE(why.find("byte "), std::string::npos) << c.what << ": the reason names the offset: " << why;
        EXPECT_EQ(out, Played()) << c.what;
    }
}

TEST(SaveStream, EveryTruncationIsRefused) {
    for (const Bytes& full : {game::EncodeSaveData(Played()), ReadFixture("dotnet_writer.data")}) {
        // Tries each length from 0 to one byte short of the full stream.
        for (std::size_t n = 0; n < full.size(); ++n) {
            // A copy of exactly n bytes, so the sanitizer sees any read past the prefix.
            const Bytes prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
            game::SaveData out;
            std::string why;
            // Even a cut that falls exactly between two records counts as truncated, because the
            // end record is still to come.
            EXPECT_EQ(game::DecodeSaveData(prefix, out, why), game::SaveReadStatus::Truncated)
                << "length " << n;
            EXPECT_FALSE(why.empty());
        }
    }
}

TEST(SaveStream, GarbageNeverDecodes) {
    // Deterministic noise, and every single-byte corruption of a good stream in the parts
    // whose bytes are all checked (everything but the free library name and the values).
    std::uint32_t state = 12345;
    for (int round = 0; round < 200; ++round) {
        // Sizes run from 0 to 597 bytes in steps of 3, so the first round is the empty stream.
        Bytes noise(static_cast<std::size_t>(round * 3));
        for (auto& byte : noise) {
            state = state * 1664525u + 1013904223u;
            // Takes the top byte, because the low bits of this kind of generator repeat after a
            // short cycle.
            byte = static_cast<std::uint8_t>(state >> 24);
        }
        game::SaveData out;
        std::string why;
        EXPECT_NE(game::DecodeSaveData(noise, out, why), game::SaveReadStatus::Ok) << "round " << round;
    }
    const Bytes good = game::EncodeSaveData(game::SaveData{});
    // Comes to 85, since the name is 62 bytes long.
    const std::size_t classStart = 17 + 6 + 0x3e;  // header, library record, library name
    // Counts back from the end: one end record, then one byte for the flag, 48 for the twelve
    // integers and one for the null list. That is 483 - 1 - 50 = 432.
    const std::size_t valuesStart = good.size() - 1 - (1 + 4 * 12 + 1);
    // The list's element type is checked only up to "Int32,": the mscorlib version may differ.
    const std::string listPrefix = "System.Collections.Generic.List`1[[System.Int32,";
    const auto listAt = static_cast<std::size_t>(
        std::search(good.begin(), good.end(), kListType.begin(), kListType.end()) - good.begin());
    // A search that found nothing would give the stream's length, and the skip below would then
    // leave out nothing.
    ASSERT_LT(listAt, good.size());
    for (std::size_t i = classStart; i < valuesStart; ++i) {
        // Skips the 78 bytes of the type name after the 48-byte prefix, where another version is
        // legal and a changed byte may still decode.
        if (i >= listAt + listPrefix.size() && i < listAt + kListType.size()) continue;
        Bytes bad = good;
        // Flips one bit. In a letter this changes the case, so it also shows that names are
        // compared exactly; in a small count or id it changes the value by 32.
        bad[i] ^= 0x20;
        game::SaveData out;
        std::string why;
        EXPECT_NE(game::DecodeSaveData(bad, out, why), game::SaveReadStatus::Ok) << "flipped byte " << i;
    }
}

}  // namespace
