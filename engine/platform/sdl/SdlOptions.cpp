/*
 * Turns text into settings and yes-or-no answers: command-line switches, window sizes, safe-area
 * insets and the text of Linux's route tables. ParseSdlArguments splits each switch into name and
 * value and passes sizes and insets to their own parsers, which both rely on ParseCount for digits
 * and upper limit. The two route checks share AnyLine, SplitFields and ParseHex and differ in
 * their columns. No state is kept between calls, and the string views point into the caller's
 * text.
 */
#include "engine/platform/sdl/SdlOptions.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace engine {

namespace {

// A whole decimal number in 0..limit with nothing else around it.
std::optional<int> ParseCount(std::string_view text, int limit) {
    // Nine digits always fit in an int, so longer text is refused before parsing, even if it is
    // only leading zeros.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so "12a" leaves ptr short of end and
    // is refused. It accepts a minus sign, hence the check for negative values.
    if (ec != std::errc{} || ptr != end || value < 0 || value > limit) return std::nullopt;
    return value;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Splits on runs of spaces and tabs; returns how many fields were stored (at most out.size()).
std::size_t SplitFields(std::string_view line, std::span<std::string_view> out) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < line.size() && count < out.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Trailing blanks bring i to the end with nothing after start; the test keeps that empty
        // field out of the count.
        if (i > start) out[count++] = line.substr(start, i - start);
    }
    return count;
}

// Takes bare hex digits: "0x1" stops at the x and is refused, as is a value above 32 bits.
std::optional<std::uint32_t> ParseHex(std::string_view text) {
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, 16);
    if (text.empty() || ec != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

constexpr std::uint32_t kRouteUp = 0x0001;      // RTF_UP
constexpr std::uint32_t kRouteReject = 0x0200;  // RTF_REJECT: an "unreachable" placeholder route

template <class LineFn>
bool AnyLine(std::string_view text, LineFn&& fn) {
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        // On a last line without a newline nl is npos, and substr then takes all that remains.
        const std::string_view line = text.substr(0, nl);
        if (fn(line)) return true;
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return false;
}

}  // namespace

std::optional<glm::ivec2> ParseWindowSize(std::string_view text) {
    text = Trim(text);
    std::size_t sep = text.find_first_of("xX");
    std::size_t sepLength = 1;
    if (sep == std::string_view::npos) {
        sep = text.find("\xC3\x97");  // U+00D7 multiplication sign in UTF-8
        // The sign takes two bytes in UTF-8, so in "405×720" sep is 3 and the height starts at 5.
        sepLength = 2;
    }
    if (sep == std::string_view::npos) return std::nullopt;
    const auto w = ParseCount(Trim(text.substr(0, sep)), kMaxWindowSide);
    const auto h = ParseCount(Trim(text.substr(sep + sepLength)), kMaxWindowSide);
    // ParseCount lets 0 through, so the lower bound is checked here.
    if (!w || !h || *w < kMinWindowSide || *h < kMinWindowSide) return std::nullopt;
    return glm::ivec2(*w, *h);
}

std::optional<SafeAreaInsets> ParseSafeAreaInsets(std::string_view text) {
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = text.find(',');
        // The first three values must have a comma after them and the fourth must not: "0,44,0"
        // fails at i = 2, and "0,44,0,34," fails at i = 3.
        if ((i < 3) != (comma != std::string_view::npos)) return std::nullopt;
        const auto v = ParseCount(Trim(text.substr(0, comma)), kMaxWindowSide);
        if (!v) return std::nullopt;
        values[i] = *v;
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    }
    return SafeAreaInsets{values[0], values[1], values[2], values[3]};
}

