#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct lame_global_struct;

namespace tonella::clips {

// Constant-rate mono 44.1 kHz MPEG-1 Layer III encoder (libmp3lame) with the bit reservoir
// off, so each frame's main data lies in that frame and frames can be re-packed one by one.
class LameEncoder {
public:
    explicit LameEncoder(int bitrate_kbps);
    ~LameEncoder();
    LameEncoder(const LameEncoder&) = delete;
    LameEncoder& operator=(const LameEncoder&) = delete;

    // Samples of silence the encoder puts in front of the input.
    std::size_t encoder_delay() const;

    // Number of input samples that fill exactly `frames` frames: after the delay, the encoder
    // pads at least one granule (576 samples) of silence so the last real granule decodes fully.
    std::size_t InputSamplesForFrames(std::size_t frames) const;

    // Encodes the samples (full scale is +-1) and flushes; returns the whole stream.
    // Call once per encoder.
    std::vector<std::uint8_t> EncodeAll(std::span<const double> samples);

private:
    lame_global_struct* flags_;
};

} // namespace tonella::clips
