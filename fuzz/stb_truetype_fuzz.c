/* stb_truetype compiled into the font fuzzer with the fuzzer's coverage and AddressSanitizer, so
   the fuzzer sees inside the parser and an out-of-bounds read there is reported. Only the libFuzzer
   build uses this; its definitions take the place of the uninstrumented ones in libstb. Debian's
   libstb keeps stb's asserts, so they stay on here too: an assert a font can reach is a crash. Like
   libstb's copy it packs with stb_rect_pack (whose code stays libstb's). */
#undef NDEBUG
#include <stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
