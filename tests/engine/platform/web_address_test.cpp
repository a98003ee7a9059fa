// IsWebAddress: only absolute http and https addresses with a host pass.
#include <gtest/gtest.h>

#include "engine/platform/Platform.h"

namespace {

// One table row. The address is a C string and ends at its first NUL, so the embedded NUL case
// can't be a row here and has its own test below.
struct UrlCase {
    const char* url;
    bool ok;
};

class WebAddress : public ::testing::TestWithParam<UrlCase> {};

TEST_P(WebAddress, Classifies) {
    EXPECT_EQ(engine::IsWebAddress(GetParam().url), GetParam().ok) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Table, WebAddress,
    ::testing::Values(UrlCase{"https://example.com", true}, UrlCase{"http://example.com/a?b=c#d", true},
                      UrlCase{"HTTPS://Example.com", true}, UrlCase{"https://127.0.0.1:8080/x", true},
                      UrlCase{"https://play.google.com/store/apps/details?id=com.x", true},
                      UrlCase{"", false}, UrlCase{"http://", false}, UrlCase{"https://", false},
                      UrlCase{"https:///path", false}, UrlCase{"http://:80", false}, UrlCase{"http://@host", false},
                      UrlCase{"http://?q", false}, UrlCase{"http://#frag", false},
                      UrlCase{"ftp://example.com", false}, UrlCase{"file:///etc/passwd", false},
                      UrlCase{"javascript:alert(1)", false}, UrlCase{"mailto:a@b.c", false},
                      UrlCase{"example.com", false}, UrlCase{"//example.com", false},
                      UrlCase{"http:/example.com", false}, UrlCase{" https://example.com", false},
                      UrlCase{"https://exa mple.com", false}, UrlCase{"https://example.com\n", false},
                      UrlCase{"https://example.com/\"quote", false}, UrlCase{"https://example.com/<x>", false},
                      UrlCase{"httpx://example.com", false}));

TEST(WebAddressBytes, EmbeddedNulIsRefused) {
    using namespace std::string_view_literals;
    // The sv suffix keeps all 24 characters. As a plain C string the text would end after 19 and
    // equal the first accepted row of the table.
    EXPECT_FALSE(engine::IsWebAddress("https://example.com\0evil"sv));
}

}  // namespace
