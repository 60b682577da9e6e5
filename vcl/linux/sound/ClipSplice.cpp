/*
 * Mixes the fading head of the old clip into a full copy of the new one.
 */
#include "vcl/linux/sound/ClipSplice.h"

#include <algorithm>

namespace vcl::services {

std::vector<float> SpliceOver(std::span<const float> queued, std::span<const float> next,
                              std::size_t fadeFrames) {
    std::vector<float> out(std::max(queued.size(), next.size()), 0.0f);
    std::copy(next.begin(), next.end(), out.begin());
    // With 2 samples queued and a fade of 4, the gains used are 4/5 and 3/5.
    const std::size_t fading = std::min(fadeFrames, queued.size());
    for (std::size_t i = 0; i < fading; ++i) {
        out[i] += queued[i] * FadeOutGain(i, fadeFrames);
    }
    return out;
}

} // namespace vcl::services
