// The seeded random source, JSON resources and the typed asset reader.
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/core/Resources.h"

namespace {

namespace fs = std::filesystem;
using engine::AssetReader;
using engine::Random;
using engine::Resources;

// Generators with equal seeds must stay in step through interleaved Range and value calls, since
// both draw from one state. The check compares after each draw, so a call that consumed a varying
// amount of state would show up at once.
TEST(Random, SameSeedSameSequenceOtherSeedOtherSequence) {
    Random a(1234), b(1234), c(99);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const int x = a.Range(0, 1000000);
        EXPECT_EQ(x, b.Range(0, 1000000));
        EXPECT_EQ(a.value(), b.value());
        // The short circuit stops drawing from c after the first mismatch. One difference in 100
        // rounds is enough, because two seeds may still agree on single values.
        differs = differs || x != c.Range(0, 1000000);
    }
    EXPECT_TRUE(differs);
    a.Seed(7);
    b.Seed(7);
    // The f suffixes pick the float overload, which has to be as repeatable as the int one.
    EXPECT_EQ(a.Range(-5.0f, 5.0f), b.Range(-5.0f, 5.0f));
}

TEST(Random, RangesStayInBoundsAndReachBothEnds) {
    Random r(42);
    struct IntCase {
        int lo, hi;
    };
    // The int range is half open: {0, 2} gives 0 or 1, and {10, 11} can give only 10, which sets
    // both flags. The last case spans nearly the whole int range, where hi - lo no longer fits an
    // int. Its minimum is written as a subtraction because 2147483648 is not an int literal.
    for (IntCase c : {IntCase{0, 2}, IntCase{-3, 4}, IntCase{10, 11}, IntCase{-2147483647 - 1, 2147483647}}) {
        bool seenLo = false, seenHiMinus1 = false;
        for (int i = 0; i < 2000; ++i) {
            const int v = r.Range(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LT(v, c.hi);
            seenLo = seenLo || v == c.lo;
            seenHiMinus1 = seenHiMinus1 || v == c.hi - 1;
        }
        // The cast widens before subtracting, since the last case has a span of 4294967295. Only
        // the narrow ranges (2, 7 and 1 values) can be expected to hit both ends within 2000
        // draws.
        if (static_cast<long long>(c.hi) - c.lo < 100) {
            EXPECT_TRUE(seenLo) << c.lo;
            EXPECT_TRUE(seenHiMinus1) << c.hi;
        }
    }
    EXPECT_EQ(r.Range(5, 5), 5);  // empty ranges give the minimum
    EXPECT_EQ(r.Range(5, 2), 5);
    // These start at the wrong ends so that the first draw replaces both. They then track the
    // smallest and largest value seen.
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 5000; ++i) {
        const float v = r.Range(-2.5f, 2.5f);
        ASSERT_GE(v, -2.5f);
        // The float overload may return its upper bound, unlike the int one, hence LE here and LT
        // above.
        ASSERT_LE(v, 2.5f);
        const float u = r.value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
        lo = std::min(lo, u);
        hi = std::max(hi, u);
    }
    // With 5000 even draws about 50 fall below 0.01 and 50 above 0.99, so these limits show that
    // the unit range is covered out to its ends. The fixed seed keeps the result the same in each
    // run.
    EXPECT_LT(lo, 0.01f);
    EXPECT_GT(hi, 0.99f);
}

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // directories.
        root = fs::path(::testing::TempDir()) / ("magbots-res-" + std::to_string(::getpid()));
        fs::create_directories(root / "Levels");
        Write("Levels/Level 7.json", "// a level\n{ \"stages\": 11, /* inline */ \"name\": \"Seven\" }\n");
        Write("Broken.json", "{ \"a\": 1, }");
        Write("Typed.json", R"({"b": true, "i": 3, "big": 9999999999, "f": 1.5, "fi": 2, "s": "text",
                              "arr": [1, 2], "col": [1, 0.5, 0, 1], "col3": [1, 1, 1], "colObj": {"r": 1, "g": 0, "b": 0},
                              "badCol": [1, "x", 0], "mode": "Fast", "modeNum": 1, "badMode": "Slow", "nested": {"x": 4}})");
        // This directory sits beside the root, so "../outside/Secret" names a file that really
        // exists. A refusal must therefore come from the path check and not from the file being
        // absent.
        fs::create_directories(root.parent_path() / "outside");
        std::ofstream(root.parent_path() / "outside" / "Secret.json") << "{}";
        res.SetRoot(root.string());
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // test loads it. The directory must already exist, as ofstream does not create one.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
    fs::path root;
    Resources res;
};

