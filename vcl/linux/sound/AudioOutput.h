// A sound output that plays one clip at a time: the sound server, or the fallback for a
// machine without one.
#pragma once

#include "vcl/linux/sound/Sample.h"

#include <chrono>
#include <span>

namespace vcl::services {

class AudioOutput {
public:
    // A start asked for while the output is not (yet) ready plays once the output gets ready,
    // provided that happens within this time: a note that comes later than this after its
    // press would only confuse.
    static constexpr std::chrono::milliseconds kLateStartLimit{300};
    static constexpr int kSampleRate = 44100;
    // A new clip fades the old one out over this time, so the cut does not click.
    static constexpr std::size_t kFadeFrames = kSampleRate * 4 / 1000;

    virtual ~AudioOutput() = default;

    // Starts getting ready (connecting, opening a device) without waiting for it.
    virtual void Open() = 0;
    // Starts the clip (44.1 kHz mono) from its first sample, cutting off the clip still
    // sounding; returns at once. True when the clip went to a working output; false when the
    // output is not ready, in which case the clip still sounds if the output gets ready
    // within kLateStartLimit. The samples must stay valid for the life of the process.
    virtual bool Start(std::span<const Sample> clip) = 0;
    // What the output plays through, for diagnostics: "pulse", "sdl:alsa", "none", ...
    virtual const char* Describe() const = 0;
};

} // namespace vcl::services
