// The one format the sound code holds and plays clips in: 44.1 kHz, one channel, 16-bit
// samples, the precision the clips were made at. Against floats this halves the decoded clips
// in memory and what each start hands to the sound server.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vcl::services {

using Sample = std::int16_t;

inline constexpr int kSampleRate = 44100;
inline constexpr int kChannels = 1;
inline constexpr std::size_t kFrameBytes = sizeof(Sample) * kChannels;
// A new clip fades the old one out over this many frames (4 ms), so the cut does not click.
inline constexpr std::size_t kFadeFrames = kSampleRate * 4 / 1000;

inline constexpr float kSampleScale = 32768.0f;

// The sample nearest to a level in [-1, 1]; levels beyond full scale are held at it.
inline Sample ToSample(float level) {
    const float scaled = std::nearbyint(level * kSampleScale);
    return static_cast<Sample>(std::fmax(-kSampleScale, std::fmin(kSampleScale - 1.0f, scaled)));
}

inline float LevelOf(Sample sample) {
    return static_cast<float>(sample) / kSampleScale;
}

inline std::vector<Sample> ToSamples(std::span<const float> levels) {
    std::vector<Sample> samples;
    samples.reserve(levels.size());
    for (const float level : levels) {
        samples.push_back(ToSample(level));
    }
    return samples;
}

} // namespace vcl::services
