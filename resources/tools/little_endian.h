// Appends numbers to a byte string in little-endian order, as the Windows file and resource
// formats store them.
#pragma once

#include <cstdint>
#include <string>

inline void Put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8 & 0xFF);
}

inline void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
