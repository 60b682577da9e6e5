#pragma once

#include <cstddef>

namespace tonella::clips {

// The clips are mono 44.1 kHz MPEG-1 Layer III at 64 kbit/s without padding or CRC,
// so every frame is 144 * 64000 / 44100 = 208 bytes and carries 1152 samples.
inline constexpr int kSampleRate = 44100;
inline constexpr std::size_t kSamplesPerFrame = 1152;
inline constexpr std::size_t kFrameBytes = 208;
inline constexpr int kBitrateKbps = 64;

// Delay that an MPEG-1 Layer III decoder adds on top of the encoder's own delay
// (the synthesis filter bank), as decoders that keep every decoded sample output it.
inline constexpr std::size_t kDecoderDelaySamples = 529;

} // namespace tonella::clips
