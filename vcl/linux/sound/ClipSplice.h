// What a start puts in place of the queued rest of the clip still sounding: the new clip from
// its first sample with the old one fading out underneath, so the cut does not click.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace vcl::services {

// Gain of the fading clip at sample i of a fade of the given length: a straight ramp from
// just under 1 down to just over 0.
inline float FadeOutGain(std::size_t i, std::size_t fadeFrames) {
    return static_cast<float>(fadeFrames - i) / static_cast<float>(fadeFrames + 1);
}

// `queued` is what would have played from the splice point on. The result is `next` with the
// first fadeFrames samples of `queued` mixed in under a falling gain, padded with silence to
// the length of `queued` so that nothing of the old clip outlasts the new one.
std::vector<float> SpliceOver(std::span<const float> queued, std::span<const float> next,
                              std::size_t fadeFrames);

} // namespace vcl::services
