/*
 * Renders by adding up at most two clips, sample by sample: the current one at full level and the
 * one it replaced, while its fade lasts.
 */
#include "services/sound/sdl/VoiceMixer.h"

#include "services/sound/ClipSplice.h"

namespace vcl::services {

bool VoiceMixer::Render(std::span<float> out) {
    const bool began = pending_.has_value();
    if (began) {
        // A clip that has already ended needs no fade. A start during a fade drops the clip that
        // was fading.
        fading_ = current_;
        fadeLeft_ = fading_.Remaining() > 0 ? fadeFrames_ : 0;
        current_ = Voice{*pending_, 0};
        pending_.reset();
    }
    for (float& sample : out) {
        sample = 0.0f;
        if (current_.Remaining() > 0) {
            sample += LevelOf(current_.clip[current_.position++]);
        }
        if (fadeLeft_ > 0) {
            if (fading_.Remaining() > 0) {
                sample += LevelOf(fading_.clip[fading_.position++]) *
                          FadeOutGain(fadeFrames_ - fadeLeft_, fadeFrames_);
            }
            --fadeLeft_;
        }
    }
    return began;
}

} // namespace vcl::services
