#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tonella::clips {

// Re-packs a stream of mono MPEG-1 Layer III frames, whose main data never reaches back into
// an earlier frame, into frames of `target_kbps` without padding: each output frame carries
// the input frame's header fields, side info and main data; the bitrate index and padding bit
// are rewritten and the rest of the frame is zero (ancillary data, which decoders skip).
// Throws std::runtime_error when the input is anything else or a frame does not fit.
std::vector<std::uint8_t> RepackLayerThreeFrames(std::span<const std::uint8_t> stream,
                                                 int target_kbps);

} // namespace tonella::clips
