#include "services/sound/sdl/SdlDevice.h"

#include "services/sound/ClipFormat.h"
#include "services/sound/sdl/QuietAlsa.h"

namespace vcl::services {

SdlDevice::SdlDevice() : mixer_(kFadeFrames) {}

SdlDevice::~SdlDevice() {
    Close();
}

bool SdlDevice::Open() {
    if (device_ != 0) {
        return true;
    }
    // ALSA reports every failed probe on stderr; the program has nothing to say about them.
    QuietAlsa();
    // The host program handles its own signals; SDL must not turn Ctrl+C into a quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Tonella");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    // Nobody drains SDL's event queue: keep hotplug notices out of it.
    SDL_EventState(SDL_AUDIODEVICEADDED, SDL_IGNORE);
    SDL_EventState(SDL_AUDIODEVICEREMOVED, SDL_IGNORE);

    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = kChannels;
    wanted.samples = kPeriodFrames;
    wanted.callback = &SdlDevice::FillBuffer;
    wanted.userdata = this;
    // No allowed changes: SDL converts rate, format and channels to the device's own.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

bool SdlDevice::IsLost() {
    return device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
}

void SdlDevice::Close() {
    if (device_ == 0) {
        return;
    }
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    mixer_ = VoiceMixer(kFadeFrames);
    // Quitting the subsystem lets the next open find a device that came back.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlDevice::Start(std::span<const Sample> clip) {
    SDL_LockAudioDevice(device_);
    mixer_.Start(clip);
    SDL_UnlockAudioDevice(device_);
}

void SdlDevice::ThreadEnds() {
    // SDL keeps an error buffer and its other per-thread data for every thread that calls it,
    // and frees them by itself only for the threads it started.
    SDL_TLSCleanup();
}

void SDLCALL SdlDevice::FillBuffer(void* self, Uint8* stream, int length) {
    auto& device = *static_cast<SdlDevice*>(self);
    const std::span<float> block(reinterpret_cast<float*>(stream),
                                 static_cast<std::size_t>(length) / sizeof(float));
    device.mixer_.Render(block);
}

} // namespace vcl::services

extern "C" vcl::services::FallbackDevice* TonellaCreateFallbackDevice() {
    return new vcl::services::SdlDevice;
}
