// What a start puts in place of the queued rest of the clip still sounding: the new clip from
// its first sample with the old one fading out underneath, so the cut does not click.
#pragma once

#include "services/sound/ClipFormat.h"

#include <cstddef>
#include <span>
#include <vector>

namespace vcl::services {

// Gain of the fading clip at sample i of a fade of the given length: a straight ramp from
// just under 1 down to just over 0.
inline float FadeOutGain(std::size_t i, std::size_t fadeFrames) {
    return static_cast<float>(fadeFrames - i) / static_cast<float>(fadeFrames + 1);
}

// Samples as the server holds them from some frame on, described without copying the clip:
// a short head where an old clip fades out under the new one, then the rest of the new clip
// (a view of the clip, which outlives every splice), then silence.
struct Splice {
    std::vector<Sample> head;
    std::span<const Sample> body;
    std::size_t silence = 0;

    std::size_t size() const { return head.size() + body.size() + silence; }
    Sample operator[](std::size_t i) const;
};

// `fading` is the start of what would have played from the splice point on (at most a fade's
// length of it) and queuedLength the length of all of it. The result is `next` with `fading`
// mixed in under a falling gain, padded with silence to queuedLength so that nothing of the
// old clip outlasts the new one.
Splice SpliceOver(std::span<const Sample> fading, std::size_t queuedLength,
                  std::span<const Sample> next, std::size_t fadeFrames);

// The first `count` samples of a splice from sample `from` on (fewer where it ends sooner).
std::vector<Sample> SamplesOf(const Splice& splice, std::size_t from, std::size_t count);

} // namespace vcl::services
