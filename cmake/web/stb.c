// stb's implementations for the web build (the desktop links Debian's prebuilt libstb instead, which
// builds them the same way). stb_rect_pack comes first: stb_truetype packs font atlases with it when it
// is there and with a much looser packer of its own when it is not.
#define STB_RECT_PACK_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_rect_pack.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_truetype.h>
