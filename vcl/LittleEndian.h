// Numbers as the Windows file and resource formats store them: little-endian, at any offset.
// Callers check the bounds before reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vcl {

inline std::uint16_t ReadU16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

inline std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(ReadU16(bytes, at)) |
           static_cast<std::uint32_t>(ReadU16(bytes, at + 2)) << 16;
}

} // namespace vcl
