/*
 * Computes the samples that replace a queued clip: SpliceOver mixes only the overlap and keeps a
 * view of the rest, and SamplesOf copies out a stretch through the index operator.
 */
#include "services/sound/ClipSplice.h"

#include <algorithm>

namespace vcl::services {

Sample Splice::operator[](std::size_t i) const {
    if (i < head.size()) {
        return head[i];
    }
    i -= head.size();
    // Silence is only a count, so an index past the body reads as zero.
    return i < body.size() ? body[i] : Sample{0};
}

Splice SpliceOver(std::span<const Sample> fading, std::size_t queuedLength,
                  std::span<const Sample> next, std::size_t fadeFrames) {
    const std::size_t mixed = std::min({fadeFrames, fading.size(), queuedLength});
    Splice out;
    out.head.reserve(mixed);
    for (std::size_t i = 0; i < mixed; ++i) {
        const float level = (i < next.size() ? LevelOf(next[i]) : 0.0f) +
                            LevelOf(fading[i]) * FadeOutGain(i, fadeFrames);
        out.head.push_back(ToSample(level));
    }
    out.body = next.subspan(std::min(mixed, next.size()));
    const std::size_t length = std::max(queuedLength, next.size());
    // Cannot wrap below zero, as mixed never exceeds queuedLength: with 176 mixed, 1000 queued and
    // a new clip of 100, the body is empty and silence is 1000 - 176 - 0 = 824.
    out.silence = length - out.head.size() - out.body.size();
    return out;
}

std::vector<Sample> SamplesOf(const Splice& splice, std::size_t from, std::size_t count) {
    const std::size_t end = std::min(splice.size(), from + count);
    std::vector<Sample> out;
    for (std::size_t i = from; i < end; ++i) {
        out.push_back(splice[i]);
    }
    return out;
}

} // namespace vcl::services
