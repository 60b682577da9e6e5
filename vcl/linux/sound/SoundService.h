// Plays the program's note clips: RIFF WAVE data holding MPEG Layer-3 audio, one at a time.
#pragma once

#include "vcl/linux/sound/Sample.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

namespace vcl::services {

class AudioOutput;

class SoundService {
public:
    static SoundService& Instance();
    // Starts the clip from its first sample of content, cutting off the clip still sounding;
    // returns at once. False when the data is not a playable clip, or when the output is not
    // ready for it (the clip then still sounds if the output gets ready at once).
    // The bytes must stay valid for the life of the process (they are module resources),
    // so decoded audio may be cached by address and size.
    bool Play(const std::uint8_t* wave, std::size_t size);
    // Starts connecting the output in advance, without waiting (the program calls this once
    // its window is up). Play works without it.
    void Prepare();
    // Decodes a clip ahead of its first Play, so that press costs no decoding either;
    // false when the data is not a playable clip. Needs no output.
    bool Preload(const std::uint8_t* wave, std::size_t size);
    // What the sound goes to, for diagnostics.
    const char* OutputName() const;

private:
    SoundService();
    ~SoundService();
    std::span<const Sample> DecodedClip(const std::uint8_t* wave, std::size_t size);

    std::mutex mutex_;
    std::map<std::pair<const std::uint8_t*, std::size_t>, std::vector<Sample>> clips_;
    std::unique_ptr<AudioOutput> output_;
};

} // namespace vcl::services