// Switches take effect as they are read: a repeated one overwrites the earlier value, and on a
// false return `options` and `rest` may already hold what came before the faulty switch.
bool ParseSdlArguments(std::span<const std::string_view> args, SdlOptions& options,
                       std::vector<std::string>& rest, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::string_view name = arg;
        std::optional<std::string_view> inlineValue;
        // Only the first equals sign splits, so "--title=a=b" gives the title "a=b". An argument
        // without the leading dashes is left whole.
        if (const std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        const bool known =
            name == "--size" || name == "--safe-area" || name == "--data-dir" || name == "--title";
        if (!known) {
            // The whole argument is passed on, not just `name`, so an unknown "--name=value" keeps
            // its value.
            rest.emplace_back(arg);
            continue;
        }
        std::string_view value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            // The next argument is taken as the value whatever it looks like, and advancing i
            // keeps the loop from reading it again as a switch.
            value = args[++i];
        } else {
            error = std::string(name) + " needs a value";
            return false;
        }
        if (name == "--size") {
            const auto size = ParseWindowSize(value);
            if (!size) {
                error = "--size expects WxH with both sides in 1.." + std::to_string(kMaxWindowSide) +
                        " (for example 405x720), got \"" + std::string(value) + "\"";
                return false;
            }
            options.size = *size;
        } else if (name == "--safe-area") {
            const auto insets = ParseSafeAreaInsets(value);
            if (!insets) {
                error = "--safe-area expects four pixel insets L,T,R,B (for example 0,44,0,34), got \"" +
                        std::string(value) + "\"";
                return false;
            }
            options.safeArea = *insets;
        } else if (name == "--data-dir") {
            // An inline "--data-dir=" gets this far with an empty value, whereas an empty title is
            // accepted.
            if (value.empty()) {
                error = "--data-dir needs a folder";
                return false;
            }
            options.dataDir = std::string(value);
        } else {
            options.title = std::string(value);
        }
    }
    return true;
}

glm::ivec4 SafeRectFromInsets(glm::ivec2 screen, const SafeAreaInsets& insets) {
    const int w = std::max(0, screen.x);
    const int h = std::max(0, screen.y);
    const int left = std::clamp(insets.left, 0, w);
    // Each second inset is limited to what the first leaves over, so left wins over right and
    // bottom over top. With w = 100, left 80 and right 50, right becomes 20 and the width 0. A
    // 405x720 screen with insets 0,44,0,34 gives {0, 34, 405, 642}.
    const int right = std::clamp(insets.right, 0, w - left);
    const int bottom = std::clamp(insets.bottom, 0, h);
    const int top = std::clamp(insets.top, 0, h - bottom);
    return {left, bottom, w - left - right, h - bottom - top};
}

bool RouteTableHasDefaultRoute(std::string_view procNetRoute) {
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...; the first line is the header.
    return AnyLine(procNetRoute, [](std::string_view line) {
        std::string_view f[8];
        // The mask is the eighth column, so a shorter line cannot be judged; columns after it are
        // ignored.
        if (SplitFields(line, f) < 8) return false;
        if (f[0] == "lo" || f[0] == "Iface") return false;
        const auto dest = ParseHex(f[1]);
        const auto flags = ParseHex(f[3]);
        const auto mask = ParseHex(f[7]);
        // Address and mask are only compared with zero, so the byte order of the hex text does not
        // matter. Flags 0003 pass, while 0201 is up but rejected.
        return dest && flags && mask && *dest == 0 && *mask == 0 && (*flags & kRouteUp) &&
               !(*flags & kRouteReject);
    });
}

bool Ipv6RouteTableHasDefaultRoute(std::string_view procNetIpv6Route) {
    // dest destPrefix src srcPrefix nextHop metric refCnt use flags iface
    return AnyLine(procNetIpv6Route, [](std::string_view line) {
        std::string_view f[10];
        if (SplitFields(line, f) < 10) return false;
        if (f[9] == "lo") return false;
        // An IPv6 address has 32 hex digits, too many for ParseHex's 32 bits, so zero is tested on
        // the text itself.
        if (f[0].size() != 32 || f[0].find_first_not_of('0') != std::string_view::npos) return false;
        const auto prefix = ParseHex(f[1]);
        const auto flags = ParseHex(f[8]);
        return prefix && flags && *prefix == 0 && (*flags & kRouteUp) && !(*flags & kRouteReject);
    });
}

}  // namespace engine