TEST_F(ResourcesTest, LoadsWithCommentsByPathWithoutExtension) {
    EXPECT_TRUE(res.Exists("Levels/Level 7"));
    std::string error;
    auto j = res.LoadJson("Levels/Level 7", &error);
    ASSERT_TRUE(j.has_value()) << error;
    EXPECT_EQ((*j)["stages"], 11);
    // FileOf joins the root, the given path and the .json extension; callers pass neither root nor
    // extension.
    EXPECT_EQ(res.FileOf("Levels/Level 7"), (root / "Levels" / "Level 7.json").string());
}

TEST_F(ResourcesTest, FailuresNameTheFileAndTheReason) {
    struct Case {
        const char* path;
        const char* fragment;
    };
    const Case cases[] = {
        {"Missing", "Missing.json: missing"},
        {"Broken", "Broken.json: not valid JSON"},
        {"../outside/Secret", "not allowed"},
        {"Levels/../../outside/Secret", "not allowed"},
        {"/etc/passwd", "not allowed"},
        {"", "not allowed"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(res.LoadJson(c.path, &error).has_value()) << c.path;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.path << ": " << error;
        // Exists reports on the file and not on its contents, so the unparsable Broken counts as
        // existing, while Secret does not although it is on disk. The string_view makes this a
        // comparison of text instead of pointers.
        EXPECT_EQ(res.Exists(c.path), std::string_view(c.path) == "Broken") << c.path;
    }
    EXPECT_FALSE(res.LoadJson("Missing").has_value());  // no error string wanted: fine too
}

TEST_F(ResourcesTest, BadJsonSaysWhere) {
    std::string error;
    EXPECT_FALSE(res.LoadJson("Broken", &error).has_value());
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
}

// nlohmann throws a number too large for a double as out_of_range, not parse_error: it must end as
// a message like any other bad JSON, not escape and terminate the game.
TEST_F(ResourcesTest, NumberBeyondADoubleIsBadJsonNotACrash) {
    Write("Huge.json", "{ \"fadeTime\": 1e999 }");
    std::string error;
    EXPECT_FALSE(res.LoadJson("Huge", &error).has_value());
    EXPECT_NE(error.find("Huge.json: not valid JSON (number overflow parsing '1e999')"), std::string::npos)
        << error;
    // The overflow is tried inside an array, as the bare top-level value and two objects deep, so
    // the handling cannot depend on where the number stands.
    for (const char* text : {"[-1e400]", "1e999", "{\"a\": {\"b\": 123456789e999999}}"}) {
        error.clear();
        EXPECT_FALSE(Resources::ParseJson(text, "Text.json", &error).has_value()) << text;
        // rfind with position 0 matches only at the start, which makes this a "begins with" test.
        EXPECT_EQ(error.rfind("Text.json: not valid JSON (", 0), 0u) << error;
    }
    // The largest double is about 1.8e308, so 1e308 must still parse. The comment line shows that
    // ParseJson skips comments too, not just LoadJson.
    EXPECT_TRUE(Resources::ParseJson("// note\n{\"big\": 1e308}", "Text.json").has_value());
}

// "Slow" in badMode is a prefix of Slow0, so a reader that matched partial names would wrongly
// accept it.
enum class Mode { Slow0 = 0, Fast = 1, Wild = 2 };

TEST_F(ResourcesTest, AssetReaderReadsTypesAndReportsFilePointerAndExpectation) {
    auto j = res.LoadJson("Typed");
    ASSERT_TRUE(j.has_value());
    AssetReader r(*j, "Typed.json");
    bool b = false;
    int i = 0;
    float f = 0;
    std::string s;
    float col[4] = {};
    Mode mode = Mode::Slow0;
    EXPECT_TRUE(r.Read("/b", b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(r.Read("/i", i));
    EXPECT_EQ(i, 3);
    EXPECT_TRUE(r.Read("/f", f));
    EXPECT_FLOAT_EQ(f, 1.5f);
    EXPECT_TRUE(r.Read("/fi", f));  // integers are numbers too
    EXPECT_FLOAT_EQ(f, 2.0f);
    EXPECT_TRUE(r.Read("/s", s));
    EXPECT_EQ(s, "text");
    EXPECT_TRUE(r.Read("/nested/x", i));
    EXPECT_EQ(i, 4);
    EXPECT_TRUE(r.ReadColor("/col", col));
    EXPECT_FLOAT_EQ(col[1], 0.5f);
    EXPECT_TRUE(r.ReadColor("/col3", col));
    EXPECT_FLOAT_EQ(col[3], 1.0f);
    EXPECT_TRUE(r.ReadColor("/colObj", col));
    EXPECT_FLOAT_EQ(col[0], 1.0f);
    EXPECT_FLOAT_EQ(col[1], 0.0f);
    const std::initializer_list<std::pair<std::string_view, Mode>> modes = {{"Slow0", Mode::Slow0},
                                                                            {"Fast", Mode::Fast}, {"Wild", Mode::Wild}};
    EXPECT_TRUE(r.ReadEnum("/mode", mode, modes));
    EXPECT_EQ(mode, Mode::Fast);
    // An enum may also be given as its number: modeNum is 1, the value of Fast.
    EXPECT_TRUE(r.ReadEnum("/modeNum", mode, modes));
    EXPECT_EQ(mode, Mode::Fast);
    // Missing fields keep the default and are not errors.
    i = 77;
    EXPECT_FALSE(r.Read("/absent", i));
    // A JSON pointer has to begin with a slash. One without it is treated like an absent field:
    // false, no error, value kept.
    EXPECT_FALSE(r.Read("no-leading-slash", i));
    EXPECT_EQ(i, 77);
    EXPECT_TRUE(r.errors().empty());

    // Wrong types keep the default and are reported with file, pointer and expectation.
    struct Bad {
        // The read is wrapped in a function so that it runs inside the loop, after the error count
        // has been taken.
        std::function<bool()> read;
        const char* message;
    };
    const Bad bad[] = {
        {[&] { return r.Read("/s", f); }, "Typed.json: /s: expected a number"},
        {[&] { return r.Read("/f", i); }, "Typed.json: /f: expected a whole number"},
        {[&] { return r.Read("/big", i); }, "Typed.json: /big: expected a whole number"},
        {[&] { return r.Read("/i", b); }, "Typed.json: /i: expected true or false"},
        {[&] { return r.Read("/arr", s); }, "Typed.json: /arr: expected a string"},
        {[&] { return r.ReadColor("/arr", col); }, "Typed.json: /arr: expected a colour"},
        {[&] { return r.ReadColor("/badCol", col); }, "Typed.json: /badCol: expected a colour"},
        {[&] { return r.ReadEnum("/badMode", mode, modes); }, "Typed.json: /badMode: expected one of Slow0, Fast, Wild"},
        {[&] { return r.ReadEnum("/i", mode, modes); }, "Typed.json: /i: expected one of"},
    };
    i = 77;
    for (const Bad& c : bad) {
        const std::size_t before = r.errors().size();
        EXPECT_FALSE(c.read()) << c.message;
        // Each failed read adds exactly one error. This is an ASSERT because back() on an empty
        // list would be undefined.
        ASSERT_EQ(r.errors().size(), before + 1) << c.message;
        EXPECT_EQ(r.errors().back().rfind(c.message, 0), 0u) << r.errors().back();
    }
    // Neither 1.5 nor 9999999999 may leave a truncated or wrapped value behind in i.
    EXPECT_EQ(i, 77);
    EXPECT_FLOAT_EQ(col[0], 1.0f);  // untouched by the failed colour reads
    EXPECT_EQ(mode, Mode::Fast);
}

}  // namespace
