// png_check FILE: exit 0 when the PNG has real content (several distinct colours spread over the
// picture, not one flat colour), 1 otherwise with the reason.
#include <cstdio>
#include <set>

#include <stb/stb_image.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::puts("usage: png_check FILE");
        return 2;
    }
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(argv[1], &w, &h, &n, 3);
    if (!px) {
        std::puts("not a readable PNG");
        return 1;
    }
    // Colours quantised to 4 bits per channel over a grid of samples.
    std::set<int> colours;
    long bright = 0, samples = 0;
    for (int y = 0; y < h; y += 8)
        for (int x = 0; x < w; x += 8) {
            const unsigned char* p = px + (static_cast<long>(y) * w + x) * 3;
            colours.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
            bright += (p[0] + p[1] + p[2]) > 90 ? 1 : 0;
            ++samples;
        }
    stbi_image_free(px);
    if (w < 100 || h < 100) {
        std::printf("too small: %dx%d\n", w, h);
        return 1;
    }
    if (colours.size() < 6) {
        std::printf("nearly blank: %zu colours\n", colours.size());
        return 1;
    }
    if (bright * 10 < samples) {
        std::printf("nearly black: %ld of %ld samples lit\n", bright, samples);
        return 1;
    }
    std::printf("ok: %zu colours\n", colours.size());
    return 0;
}
