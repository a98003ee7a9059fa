// Fuzz target: the recording reader on arbitrary bytes. Whatever it accepts must encode back to the
// very same bytes (the layout has one spelling) and read again equal; whatever it refuses must leave
// the output untouched and say why.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/platform/Recording.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SilenceLog();
    const std::span<const std::uint8_t> bytes(data, size);

    engine::Recording first;
    first.seed = 0xABCDu;  // unlike a default recording, so "untouched" is visible
    first.gameVersion = "sentinel";
    std::string why;
    const engine::RecordingReadStatus status = engine::DecodeRecording(bytes, first, why);
    if (status != engine::RecordingReadStatus::Ok) {
        fuzz::Check(first.seed == 0xABCDu && first.gameVersion == "sentinel" && first.records.empty(),
                    "a refused recording changed the output");
        fuzz::Check(!why.empty(), "a refused recording gave no reason");
        return 0;
    }
    fuzz::Check(first.frameSeconds > 0.0 && first.frameSeconds <= 1.0, "accepted a frame step outside (0, 1]");
    std::uint32_t previous = 0;
    for (const engine::InputRecord& r : first.records) {
        fuzz::Check(r.frame >= 1 && r.frame >= previous && r.frame <= first.frames, "accepted a record out of frame order");
        previous = r.frame;
    }
    const std::vector<std::uint8_t> again = engine::EncodeRecording(first);
    fuzz::Check(again.size() == size && std::equal(again.begin(), again.end(), data), "an accepted recording re-encodes differently");
    engine::Recording second;
    fuzz::Check(engine::DecodeRecording(again, second, why) == engine::RecordingReadStatus::Ok,
                "a re-encoded recording is refused");
    fuzz::Check(second.records.size() == first.records.size() && second.frames == first.frames &&
                    second.startFiles.size() == first.startFiles.size(),
                "a re-read recording differs");
    return 0;
}
