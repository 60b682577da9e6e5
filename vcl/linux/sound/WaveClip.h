// Reader of a RIFF WAVE file that carries MPEG Layer-3 audio (format tag 0x0055).
// It checks the file against its own sizes and never reads outside the given bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vcl::services {

enum class WaveError {
    None,
    TooShort,
    NotRiff,
    RiffSizeMismatch,
    NotWave,
    ChunkPastEnd,
    DuplicateChunk,
    MissingFormat,
    FormatTooShort,
    NotMpegLayer3,
    BadChannelCount,
    BadSampleRate,
    BadMpegExtra,
    FactTooShort,
    MissingData,
    EmptyData,
};

const char* ToString(WaveError error);

// The fields of the MPEG Layer-3 wave format record.
struct Mp3WaveFormat {
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSecond = 0;
    std::uint32_t averageBytesPerSecond = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t mpegId = 0;
    std::uint32_t flags = 0;
    std::uint16_t blockSize = 0;
    std::uint16_t framesPerBlock = 0;
    std::uint16_t codecDelay = 0;
};

class WaveClip {
public:
    // Validates the bytes; the result refers into them, so they must outlive it.
    static WaveClip Parse(std::span<const std::uint8_t> bytes);

    bool IsValid() const { return error_ == WaveError::None; }
    WaveError Error() const { return error_; }
    const Mp3WaveFormat& Format() const { return format_; }
    std::span<const std::uint8_t> MpegData() const { return mpegData_; }
    // Sample count of the fact chunk, when the file has one.
    std::optional<std::uint32_t> SampleCount() const { return sampleCount_; }

private:
    explicit WaveClip(WaveError error) : error_(error) {}

    WaveError error_;
    Mp3WaveFormat format_;
    std::span<const std::uint8_t> mpegData_;
    std::optional<std::uint32_t> sampleCount_;
};

} // namespace vcl::services
