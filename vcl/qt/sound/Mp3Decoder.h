// Decodes the MPEG Layer-3 frames of a clip into mono float samples with libmpg123.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vcl::qt {

class Mp3Decoder {
public:
    // Decodes all frames; stereo streams are mixed down to mono. Refuses (empty result)
    // data that holds no Layer III audio, or whose rate or channel count differs from
    // the ones the container declares.
    static std::optional<std::vector<float>> Decode(std::span<const std::uint8_t> mpeg,
                                                    long sampleRate, int channels);
};

} // namespace vcl::qt
