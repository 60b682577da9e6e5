// The fallback device over SDL2: one audio stream of 44.1 kHz mono float samples with a single
// voice. SDL converts the stream to whatever rate and format the device runs at.
#pragma once

#include "services/sound/FallbackDevice.h"
#include "services/sound/sdl/VoiceMixer.h"

#include <SDL.h>

namespace vcl::services {

class SdlDevice : public FallbackDevice {
public:
    static constexpr int kPeriodFrames = 512;

    SdlDevice();
    ~SdlDevice() override;
    SdlDevice(const SdlDevice&) = delete;
    SdlDevice& operator=(const SdlDevice&) = delete;

    bool Open() override;
    bool IsLost() override;
    void Close() override;
    void Start(std::span<const Sample> clip) override;
    void ThreadEnds() override;

private:
    static void SDLCALL FillBuffer(void* self, Uint8* stream, int length);

    SDL_AudioDeviceID device_ = 0;
    VoiceMixer mixer_;
};

} // namespace vcl::services
