#include "riff_wave_writer.h"

#include "clip_format.h"

#include <stdexcept>
#include <string_view>

namespace tonella::clips {
namespace {

constexpr std::uint16_t kFormatTagMpegLayer3 = 0x0055;
constexpr std::uint16_t kMpegIdentifier = 1;
constexpr std::uint32_t kFlagPaddingOff = 2;
// The codec delay every clip declares. Players do not trim by it: they keep every decoded
// sample, so the clips are laid out for the actual encoder and decoder delays instead.
constexpr std::uint16_t kDeclaredCodecDelay = 1393;
constexpr std::uint32_t kFormatChunkBytes = 30;
constexpr std::uint16_t kFormatExtraBytes = 12;

class LittleEndianWriter {
public:
    void Tag(std::string_view four_chars) {
        bytes_.insert(bytes_.end(), four_chars.begin(), four_chars.end());
    }
    void U16(std::uint16_t value) {
        bytes_.push_back(static_cast<std::uint8_t>(value));
        bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    void U32(std::uint32_t value) {
        U16(static_cast<std::uint16_t>(value));
        U16(static_cast<std::uint16_t>(value >> 16));
    }
    void Bytes(std::span<const std::uint8_t> data) {
        bytes_.insert(bytes_.end(), data.begin(), data.end());
    }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace

std::vector<std::uint8_t> MakeLayerThreeWave(std::span<const std::uint8_t> frames) {
    if (frames.empty() || frames.size() % kFrameBytes != 0) {
        throw std::invalid_argument("audio data is not a whole number of 208-byte frames");
    }
    const auto frame_count = static_cast<std::uint32_t>(frames.size() / kFrameBytes);
    const auto data_bytes = static_cast<std::uint32_t>(frames.size());
    constexpr std::uint32_t kHeaderBytes = 70;

    LittleEndianWriter out;
    out.Tag("RIFF");
    out.U32(kHeaderBytes + data_bytes - 8);
    out.Tag("WAVE");

    out.Tag("fmt ");
    out.U32(kFormatChunkBytes);
    out.U16(kFormatTagMpegLayer3);
    out.U16(1);                       // channels
    out.U32(kSampleRate);             // samples per second
    out.U32(kBitrateKbps * 1000 / 8); // average bytes per second
    out.U16(1);                       // block align
    out.U16(0);                       // bits per sample: none for compressed data
    out.U16(kFormatExtraBytes);       // size of the MPEG Layer-3 fields that follow
    out.U16(kMpegIdentifier);
    out.U32(kFlagPaddingOff);
    out.U16(static_cast<std::uint16_t>(kFrameBytes)); // block size
    out.U16(1);                                       // frames per block
    out.U16(kDeclaredCodecDelay);

    out.Tag("fact");
    out.U32(4);
    out.U32(frame_count * static_cast<std::uint32_t>(kSamplesPerFrame));

    out.Tag("data");
    out.U32(data_bytes);
    out.Bytes(frames);

    auto wave = out.Take();
    if (wave.size() != kHeaderBytes + data_bytes) {
        throw std::logic_error("RIFF WAVE header is not 70 bytes");
    }
    return wave;
}

} // namespace tonella::clips
