#include "vcl/qt/sound/AudioOutput.h"

#include "vcl/qt/sound/FirstSampleProbe.h"

#include <cstdlib>
#include <string>

namespace vcl::qt {
namespace {

// SDL asks PulseAudio for a buffer of one period (11.6 ms), which underruns and drops audio
// on a busy machine; two periods hold. libpulse reads this variable when a stream connects.
// It is set before main, while no other thread can be reading the environment, and a value
// the user set wins.
[[maybe_unused]] const bool pulseBufferOfTwoPeriods =
    setenv("PULSE_LATENCY_MSEC",
           std::to_string(2 * 1000 * AudioOutput::kPeriodFrames / AudioOutput::kSampleRate).c_str(),
           0) == 0;

} // namespace

AudioOutput::~AudioOutput() {
    Close();
}

bool AudioOutput::Open() {
    if (!OpenPaused()) {
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

bool AudioOutput::Start(std::span<const float> clip) {
    if (!OpenPaused()) {
        return false;
    }
    SDL_LockAudioDevice(device_);
    mixer_.Start(clip);
    SDL_UnlockAudioDevice(device_);
    // A device opened just now starts with this clip, not with a block of silence.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

bool AudioOutput::OpenPaused() {
    if (device_ != 0) {
        if (SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_STOPPED) {
            return true;
        }
        Close();
        return Fail();
    }
    if (std::chrono::steady_clock::now() < nextAttempt_) {
        return false;
    }
    // The host program handles its own signals; SDL must not turn Ctrl+C into a quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Tonella");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return Fail();
    }
    // Nobody drains SDL's event queue: keep hotplug notices out of it.
    SDL_EventState(SDL_AUDIODEVICEADDED, SDL_IGNORE);
    SDL_EventState(SDL_AUDIODEVICEREMOVED, SDL_IGNORE);

    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 1;
    wanted.samples = kPeriodFrames;
    wanted.callback = &AudioOutput::FillBuffer;
    wanted.userdata = this;
    // No allowed changes: SDL converts rate, format and channels to the device's own.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Fail();
    }
    return true;
}

bool AudioOutput::Fail() {
    nextAttempt_ = std::chrono::steady_clock::now() + kRetryInterval;
    return false;
}

void AudioOutput::Close() {
    if (device_ == 0) {
        return;
    }
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    mixer_ = VoiceMixer(kFadeFrames);
    // Quitting the subsystem lets the next open reconnect to a restarted sound server.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SDLCALL AudioOutput::FillBuffer(void* self, Uint8* stream, int length) {
    auto& output = *static_cast<AudioOutput*>(self);
    const std::span<float> block(reinterpret_cast<float*>(stream),
                                 static_cast<std::size_t>(length) / sizeof(float));
    if (output.mixer_.Render(block)) {
        FirstSampleProbe::Record();
    }
}

} // namespace vcl::qt
