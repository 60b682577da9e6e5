/*
 * Turns the bytes of a RIFF WAVE file into a WaveClip, or into an otherwise empty clip that
 * carries the first error met. Parse checks the 12-byte header, walks the chunks in file order,
 * hands a fmt body to ReadFormat and keeps the fact count and a view of the data body. Whether the
 * needed chunks were there is judged after the walk, so their order in the file is free. The size
 * checks must stay ahead of the reads they guard.
 */
#include "vcl/linux/sound/WaveClip.h"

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

// The caller must have made sure that four bytes exist at this offset. The terminating zero of the
// literal is not compared, but a trailing space is, as in "fmt ".
bool HasId(std::span<const std::uint8_t> bytes, std::size_t at, const char (&id)[5]) {
    return std::memcmp(bytes.data() + at, id, 4) == 0;
}

// Fills the format as it goes, so an error can leave it half written; Parse then drops that clip
// and returns a fresh one with the error. Average byte rate, block alignment, flags and codec
// delay are stored unchecked.
WaveError ReadFormat(std::span<const std::uint8_t> chunk, Mp3WaveFormat& format) {
    if (chunk.size() < kWaveFormatExSize) {
        return WaveError::FormatTooShort;
    }
    if (ReadU16(chunk, 0) != kFormatMpegLayer3) {
        return WaveError::NotMpegLayer3;
    }
    format.channels = ReadU16(chunk, 2);
    format.samplesPerSecond = ReadU32(chunk, 4);
    format.averageBytesPerSecond = ReadU32(chunk, 8);
    format.blockAlign = ReadU16(chunk, 12);
    const std::size_t extraSize = ReadU16(chunk, 16);
    if (format.channels != 1 && format.channels != 2) {
        return WaveError::BadChannelCount;
    }
    if (std::find(kMpegSampleRates.begin(), kMpegSampleRates.end(), format.samplesPerSecond) ==
        kMpegSampleRates.end()) {
        return WaveError::BadSampleRate;
    }
    // The record needs 18 + 12 = 30 bytes, both declared and present: an 18-byte chunk that
    // declares no extra bytes ends here.
    if (extraSize < kMpegExtraSize || chunk.size() < kWaveFormatExSize + kMpegExtraSize) {
        return WaveError::FormatTooShort;
    }
    // The declared size must fit too: a 30-byte chunk declaring 14 extra bytes would need 32 and
    // is refused. Extra bytes after the first 12 are accepted but not read.
    if (kWaveFormatExSize + extraSize > chunk.size()) {
        return WaveError::BadMpegExtra;
    }
    const auto extra = chunk.subspan(kWaveFormatExSize, kMpegExtraSize);
    format.mpegId = ReadU16(extra, 0);
    format.flags = ReadU32(extra, 2);
    format.blockSize = ReadU16(extra, 6);
    format.framesPerBlock = ReadU16(extra, 8);
    format.codecDelay = ReadU16(extra, 10);
    if (format.mpegId != kMpegIdMpeg || format.blockSize == 0 || format.framesPerBlock == 0) {
        return WaveError::BadMpegExtra;
    }
    return WaveError::None;
}

} // namespace

const char* ToString(WaveError error) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a new error without a text.
    switch (error) {
    case WaveError::None:
        return "valid";
    case WaveError::TooShort:
        return "shorter than a RIFF header";
    case WaveError::NotRiff:
        return "no RIFF identifier";
    case WaveError::RiffSizeMismatch:
        return "RIFF size disagrees with the data size";
    case WaveError::NotWave:
        return "RIFF form is not WAVE";
    case WaveError::ChunkPastEnd:
        return "a chunk runs past the end of the RIFF form";
    case WaveError::DuplicateChunk:
        return "a fmt, fact or data chunk appears twice";
    case WaveError::MissingFormat:
        return "no fmt chunk";
    case WaveError::FormatTooShort:
        return "fmt chunk too short for the MPEG Layer-3 record";
    case WaveError::NotMpegLayer3:
        return "format tag is not MPEG Layer-3";
    case WaveError::BadChannelCount:
        return "channel count is not 1 or 2";
    case WaveError::BadSampleRate:
        return "sample rate is not an MPEG rate";
    case WaveError::BadMpegExtra:
        return "MPEG Layer-3 extra fields are inconsistent";
    case WaveError::FactTooShort:
        return "fact chunk too short";
    case WaveError::MissingData:
        return "no data chunk";
    case WaveError::EmptyData:
        return "data chunk is empty";
    }
    return "unknown";
}

WaveClip WaveClip::Parse(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 12) {
        return WaveClip(WaveError::TooShort);
    }
    if (!HasId(bytes, 0, "RIFF")) {
        return WaveClip(WaveError::NotRiff);
    }
    // Held in 64 bits so that adding the header's 8 bytes cannot wrap. The sum must match exactly:
    // a 100-byte file has to state 92, and trailing bytes are refused.
    const std::uint64_t riffSize = ReadU32(bytes, 4);
    if (riffSize + kChunkHeaderSize != bytes.size()) {
        return WaveClip(WaveError::RiffSizeMismatch);
    }
    if (!HasId(bytes, 8, "WAVE")) {
        return WaveClip(WaveError::NotWave);
    }

    WaveClip clip(WaveError::None);
    bool haveFormat = false;
    bool haveData = false;
    const std::size_t end = bytes.size();
    std::size_t at = 12;
    // The offset never passes the end: each turn first proves that the header, body and pad byte
    // fit, then moves on by at least 8 bytes.
    while (at < end) {
        if (end - at < kChunkHeaderSize) {
            return WaveClip(WaveError::ChunkPastEnd);
        }
        const std::size_t size = ReadU32(bytes, at + 4);
        const std::size_t room = end - at - kChunkHeaderSize;
        // Chunks are word aligned: an odd-sized chunk is followed by a pad byte.
        if (size + (size & 1) > room) {
            return WaveClip(WaveError::ChunkPastEnd);
        }
        const auto body = bytes.subspan(at + kChunkHeaderSize, size);
        if (HasId(bytes, at, "fmt ")) {
            if (haveFormat) {
                return WaveClip(WaveError::DuplicateChunk);
            }
            haveFormat = true;
            if (const WaveError error = ReadFormat(body, clip.format_); error != WaveError::None) {
                return WaveClip(error);
            }
        } else if (HasId(bytes, at, "fact")) {
            // The optional itself marks the chunk as seen, so a stored count of 0 still makes a
            // second one a duplicate.
            if (clip.sampleCount_) {
                return WaveClip(WaveError::DuplicateChunk);
            }
            if (size < 4) {
                return WaveClip(WaveError::FactTooShort);
            }
            clip.sampleCount_ = ReadU32(body, 0);
        } else if (HasId(bytes, at, "data")) {
            if (haveData) {
                return WaveClip(WaveError::DuplicateChunk);
            }
            // A flag is needed since an empty body looks like no body: it tells EmptyData from
            // MissingData, and catches a second chunk after an empty one.
            haveData = true;
            clip.mpegData_ = body;
        }
        // Chunks with other identifiers are skipped here as well. A body of 5 bytes moves the
        // offset by 8 + 5 + 1 = 14.
        at += kChunkHeaderSize + size + (size & 1);
    }

    if (!haveFormat) {
        return WaveClip(WaveError::MissingFormat);
    }
    if (!haveData) {
        return WaveClip(WaveError::MissingData);
    }
    if (clip.mpegData_.empty()) {
        return WaveClip(WaveError::EmptyData);
    }
    return clip;
}

} // namespace vcl::services
