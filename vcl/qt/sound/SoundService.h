// Plays the program's note clips: RIFF WAVE data holding MPEG Layer-3 audio, one at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vcl::qt {

class AudioOutput;

// Plays one clip at a time from in-memory RIFF WAVE data holding MPEG Layer-3 audio.
class SoundService {
public:
    static SoundService& Instance();
    // Starts the clip from its first sample, cutting off the clip still sounding; returns at once.
    // False when the data is not a playable clip or no output device can be had.
    // The bytes must stay valid for the life of the process (they are module resources),
    // so decoded audio may be cached by address and size.
    bool Play(const std::uint8_t* wave, std::size_t size);
    // Opens the output in advance (the program calls this once its window is up, off the
    // press path); false when no device can be had. Play works without it.
    bool Prepare();
    // Decodes a clip ahead of its first Play, so that press costs no decoding either;
    // false when the data is not a playable clip. Needs no output device.
    bool Preload(const std::uint8_t* wave, std::size_t size);

private:
    SoundService();
    ~SoundService();
    const std::vector<float>* DecodedClip(const std::uint8_t* wave, std::size_t size);

    std::mutex mutex_;
    std::map<std::pair<const std::uint8_t*, std::size_t>, std::vector<float>> clips_;
    std::unique_ptr<AudioOutput> output_;
};

} // namespace vcl::qt
