/*
 * Decodes a whole MPEG layer III clip from memory to mono float samples through mpg123, and
 * measures the quiet stretch at a clip's start. Decode feeds the input in one go, then reads
 * blocks until it is used up, checking the stream's format when mpg123 announces it. A failed step
 * yields an empty optional.
 */
#include "vcl/linux/sound/Mp3Decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace vcl::services {
namespace {

struct HandleDeleter {
    // Runs on every early return through the unique_ptr, which skips it for a null handle.
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

Handle OpenFeedDecoder(long sampleRate) {
    int error = MPG123_OK;
    Handle handle(mpg123_new(nullptr, &error));
    if (!handle) {
        return nullptr;
    }
    // Quiet: garbage must not print anything. No gapless trimming: the clip plays from its
    // first decoded sample, the way the platform's own decoder plays it.
    if (mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_MONO_MIX, 0.0) !=
            MPG123_OK ||
        mpg123_param(handle.get(), MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0) != MPG123_OK ||
        mpg123_format_none(handle.get()) != MPG123_OK ||
        mpg123_format(handle.get(), sampleRate, MPG123_MONO, MPG123_ENC_FLOAT_32) != MPG123_OK ||
        mpg123_open_feed(handle.get()) != MPG123_OK) {
        return nullptr;
    }
    return handle;
}

// Asks for the stream's own properties, since the output is forced to mono and would not show a
// stereo source.
bool StreamMatches(mpg123_handle* handle, long sampleRate, int channels) {
    mpg123_frameinfo2 info{};
    if (mpg123_info2(handle, &info) != MPG123_OK) {
        return false;
    }
    const int streamChannels = info.mode == MPG123_M_MONO ? 1 : 2;
    return info.layer == 3 && info.rate == sampleRate && streamChannels == channels;
}

} // namespace

std::optional<std::vector<float>> Mp3Decoder::Decode(std::span<const std::uint8_t> mpeg,
                                                     long sampleRate, int channels) {
    Handle handle = OpenFeedDecoder(sampleRate);
    if (!handle || mpg123_feed(handle.get(), mpeg.data(), mpeg.size()) != MPG123_OK) {
        return std::nullopt;
    }
    std::vector<float> samples;
    std::array<float, 4096> block;
    for (;;) {
        std::size_t bytes = 0;
        const int result = mpg123_read(handle.get(), block.data(), sizeof block, &bytes);
        // The count is in bytes: a full block of 16384 gives 4096 samples.
        samples.insert(samples.end(), block.begin(), block.begin() + bytes / sizeof(float));
        if (result == MPG123_NEW_FORMAT) {
            if (!StreamMatches(handle.get(), sampleRate, channels)) {
                return std::nullopt;
            }
        } else if (result == MPG123_NEED_MORE || result == MPG123_DONE) {
            // All input was fed before the loop, so a request for more means the end.
            break;
        } else if (result != MPG123_OK) {
            return std::nullopt;
        }
    }
    if (samples.empty()) {
        return std::nullopt;
    }
    return samples;
}

// Gives the index of the first sample louder than kAudibleLevel: 10 when samples 0 to 9 are quiet
// and sample 10 is not. If none within the first kLeadInSamples is, the result is the length
// searched, 0 for an empty clip.
std::size_t Mp3Decoder::LeadInLength(std::span<const float> samples) {
    const auto leadIn = samples.first(std::min(kLeadInSamples, samples.size()));
    const auto audible = std::find_if(leadIn.begin(), leadIn.end(), [](float sample) {
        return std::abs(sample) > kAudibleLevel;
    });
    return static_cast<std::size_t>(audible - leadIn.begin());
}

} // namespace vcl::services
