/*
 * Renders a block as the current clip plus the fading rest of the clip it replaced; a pending clip
 * takes over at the block's first sample.
 */
#include "vcl/qt/sound/VoiceMixer.h"

namespace vcl::qt {

bool VoiceMixer::Render(std::span<float> out) {
    const bool began = pending_.has_value();
    if (began) {
        // A clip still fading from an earlier change is dropped here; only one tail is kept.
        fading_ = current_;
        fadeLeft_ = fading_.Remaining() > 0 ? fadeFrames_ : 0;
        current_ = Voice{*pending_, 0};
        pending_.reset();
    }
    // With 176 fade frames the gain runs from 176/177 down to 1/177.
    const float fadeStep = 1.0f / static_cast<float>(fadeFrames_ + 1);
    for (float& sample : out) {
        sample = 0.0f;
        if (current_.Remaining() > 0) {
            sample += current_.clip[current_.position++];
        }
        if (fadeLeft_ > 0) {
            // Linear ramp from just under 1 down to just over 0 across the fade.
            if (fading_.Remaining() > 0) {
                sample +=
                    fading_.clip[fading_.position++] * static_cast<float>(fadeLeft_) * fadeStep;
            }
            --fadeLeft_;
        }
    }
    return began;
}

} // namespace vcl::qt
