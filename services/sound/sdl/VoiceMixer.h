// The single voice of the sound output: renders the clip that is sounding and, when a new
// clip starts, fades the old one out over a few milliseconds so the cut does not click.
// Not thread-safe: the owner serialises Start with Render.
#pragma once

#include "services/sound/ClipFormat.h"

#include <cstddef>
#include <optional>
#include <span>

namespace vcl::services {

class VoiceMixer {
public:
    explicit VoiceMixer(std::size_t fadeFrames) : fadeFrames_(fadeFrames) {}

    // Queues a clip to begin, from its first sample, at the start of the next Render.
    // The samples must stay valid while the clip sounds.
    void Start(std::span<const Sample> clip) { pending_ = clip; }
    // Fills the block; true when a queued clip began with it.
    bool Render(std::span<float> out);

private:
    struct Voice {
        std::span<const Sample> clip;
        std::size_t position = 0;
        std::size_t Remaining() const { return clip.size() - position; }
    };

    std::size_t fadeFrames_;
    std::optional<std::span<const Sample>> pending_;
    Voice current_;
    Voice fading_;
    std::size_t fadeLeft_ = 0;
};

} // namespace vcl::services
