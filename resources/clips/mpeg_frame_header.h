#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tonella::clips {

// The fields of a 4-byte MPEG audio frame header that matter for re-packing Layer III frames.
struct MpegFrameHeader {
    bool mpeg1 = false;
    int layer = 0;          // 1, 2 or 3
    bool crc = false;       // a 16-bit CRC follows the header
    int bitrate_index = 0;  // 1..14; 0 (free format) and 15 are not accepted
    int sample_rate_hz = 0; // 44100, 48000 or 32000
    bool padding = false;   // one extra byte in this frame
    bool single_channel = false;

    // Frame length in bytes for MPEG-1 Layer III.
    std::size_t LayerThreeFrameBytes() const;
    int BitrateKbps() const;
};

// Parses the header at the start of `bytes`; empty when there is no valid MPEG-1 Layer III header.
std::optional<MpegFrameHeader> ParseLayerThreeHeader(std::span<const std::uint8_t> bytes);

// Bitrate index of an MPEG-1 Layer III bitrate in kbit/s, or empty if the rate has none.
std::optional<int> LayerThreeBitrateIndex(int kbps);

} // namespace tonella::clips
