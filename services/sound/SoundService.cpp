#include "services/sound/SoundService.h"

#include "services/sound/Mp3Decoder.h"
#include "services/sound/WaveClip.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace vcl::services {
namespace {

// The drivers to try, in order: those the variable names (a comma-separated list), else all.
std::vector<const AudioDriver*> WantedDrivers() {
    const char* names = std::getenv(kAudioDriverVariable);
    // A run that names one of SDL's own drivers asks for the output over SDL.
    if (names == nullptr && std::getenv("SDL_AUDIODRIVER") != nullptr) {
        names = "sdl";
    }
    std::vector<const AudioDriver*> wanted;
    for (const AudioDriver& driver : AudioDrivers()) {
        wanted.push_back(&driver);
    }
    if (names == nullptr) {
        return wanted;
    }
    std::vector<const AudioDriver*> named;
    for (std::string_view list = names; !list.empty();) {
        const std::string_view name = list.substr(0, list.find(','));
        list.remove_prefix(std::min(list.size(), name.size() + 1));
        for (const AudioDriver* driver : wanted) {
            if (name == driver->name) {
                named.push_back(driver);
            }
        }
    }
    return named;
}

// The content of a clip at the output's rate, from its first sample of content; empty when
// the data is not a playable clip.
std::vector<Sample> Decode(std::span<const std::uint8_t> wave) {
    const auto clip = WaveClip::Parse(wave);
    // The output runs at the clips' one rate; others would play at the wrong pitch.
    if (!clip || clip->format.samplesPerSecond != kSampleRate) {
        return {};
    }
    auto samples =
        Mp3Decoder::Decode(clip->mpegData, clip->format.samplesPerSecond, clip->format.channels);
    if (!samples) {
        return {};
    }
    // Playback begins with the content, not with the codec's lead-in before it.
    samples->erase(samples->begin(), samples->begin() + static_cast<std::ptrdiff_t>(
                                                            Mp3Decoder::LeadInLength(*samples)));
    return ToSamples(*samples);
}

} // namespace

SoundService& SoundService::Instance() {
    static SoundService service;
    return service;
}

SoundService::~SoundService() {
    if (worker_.joinable()) {
        worker_.request_stop();
        outputUnusable_ = true;
        outputUnusable_.notify_all();
        worker_.join();
    }
}

void SoundService::WarmUp(std::vector<std::span<const std::uint8_t>> clips) {
    const std::lock_guard lock(mutex_);
    if (!worker_.joinable()) {
        worker_ =
            std::jthread([this](std::stop_token stop, auto clips) { Work(stop, std::move(clips)); },
                         std::move(clips));
    }
}

bool SoundService::Play(const std::uint8_t* wave, std::size_t size) {
    const auto clip = DecodedClip({wave, size});
    if (clip.empty()) {
        return false;
    }
    const std::lock_guard lock(mutex_);
    // With no output left, a press looks again for one: a server may have come back.
    if (outputUnusable_.exchange(false) || !output_) {
        OpenNextOutput(!output_);
    }
    if (!output_) {
        Silent("no sound output can be used");
        return false;
    }
    return output_->Start(clip);
}

void SoundService::Work(std::stop_token stop, std::vector<std::span<const std::uint8_t>> clips) {
    for (const auto clip : clips) {
        DecodedClip(clip);
    }
    std::unique_lock lock(mutex_);
    if (!output_ && nextDriver_ == 0) {
        OpenNextOutput();
    }
    // An output that finds it cannot play here is replaced at once, before a press needs it.
    // It says so from its own thread, holding its own lock, so it only sets the flag.
    for (;;) {
        lock.unlock();
        outputUnusable_.wait(false);
        if (stop.stop_requested()) {
            return;
        }
        lock.lock();
        if (outputUnusable_.exchange(false)) {
            OpenNextOutput();
        }
    }
}

void SoundService::OpenNextOutput(bool fromTheTop) {
    output_.reset();
    if (nextDriver_ == 0) {
        drivers_ = WantedDrivers();
    } else if (fromTheTop && nextDriver_ == drivers_.size()) {
        nextDriver_ = 0;
    }
    while (nextDriver_ < drivers_.size()) {
        const AudioDriver& driver = *drivers_[nextDriver_++];
        if (driver.available()) {
            output_ = driver.open(*this);
            return;
        }
    }
}

void SoundService::Unusable() {
    outputUnusable_ = true;
    outputUnusable_.notify_all();
}

void SoundService::Sounded() {
    silenceSaid_.store(false, std::memory_order_relaxed);
}

void SoundService::Silent(const char* why) {
    if (!silenceSaid_.exchange(true)) {
        std::fprintf(stderr, "%s: no sound: %s\n", program_invocation_short_name, why);
    }
}

// The decoded content of a clip, cached; empty when the data is not a playable clip. The
// decoding itself runs without the mutex, so that a press never waits for a clip it does not
// play.
std::span<const Sample> SoundService::DecodedClip(std::span<const std::uint8_t> wave) {
    if (wave.data() == nullptr) {
        return {};
    }
    const auto key = std::make_pair(wave.data(), wave.size());
    {
        const std::lock_guard lock(mutex_);
        if (const auto found = clips_.find(key); found != clips_.end()) {
            return found->second;
        }
    }
    std::vector<Sample> samples = Decode(wave);
    if (samples.empty()) {
        return {};
    }
    const std::lock_guard lock(mutex_);
    return clips_.try_emplace(key, std::move(samples)).first->second;
}

} // namespace vcl::services
