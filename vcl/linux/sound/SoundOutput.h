// The output the sound service plays through: the desktop's sound server when there is one,
// otherwise the fallback device. A run that names one of SDL's audio drivers (SDL_AUDIODRIVER,
// e.g. its disk or dummy driver) goes to the fallback straight away.
#pragma once

#include "vcl/linux/sound/AudioOutput.h"
#include "vcl/linux/sound/FallbackOutput.h"

#include <memory>

namespace vcl::services {

class PulseOutput;

class SoundOutput : public AudioOutput {
public:
    SoundOutput();
    ~SoundOutput() override;

    void Open() override;
    bool Start(std::span<const Sample> clip) override;
    const char* Describe() const override;

private:
    bool OnFallback() const;

    // Declared first so that it goes last: the server output's thread may still open it.
    FallbackOutput fallback_;
    std::unique_ptr<PulseOutput> server_;
};

} // namespace vcl::services
