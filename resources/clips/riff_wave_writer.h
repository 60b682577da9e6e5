#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tonella::clips {

// Wraps mono 44.1 kHz, 64 kbit/s MPEG-1 Layer III frames of 208 bytes (no padding) in a RIFF
// WAVE file: a "fmt " chunk holding the MPEG Layer-3 wave format record, a "fact" chunk with
// the sample count and a "data" chunk with the frames. Throws std::invalid_argument when the
// data is not a whole number of frames.
std::vector<std::uint8_t> MakeLayerThreeWave(std::span<const std::uint8_t> frames);

} // namespace tonella::clips
