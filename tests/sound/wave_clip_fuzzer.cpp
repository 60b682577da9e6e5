// libFuzzer entry for the RIFF WAVE reader: any input must be refused or accepted without
// reading outside it, and an accepted clip's audio must lie inside the input.
#include "services/sound/WaveClip.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto clip = vcl::services::WaveClip::Parse({data, size});
    if (!clip) {
        return 0;
    }
    const auto audio = clip->mpegData;
    if (audio.empty() || audio.data() < data || audio.data() + audio.size() > data + size) {
        std::abort();
    }
    unsigned checksum = 0;
    for (const std::uint8_t byte : audio) {
        checksum += byte;
    }
    const auto& format = clip->format;
    if (format.channels < 1 || format.channels > 2 || format.samplesPerSecond == 0) {
        std::abort();
    }
    return static_cast<int>(checksum & 0);
}
