// A sound output that plays one clip at a time, and the table of drivers that make one: the
// desktop's sound server first, then the fallback for a machine without one.
#pragma once

#include "services/sound/ClipFormat.h"

#include <chrono>
#include <memory>
#include <span>

namespace vcl::services {

class AudioOutput {
public:
    // A start asked for while the output is not (yet) ready plays once the output gets ready,
    // provided that happens within this time: a note that comes later than this after its
    // press would only confuse.
    static constexpr std::chrono::milliseconds kLateStartLimit{300};

    virtual ~AudioOutput() = default;

    // Starts the clip from its first sample, cutting off the clip still sounding; returns at
    // once. True when the clip went to a working output; false when the output is not ready,
    // in which case the clip still sounds if the output gets ready within kLateStartLimit.
    // The samples must stay valid for the life of the process.
    virtual bool Start(std::span<const Sample> clip) = 0;
};

// What an output tells the service that opened it, on any of the output's threads.
class OutputListener {
public:
    // The output cannot play here at all (no server, one that refuses the program, no answer
    // in time): the next driver is tried.
    virtual void Unusable() = 0;
    // A start went to the server or the device.
    virtual void Sounded() = 0;
    // A start could not sound; why names what is missing, for the user.
    virtual void Silent(const char* why) = 0;

protected:
    ~OutputListener() = default;
};

// One entry of the driver table. An output begins getting ready (connecting, opening its
// device) as soon as it is opened, without waiting for it.
struct AudioDriver {
    const char* name;
    bool (*available)();
    std::unique_ptr<AudioOutput> (*open)(OutputListener& listener);
};

// The drivers, in the order they are tried.
std::span<const AudioDriver> AudioDrivers();

// Names the drivers to try, in order ("pulse", "sdl", or both: "pulse,sdl"); without it,
// SDL_AUDIODRIVER, which names one of SDL's own drivers, picks the output over SDL.
inline constexpr const char* kAudioDriverVariable = "TONELLA_AUDIO_DRIVER";

} // namespace vcl::services
