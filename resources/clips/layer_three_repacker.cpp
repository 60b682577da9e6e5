/*
 * Moves each frame of a Layer III stream into a larger frame of the target bitrate without
 * re-encoding the audio. The loop parses a header, checks that the frame stands alone, copies it
 * into a zero-filled slot and rewrites the header's bitrate and padding bits. The first frame that
 * does not qualify ends the work with an exception naming its byte offset; an empty stream gives
 * an empty result.
 */
#include "layer_three_repacker.h"

#include "mpeg_frame_header.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tonella::clips {
namespace {

constexpr std::size_t kHeaderBytes = 4;

[[noreturn]] void Fail(std::size_t offset, const std::string& what) {
    throw std::runtime_error("Layer III stream at byte " + std::to_string(offset) + ": " + what);
}

// main_data_begin, the first 9 bits of the side info: how far the main data starts before
// this frame.
int MainDataBegin(std::span<const std::uint8_t> frame) {
    // Bytes 0x01 and 0x80 give (1 << 1) | 1 = 3.
    return (frame[kHeaderBytes] << 1) | (frame[kHeaderBytes + 1] >> 7);
}

} // namespace

std::vector<std::uint8_t> RepackLayerThreeFrames(std::span<const std::uint8_t> stream,
                                                 int target_kbps) {
    const auto bitrate_index = LayerThreeBitrateIndex(target_kbps);
    if (!bitrate_index) {
        throw std::runtime_error("no Layer III bitrate of " + std::to_string(target_kbps) +
                                 " kbit/s");
    }
    std::vector<std::uint8_t> repacked;
    std::size_t offset = 0;
    while (offset < stream.size()) {
        const auto rest = stream.subspan(offset);
        const auto header = ParseLayerThreeHeader(rest);
        if (!header) {
            Fail(offset, "no MPEG-1 Layer III frame header");
        }
        if (header->crc || !header->single_channel) {
            Fail(offset, "frame has a CRC or more than one channel");
        }
        const std::size_t frame_bytes = header->LayerThreeFrameBytes();
        if (frame_bytes > rest.size()) {
            Fail(offset, "frame is cut short");
        }
        const auto frame = rest.first(frame_bytes);
        // A frame that borrows earlier bytes would point into the zero fill once the frames are
        // spread apart.
        if (MainDataBegin(frame) != 0) {
            Fail(offset, "main data begins in an earlier frame (bit reservoir in use)");
        }
        MpegFrameHeader target = *header;
        target.bitrate_index = *bitrate_index;
        target.padding = false;
        const std::size_t target_bytes = target.LayerThreeFrameBytes();
        if (frame_bytes > target_bytes) {
            Fail(offset, "frame of " + std::to_string(frame_bytes) + " bytes exceeds " +
                             std::to_string(target_bytes));
        }
        const std::size_t start = repacked.size();
        // At 44.1 kHz a 32 kbit/s frame of 104 bytes going to 64 kbit/s gets 208 bytes, the last
        // 104 staying zero.
        repacked.resize(start + target_bytes, 0);
        std::copy(frame.begin(), frame.end(), repacked.begin() + static_cast<long>(start));
        // Keeps the sample rate bits (0x0C) and the private bit (0x01) and drops the padding bit
        // (0x02): with index 5, 0x42 becomes 0x50.
        repacked[start + 2] = static_cast<std::uint8_t>(
            (*bitrate_index << 4) | (repacked[start + 2] & 0x0C) | (repacked[start + 2] & 0x01));
        // Advances by the source frame's size, not the larger target size.
        offset += frame_bytes;
    }
    return repacked;
}

} // namespace tonella::clips
