// Decodes the MPEG Layer-3 frames of a clip into mono float samples with libmad.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vcl::services {

class Mp3Decoder {
public:
    // Layer III audio comes out of a decoder after the encoder's and the decoder's delays
    // together: 576 + 529 samples of near-silence before the content begins.
    static constexpr std::size_t kLeadInSamples = 1105;
    // Anything louder than this (-40 dBFS) is audible content, never lead-in.
    static constexpr float kAudibleLevel = 0.01f;

    // Decodes all frames; stereo streams are mixed down to mono. Refuses (empty result)
    // data that holds no Layer III audio, or whose rate or channel count differs from
    // the ones the container declares.
    static std::optional<std::vector<float>> Decode(std::span<const std::uint8_t> mpeg,
                                                    long sampleRate, int channels);
    // How many leading samples of a decoded clip to skip so that it plays from its content:
    // the lead-in, but never past the first audible sample.
    static std::size_t LeadInLength(std::span<const float> samples);
};

} // namespace vcl::services
