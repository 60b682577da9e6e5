// Plays the program's note clips (RIFF WAVE files holding MPEG Layer-3 audio), one at a time,
// through the first output of the driver table that can play here. When a press cannot sound,
// one line on standard error says why, once until a press sounds again.
#pragma once

#include "services/sound/AudioOutput.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <utility>
#include <vector>

namespace vcl::services {

class SoundService final : private OutputListener {
public:
    static SoundService& Instance();

    // Gets ready on a thread of its own: opens the output and decodes the clips, so that no
    // press waits for a server, a device or a decoder. Play works without it.
    void WarmUp(std::vector<std::span<const std::uint8_t>> clips);
    // Starts the clip from its first sample of content, cutting off the clip still sounding;
    // returns at once. False when the data is not a playable clip, or when the output is not
    // ready for it (the clip then still sounds if the output gets ready at once).
    // The bytes must stay valid for the life of the process (they are module resources),
    // so decoded audio is cached by address and size.
    bool Play(const std::uint8_t* wave, std::size_t size);

private:
    SoundService() = default;
    ~SoundService();

    void Unusable() override;
    void Sounded() override;
    void Silent(const char* why) override;

    std::span<const Sample> DecodedClip(std::span<const std::uint8_t> wave);
    // With the mutex held. From the top, the table is tried again from its first driver once
    // every driver has been found unusable.
    void OpenNextOutput(bool fromTheTop = false);
    void Work(std::stop_token stop, std::vector<std::span<const std::uint8_t>> clips);

    std::mutex mutex_;
    std::map<std::pair<const std::uint8_t*, std::size_t>, std::vector<Sample>> clips_;
    std::unique_ptr<AudioOutput> output_;
    // The drivers to try, and the next of them.
    std::vector<const AudioDriver*> drivers_;
    std::size_t nextDriver_ = 0;
    // Set by an output that cannot play here: the next one is opened in its place.
    std::atomic<bool> outputUnusable_{false};
    // The last start could not sound, and that has been said.
    std::atomic<bool> silenceSaid_{false};
    // Last member: it stops and joins before the rest goes away.
    std::jthread worker_;
};

} // namespace vcl::services
