#include "vcl/linux/sound/SoundService.h"

#include "vcl/linux/sound/Mp3Decoder.h"
#include "vcl/linux/sound/SoundOutput.h"
#include "vcl/linux/sound/WaveClip.h"

namespace vcl::services {

SoundService& SoundService::Instance() {
    static SoundService service;
    return service;
}

SoundService::SoundService() : output_(std::make_unique<SoundOutput>()) {}

SoundService::~SoundService() = default;

bool SoundService::Play(const std::uint8_t* wave, std::size_t size) {
    const std::lock_guard lock(mutex_);
    const auto clip = DecodedClip(wave, size);
    return !clip.empty() && output_->Start(clip);
}

void SoundService::Prepare() {
    const std::lock_guard lock(mutex_);
    output_->Open();
}

bool SoundService::Preload(const std::uint8_t* wave, std::size_t size) {
    const std::lock_guard lock(mutex_);
    return !DecodedClip(wave, size).empty();
}

const char* SoundService::OutputName() const {
    return output_->Describe();
}

// The decoded content of a clip, cached; empty when the data is not a playable clip.
std::span<const Sample> SoundService::DecodedClip(const std::uint8_t* wave, std::size_t size) {
    if (wave == nullptr) {
        return {};
    }
    const auto key = std::make_pair(wave, size);
    if (const auto found = clips_.find(key); found != clips_.end()) {
        return found->second;
    }
    const WaveClip clip = WaveClip::Parse({wave, size});
    // The output runs at 44.1 kHz; other rates would play at the wrong pitch.
    if (!clip.IsValid() || clip.Format().samplesPerSecond != AudioOutput::kSampleRate) {
        return {};
    }
    auto samples =
        Mp3Decoder::Decode(clip.MpegData(), clip.Format().samplesPerSecond, clip.Format().channels);
    if (!samples) {
        return {};
    }
    // Playback begins with the content, not with the codec's lead-in before it.
    samples->erase(samples->begin(), samples->begin() + static_cast<std::ptrdiff_t>(
                                                            Mp3Decoder::LeadInLength(*samples)));
    if (samples->empty()) {
        return {};
    }
    return clips_.emplace(key, ToSamples(*samples)).first->second;
}

} // namespace vcl::services
