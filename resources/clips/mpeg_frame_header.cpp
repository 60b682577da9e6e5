/*
 * Decodes the four header bytes of an MPEG-1 Layer III frame and maps bitrates to their indexes
 * and back through one table. Frame length is derived from the parsed fields, so it needs a header
 * from a successful parse: a default one has sample rate 0 and would divide by zero.
 */
#include "mpeg_frame_header.h"

#include <array>

namespace tonella::clips {
namespace {

constexpr std::array<int, 15> kLayerThreeKbps{0,   32,  40,  48,  56,  64,  80, 96,
                                              112, 128, 160, 192, 224, 256, 320};
constexpr std::array<int, 3> kMpeg1SampleRates{44100, 48000, 32000};

} // namespace

std::size_t MpegFrameHeader::LayerThreeFrameBytes() const {
    // Integer division drops the fraction: 64 kbit/s at 44100 Hz gives 208.98, so 208 bytes, or
    // 209 with padding.
    return static_cast<std::size_t>(144 * BitrateKbps() * 1000 / sample_rate_hz) +
           (padding ? 1 : 0);
}

int MpegFrameHeader::BitrateKbps() const {
    return kLayerThreeKbps.at(bitrate_index);
}

std::optional<MpegFrameHeader> ParseLayerThreeHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4 || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) {
        return std::nullopt;
    }
    MpegFrameHeader header;
    header.mpeg1 = ((bytes[1] >> 3) & 0x3) == 0x3;
    const int layer_bits = (bytes[1] >> 1) & 0x3;
    // The layer bits count down, so 1 means Layer III; the reserved 0 stays 0 and is rejected
    // below.
    header.layer = layer_bits == 0 ? 0 : 4 - layer_bits;
    header.crc = (bytes[1] & 0x1) == 0;
    header.bitrate_index = bytes[2] >> 4;
    const int rate_index = (bytes[2] >> 2) & 0x3;
    header.padding = ((bytes[2] >> 1) & 0x1) != 0;
    header.single_channel = (bytes[3] >> 6) == 0x3;
    if (!header.mpeg1 || header.layer != 3 || header.bitrate_index == 0 ||
        header.bitrate_index == 15 || rate_index == 3) {
        return std::nullopt;
    }
    header.sample_rate_hz = kMpeg1SampleRates.at(static_cast<std::size_t>(rate_index));
    return header;
}

std::optional<int> LayerThreeBitrateIndex(int kbps) {
    // Starts at 1 so that 0 kbit/s never matches the free-format slot.
    for (std::size_t index = 1; index < kLayerThreeKbps.size(); ++index) {
        if (kLayerThreeKbps[index] == kbps) {
            return static_cast<int>(index);
        }
    }
    return std::nullopt;
}

} // namespace tonella::clips
