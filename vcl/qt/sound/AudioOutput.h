// The sound output: one SDL2 audio stream of 44.1 kHz mono float samples, opened on first
// use and kept open, with a single voice. SDL converts the stream to whatever rate and
// format the device runs at. A device that went away is closed, and a later call opens a
// new one, so sound comes back once the sound server is back.
#pragma once

#include "vcl/qt/sound/VoiceMixer.h"

#include <SDL.h>

#include <chrono>
#include <span>

namespace vcl::qt {

class AudioOutput {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kPeriodFrames = 512;
    static constexpr int kFadeFrames = kSampleRate * 4 / 1000;
    // Probing the drivers for a device that is not there costs 10 to 150 ms; after a
    // failure, calls within this interval fail at once instead of probing again.
    static constexpr std::chrono::milliseconds kRetryInterval{500};

    AudioOutput() = default;
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens the device when none is open. False when no device can be had, or when the
    // open device was lost (it is closed then, and a call after kRetryInterval tries afresh).
    bool Open();
    // Starts the clip from its first sample at the next period, fading out the clip still
    // sounding. The samples must stay valid until another clip starts or the output closes.
    bool Start(std::span<const float> clip);

private:
    static void SDLCALL FillBuffer(void* self, Uint8* stream, int length);
    bool OpenPaused();
    void Close();
    bool Fail();

    SDL_AudioDeviceID device_ = 0;
    std::chrono::steady_clock::time_point nextAttempt_;
    VoiceMixer mixer_{kFadeFrames};
};

} // namespace vcl::qt
