// Reader of the clips' container: a RIFF WAVE file that carries MPEG Layer-3 audio (format tag
// 0x0055). It checks the file against its own sizes and never reads outside the given bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vcl::services {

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

struct WaveClip {
    Mp3WaveFormat format;
    // Refers into the parsed bytes, which must outlive it.
    std::span<const std::uint8_t> mpegData;

    // Nothing when the bytes are not a well-formed clip of this kind.
    static std::optional<WaveClip> Parse(std::span<const std::uint8_t> bytes);
};

} // namespace vcl::services
