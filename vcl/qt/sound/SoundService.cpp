/*
 * Decodes clips on first use, keeps their samples and hands them to the single audio output. Play
 * and Preload share DecodedClip, so a preloaded clip starts without decoding. One mutex guards
 * both the cache and the output, so a call waits while another one decodes.
 */
#include "vcl/qt/sound/SoundService.h"

#include "vcl/qt/sound/AudioOutput.h"
#include "vcl/qt/sound/Mp3Decoder.h"
#include "vcl/qt/sound/WaveClip.h"

namespace vcl::qt {

SoundService& SoundService::Instance() {
    static SoundService service;
    return service;
}

SoundService::SoundService() : output_(std::make_unique<AudioOutput>()) {}

SoundService::~SoundService() = default;

bool SoundService::Play(const std::uint8_t* wave, std::size_t size) {
    const std::lock_guard lock(mutex_);
    const std::vector<float>* samples = DecodedClip(wave, size);
    return samples != nullptr && output_->Start(*samples);
}

bool SoundService::Prepare() {
    const std::lock_guard lock(mutex_);
    return output_->Open();
}

bool SoundService::Preload(const std::uint8_t* wave, std::size_t size) {
    const std::lock_guard lock(mutex_);
    return DecodedClip(wave, size) != nullptr;
}

// Call with mutex_ held. Failures are not cached, so a bad clip is parsed again on each call.
const std::vector<float>* SoundService::DecodedClip(const std::uint8_t* wave, std::size_t size) {
    if (wave == nullptr) {
        return nullptr;
    }
    const auto key = std::make_pair(wave, size);
    if (const auto found = clips_.find(key); found != clips_.end()) {
        return &found->second;
    }
    const WaveClip clip = WaveClip::Parse({wave, size});
    // The output stream runs at 44.1 kHz; other rates would play at the wrong pitch.
    if (!clip.IsValid() || clip.Format().samplesPerSecond != AudioOutput::kSampleRate) {
        return nullptr;
    }
    auto samples =
        Mp3Decoder::Decode(clip.MpegData(), clip.Format().samplesPerSecond, clip.Format().channels);
    if (!samples) {
        return nullptr;
    }
    // Map entries stay in place when others are added, and none is erased here, so the output can
    // go on reading these samples.
    return &clips_.emplace(key, std::move(*samples)).first->second;
}

} // namespace vcl::qt
