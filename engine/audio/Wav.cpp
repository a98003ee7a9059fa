// Mono 16-bit PCM WAV files (RIFF): the baked sounds and the rendered soundtracks.
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/audio/Audio.h"

namespace engine {

namespace {

// Sounds are small; anything larger is not one of ours.
constexpr long kMaxWavBytes = 16L * 1024 * 1024;

// Built byte by byte, so the result depends on neither the host's byte order nor alignment: 44 AC
// 00 00 in hex reads as 44100.
std::uint32_t U32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t U16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
void Put32(std::vector<unsigned char>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void Put16(std::vector<unsigned char>& b, std::uint16_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool ReadWav(const std::string& path, std::vector<std::int16_t>& samples, int& sampleRate,
             std::string& error) {
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        error = path + ": cannot open";
        return false;
    }
    std::fseek(f.get(), 0, SEEK_END);
    const long size = std::ftell(f.get());
    std::fseek(f.get(), 0, SEEK_SET);
    // 44 bytes is the smallest complete layout: 12 for the RIFF header, 24 for the format chunk
    // and 8 for the data header. A failed ftell returns -1 and is rejected here too.
    if (size < 44 || size > kMaxWavBytes) {
        error = path + ": " + std::to_string(size) + " bytes is not the size of a sound file";
        return false;
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    if (std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) {
        error = path + ": cannot read";
        return false;
    }
    if (std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = path + ": not a RIFF/WAVE file";
        return false;
    }
    bool haveFormat = false;
    std::size_t at = 12;
    // Each pass needs a whole 8-byte chunk header: four bytes of name, then the length of the
    // body.
    while (at + 8 <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + at;
        const std::uint32_t length = U32(chunk + 4);
        // The loop condition guarantees that this subtraction cannot go below zero, while adding a
        // huge length to at could wrap where size_t has 32 bits.
        if (length > bytes.size() - at - 8) {
            error = path + ": chunk \"" + std::string(reinterpret_cast<const char*>(chunk), 4) +
                    "\" runs past the end";
            return false;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16) {
                error = path + ": format chunk too short";
                return false;
            }
            // Fields are counted from the chunk's start, so the body begins at 8. The minimum
            // length of 16 covers the furthest read, the bit depth at 22 and 23.
            const std::uint16_t format = U16(chunk + 8), channels = U16(chunk + 10), bits = U16(chunk + 22);
            if (format != 1 || channels != 1 || bits != 16) {
                error = path + ": expected mono 16-bit PCM, got format " + std::to_string(format) + ", " +
                        std::to_string(channels) + " channel(s), " + std::to_string(bits) + " bits";
                return false;
            }
            // Written as soon as the format is accepted, so a later failure can leave sampleRate
            // changed while samples is still untouched.
            sampleRate = static_cast<int>(U32(chunk + 12));
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                error = path + ": data before the format chunk";
                return false;
            }
            // An odd last byte is ignored: a length of 5 gives 2 samples. Reading ends with this
            // chunk, and whatever follows it is not looked at.
            samples.resize(length / 2);
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] = static_cast<std::int16_t>(U16(chunk + 8 + 2 * i));
            return true;
        }
        // Chunk bodies are padded to an even size that length leaves out: a body of 5 bytes
        // advances at by 14.
        at += 8 + length + (length & 1u);
    }
    error = path + ": no data chunk";
    return false;
}

bool WriteWav(const std::string& path, std::span<const std::int16_t> samples, int sampleRate,
              std::string& error) {
    std::vector<unsigned char> b;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    b.reserve(44 + dataBytes);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: 100 samples make 200 data bytes, 236 here
    // and a file of 244.
    Put32(b, 36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(b, 16);
    Put16(b, 1);  // PCM
    Put16(b, 1);  // mono
    Put32(b, static_cast<std::uint32_t>(sampleRate));
    // Bytes per second, then bytes per frame and bits per sample; all three follow from one
    // channel of two bytes and must change together.
    Put32(b, static_cast<std::uint32_t>(sampleRate) * 2);
    Put16(b, 2);
    Put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    // Two bytes per sample keep this even, so no padding byte has to follow the data.
    Put32(b, dataBytes);
    for (std::int16_t s : samples) Put16(b, static_cast<std::uint16_t>(s));
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
    if (!f || std::fwrite(b.data(), 1, b.size(), f.get()) != b.size()) {
        error = path + ": cannot write";
        return false;
    }
    return true;
}

}  // namespace engine
