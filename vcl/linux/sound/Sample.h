// The samples clips are held and played as: 16 bits, the precision the clips were made at.
// Against floats this halves the decoded clips in memory and what each start hands to the
// sound server's shared memory.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace vcl::services {

using Sample = std::int16_t;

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
