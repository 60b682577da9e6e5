#include "vcl/linux/sound/SoundOutput.h"

#include "vcl/linux/sound/PulseOutput.h"

#include <cstdlib>

namespace vcl::services {

SoundOutput::SoundOutput() {
    if (std::getenv("SDL_AUDIODRIVER") == nullptr) {
        // Where no server answers, the fallback opens as soon as that is known, before the
        // first start needs it.
        server_ = std::make_unique<PulseOutput>([this] { fallback_.Open(); });
    }
}

SoundOutput::~SoundOutput() = default;

bool SoundOutput::OnFallback() const {
    return server_ == nullptr || server_->FoundNoServer();
}

void SoundOutput::Open() {
    if (OnFallback()) {
        fallback_.Open();
    } else {
        server_->Open();
    }
}

bool SoundOutput::Start(std::span<const Sample> clip) {
    return OnFallback() ? fallback_.Start(clip) : server_->Start(clip);
}

const char* SoundOutput::Describe() const {
    return OnFallback() ? fallback_.Describe() : server_->Describe();
}

} // namespace vcl::services
