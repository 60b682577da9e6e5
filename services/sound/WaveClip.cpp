/*
 * Walks the chunks of a RIFF WAVE image in one forward pass and yields its format fields and a
 * view of its MPEG bytes. Parse checks the outer header, then holds a chunk's size against the
 * bytes left before it looks at the body; ReadFormat takes the format chunk apart. The first check
 * that fails ends the parse with no clip. Audio bytes are not copied, and chunks with other ids
 * are stepped over.
 */
#include "services/sound/WaveClip.h"

#include "vcl/LittleEndian.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vcl::services {
namespace {

constexpr std::uint16_t kFormatMpegLayer3 = 0x0055;
constexpr std::uint16_t kMpegIdMpeg = 1;
constexpr std::size_t kWaveFormatExSize = 18;
constexpr std::size_t kMpegExtraSize = 12;
constexpr std::size_t kChunkHeaderSize = 8;
constexpr std::array<std::uint32_t, 9> kMpegSampleRates = {8000,  11025, 12000, 16000, 22050,
                                                           24000, 32000, 44100, 48000};

// The caller makes sure that four bytes lie at this offset, since memcmp knows no bounds. The
// literal's closing zero is not compared.
bool HasId(std::span<const std::uint8_t> bytes, std::size_t at, const char (&id)[5]) {
    return std::memcmp(bytes.data() + at, id, 4) == 0;
}

// The fields are filled in as they are checked, so after false the record may be half written;
// Parse then drops it with the clip.
bool ReadFormat(std::span<const std::uint8_t> chunk, Mp3WaveFormat& format) {
    if (chunk.size() < kWaveFormatExSize) {
        return false;
    }
    if (ReadU16(chunk, 0) != kFormatMpegLayer3) {
        return false;
    }
    format.channels = ReadU16(chunk, 2);
    format.samplesPerSecond = ReadU32(chunk, 4);
    format.averageBytesPerSecond = ReadU32(chunk, 8);
    format.blockAlign = ReadU16(chunk, 12);
    const std::size_t extraSize = ReadU16(chunk, 16);
    if (format.channels != 1 && format.channels != 2) {
        return false;
    }
    if (std::find(kMpegSampleRates.begin(), kMpegSampleRates.end(), format.samplesPerSecond) ==
        kMpegSampleRates.end()) {
        return false;
    }
    // The second half of the test keeps the subspan below inside the chunk: the shortest chunk
    // that passes has 18 + 12 = 30 bytes.
    if (extraSize < kMpegExtraSize || chunk.size() < kWaveFormatExSize + kMpegExtraSize) {
        return false;
    }
    // A record may declare more than the twelve bytes read here, but the chunk must hold them:
    // with 20 extra bytes it needs at least 38. The surplus is ignored.
    if (kWaveFormatExSize + extraSize > chunk.size()) {
        return false;
    }
    const auto extra = chunk.subspan(kWaveFormatExSize, kMpegExtraSize);
    format.mpegId = ReadU16(extra, 0);
    format.flags = ReadU32(extra, 2);
    format.blockSize = ReadU16(extra, 6);
    format.framesPerBlock = ReadU16(extra, 8);
    format.codecDelay = ReadU16(extra, 10);
    if (format.mpegId != kMpegIdMpeg || format.blockSize == 0 || format.framesPerBlock == 0) {
        return false;
    }
    return true;
}

} // namespace

std::optional<WaveClip> WaveClip::Parse(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 12) {
        return std::nullopt;
    }
    if (!HasId(bytes, 0, "RIFF")) {
        return std::nullopt;
    }
    // The RIFF size leaves out the eight bytes of its own id and size, so a 1000-byte file must
    // say 992. In 64 bits the addition below cannot wrap, even for the largest 32-bit size.
    const std::uint64_t riffSize = ReadU32(bytes, 4);
    if (riffSize + kChunkHeaderSize != bytes.size()) {
        return std::nullopt;
    }
    if (!HasId(bytes, 8, "WAVE")) {
        return std::nullopt;
    }

    WaveClip clip;
    bool haveFormat = false;
    bool haveData = false;
    bool haveFact = false;
    const std::size_t end = bytes.size();
    std::size_t at = 12;
    while (at < end) {
        if (end - at < kChunkHeaderSize) {
            return std::nullopt;
        }
        const std::size_t size = ReadU32(bytes, at + 4);
        // Cannot go below zero, as the test above found room for a chunk header.
        const std::size_t room = end - at - kChunkHeaderSize;
        // Chunks are word aligned: an odd-sized chunk is followed by a pad byte.
        if (size + (size & 1) > room) {
            return std::nullopt;
        }
        const auto body = bytes.subspan(at + kChunkHeaderSize, size);
        if (HasId(bytes, at, "fmt ")) {
            if (haveFormat) {
                return std::nullopt;
            }
            haveFormat = true;
            if (!ReadFormat(body, clip.format)) {
                return std::nullopt;
            }
        } else if (HasId(bytes, at, "fact")) {
            // The sample count it holds is not needed: the decoder counts the samples.
            if (haveFact || size < 4) {
                return std::nullopt;
            }
            haveFact = true;
        } else if (HasId(bytes, at, "data")) {
            if (haveData) {
                return std::nullopt;
            }
            haveData = true;
            clip.mpegData = body;
        }
        // A 5-byte body moves the position on by 8 + 5 + 1 = 14. The room test counted the pad
        // byte too, so the position never passes the end.
        at += kChunkHeaderSize + size + (size & 1);
    }

    // Checked only after the last chunk, because format and data are accepted in either order.
    if (!haveFormat || !haveData || clip.mpegData.empty()) {
        return std::nullopt;
    }
    return clip;
}

} // namespace vcl::services
