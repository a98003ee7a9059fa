// Command-line options of the desktop window, simulated safe areas and the network route check.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/sdl/SdlOptions.h"

namespace {

using engine::SafeAreaInsets;
using engine::SdlOptions;

TEST(SdlOptions, WindowSizes) {
    // The size is compared only for rows marked ok, so refused rows leave it empty.
    struct Case {
        const char* text;
        bool ok;
        glm::ivec2 size;
    };
    // The separator may be x, X or the UTF-8 multiplication sign. That literal is split in two
    // because a hex escape swallows every hex digit after it and would otherwise run on into 1280.
    // Spaces around the numbers are accepted, zero and negative sides are not, and 99999 shows
    // that there is an upper limit too.
    for (const Case& c : {Case{"405x720", true, {405, 720}}, Case{"1080X1920", true, {1080, 1920}},
                          Case{" 361x 641 ", true, {361, 641}},
                          Case{"720\xC3\x97"
                               "1280",
                               true,
                               {720, 1280}},
                          Case{"1x1", true, {1, 1}}, Case{"0x720", false, {}}, Case{"405x0", false, {}},
                          Case{"-5x10", false, {}}, Case{"405", false, {}}, Case{"x720", false, {}},
                          Case{"405x720x3", false, {}}, Case{"99999x100", false, {}},
                          Case{"4e2x720", false, {}}, Case{"", false, {}}}) {
        const auto size = engine::ParseWindowSize(c.text);
        EXPECT_EQ(size.has_value(), c.ok) << c.text;
        // The second check on size keeps a wrongly refused row, already reported above, from
        // dereferencing an empty optional.
        if (c.ok && size) {
            EXPECT_EQ(*size, c.size) << c.text;
        }
    }
}

TEST(SdlOptions, SafeAreaInsets) {
    // The order is left, top, right, bottom, as the rectangles in SafeRectNeverLeavesTheScreen
    // show.
    EXPECT_EQ(engine::ParseSafeAreaInsets("0,44,0,34"), (SafeAreaInsets{0, 44, 0, 34}));
    EXPECT_EQ(engine::ParseSafeAreaInsets(" 1, 2 ,3,4"), (SafeAreaInsets{1, 2, 3, 4}));
    // Exactly four non-negative numbers separated by commas are accepted; an empty field is an
    // error and does not count as zero.
    for (const char* bad : {"", "1,2,3", "1,2,3,4,5", "1,,3,4", "-1,0,0,0", "a,b,c,d", "1;2;3;4"})
        EXPECT_FALSE(engine::ParseSafeAreaInsets(bad).has_value()) << bad;
}

TEST(SdlOptions, ArgumentsFillTheOptionsAndLeaveTheRest) {
    // Both spellings are mixed on purpose: a value as the next argument and a value after the
    // equals sign. Switches the parser does not know go to rest in their original order, and so
    // does the 7 after --seed.
    const std::vector<std::string_view> args{
        "--seed",     "7",      "--size",       "360x640",  "--safe-area=0,30,0,20",
        "--data-dir", "/tmp/m", "--title=Test", "--verbose"};
    SdlOptions options;
    std::vector<std::string> rest;
    std::string error;
    ASSERT_TRUE(engine::ParseSdlArguments(args, options, rest, error)) << error;
    EXPECT_EQ(options.size, glm::ivec2(360, 640));
    ASSERT_TRUE(options.safeArea.has_value());
    EXPECT_EQ(*options.safeArea, (SafeAreaInsets{0, 30, 0, 20}));
    EXPECT_EQ(options.dataDir, "/tmp/m");
    EXPECT_EQ(options.title, "Test");
    EXPECT_EQ(rest, (std::vector<std::string>{"--seed", "7", "--verbose"}));
}

TEST(SdlOptions, BadArgumentsNameTheSwitch) {
    struct Case {
        std::vector<std::string_view> args;
        const char* fragment;
    };
    // Each row starts from fresh options, so 405x720 below is the default size. "--size" has no
    // argument after it and "--data-dir=" has an empty value; both count as a missing value, while
    // "0x0" is present but malformed.
    for (const Case& c :
         {Case{{"--size", "0x0"}, "--size expects WxH"}, Case{{"--size"}, "--size needs a value"},
          Case{{"--safe-area", "1,2"}, "--safe-area expects"}, Case{{"--data-dir="}, "--data-dir needs"}}) {
        SdlOptions options;
        std::vector<std::string> rest;
        std::string error;
        EXPECT_FALSE(engine::ParseSdlArguments(c.args, options, rest, error));
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        EXPECT_EQ(options.size, glm::ivec2(405, 720));  // untouched on a bad size
    }
}

TEST(SdlOptions, SafeRectNeverLeavesTheScreen) {
    struct Case {
        glm::ivec2 screen;
        SafeAreaInsets insets;
        glm::ivec4 expected;  // x, y, width, height from the bottom left
    };
    // The origin is the left and bottom inset, and the size is what remains. For 405x720 with 44
    // on top and 34 below, y is 34 and the height is 720 - 44 - 34 = 642. Insets larger than the
    // screen give an empty rectangle: 100 - 80 - 80 becomes width 0, and on a 1x1 screen the
    // origin 5,5 is pulled back to 1,1. A negative screen side counts as 0.
    for (const Case& c :
         {Case{{405, 720}, {0, 44, 0, 34}, {0, 34, 405, 642}},
          Case{{405, 720}, {10, 0, 20, 0}, {10, 0, 375, 720}}, Case{{101, 57}, {0, 0, 0, 0}, {0, 0, 101, 57}},
          Case{{100, 100}, {80, 70, 80, 70}, {80, 70, 0, 0}},
          Case{{100, 100}, {30, 20, 40, 10}, {30, 10, 30, 70}}, Case{{1, 1}, {5, 5, 5, 5}, {1, 1, 0, 0}},
          Case{{0, 0}, {1, 2, 3, 4}, {0, 0, 0, 0}}, Case{{-3, 10}, {0, 1, 0, 1}, {0, 1, 0, 8}}}) {
        const glm::ivec4 r = engine::SafeRectFromInsets(c.screen, c.insets);
        EXPECT_EQ(r, c.expected) << c.screen.x << "x" << c.screen.y;
        EXPECT_GE(r.z, 0);
        EXPECT_GE(r.w, 0);
    }
}

TEST(NetworkRoutes, DefaultRouteOnARealInterface) {
    // The header is also tested alone: a table with no routes has no default route.
    const char* header =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    // A default route has zero as both destination and mask. The second line is a subnet route,
    // and localOnly holds nothing but that line.
    const std::string withDefault = std::string(header) +
                                    "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                                    "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
    const std::string localOnly =
        std::string(header) + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
    // The destination is zero here too, but flags 0002 lack the lowest bit that is set in the
    // accepted 0003.
    const std::string downRoute =
        std::string(header) + "wlan0\t00000000\t0101A8C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n";
    // This row has the lowest flag bit and a zero destination, yet it must not count, because lo
    // leads nowhere outside the machine.
    const std::string loopback =
        std::string(header) + "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n";
    EXPECT_TRUE(engine::RouteTableHasDefaultRoute(withDefault));
    EXPECT_FALSE(engine::RouteTableHasDefaultRoute(localOnly));
    EXPECT_FALSE(engine::RouteTableHasDefaultRoute(downRoute));
    EXPECT_FALSE(engine::RouteTableHasDefaultRoute(loopback));
    EXPECT_FALSE(engine::RouteTableHasDefaultRoute(header));
    EXPECT_FALSE(engine::RouteTableHasDefaultRoute("garbage\n\n\t\t"));
}

TEST(NetworkRoutes, Ipv6DefaultRouteIgnoresLoopbackAndRejectRoutes) {
    // The IPv6 table has no header line. A default route is a zero destination followed by prefix
    // length 00; the interface name is the last field.
    const std::string real =
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "fd000000000000000000000000000001 "
        "00000400 00000002 00000000 00000003     eth0\n";
    // Destination and prefix match the default route above, so only the later fields, such as the
    // flags and the interface lo, can tell this entry apart.
    const std::string reject =
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "00000000000000000000000000000000 "
        "ffffffff 00000001 00000000 00200200       lo\n";
    const std::string subnet =
        "fd000000000000000000000000000000 40 00000000000000000000000000000000 00 "
        "00000000000000000000000000000000 "
        "00000100 00000001 00000000 00000001     eth0\n";
    // The subnet line comes first, so the search has to go past an entry that does not match. Its
    // prefix length 40 is hexadecimal, that is 64 bits.
    EXPECT_TRUE(engine::Ipv6RouteTableHasDefaultRoute(subnet + real));
    EXPECT_FALSE(engine::Ipv6RouteTableHasDefaultRoute(subnet + reject));
    EXPECT_FALSE(engine::Ipv6RouteTableHasDefaultRoute(""));
}

}  // namespace
