/*
 * Wraps one libmp3lame encoder handle: the constructor fixes all settings, EncodeAll turns samples
 * into a finished stream, and the destructor closes the handle. The settings yield plain frames
 * without CRC or tag frame, the form RepackLayerThreeFrames accepts. InputSamplesForFrames tells a
 * caller beforehand how many samples give a wanted frame count.
 */
#include "lame_encoder.h"

#include "clip_format.h"

#include <lame/lame.h>

#include <stdexcept>
#include <string>

namespace tonella::clips {
namespace {

constexpr std::size_t kGranuleSamples = 576;

// Negative results are errors; zero and positive values pass, since the encode calls return byte
// counts.
void Require(int status, const char* call) {
    if (status < 0) {
        throw std::runtime_error(std::string("libmp3lame: ") + call + " failed (" +
                                 std::to_string(status) + ")");
    }
}

} // namespace

LameEncoder::LameEncoder(int bitrate_kbps) : flags_(lame_init()) {
    if (flags_ == nullptr) {
        throw std::runtime_error("libmp3lame: lame_init failed");
    }
    Require(lame_set_in_samplerate(flags_, kSampleRate), "lame_set_in_samplerate");
    Require(lame_set_out_samplerate(flags_, kSampleRate), "lame_set_out_samplerate");
    Require(lame_set_num_channels(flags_, 1), "lame_set_num_channels");
    Require(lame_set_mode(flags_, MONO), "lame_set_mode");
    Require(lame_set_VBR(flags_, vbr_off), "lame_set_VBR");
    Require(lame_set_brate(flags_, bitrate_kbps), "lame_set_brate");
    Require(lame_set_disable_reservoir(flags_, 1), "lame_set_disable_reservoir");
    Require(lame_set_error_protection(flags_, 0), "lame_set_error_protection");
    // A tag frame would put an extra frame without audio at the front and upset the frame count.
    Require(lame_set_bWriteVbrTag(flags_, 0), "lame_set_bWriteVbrTag");
    Require(lame_set_quality(flags_, 2), "lame_set_quality");
    lame_set_write_id3tag_automatic(flags_, 0);
    // Must follow the setters and precede encoding, because it derives the encoder's working state
    // from them.
    Require(lame_init_params(flags_), "lame_init_params");
}

LameEncoder::~LameEncoder() {
    lame_close(flags_);
}

std::size_t LameEncoder::encoder_delay() const {
    return static_cast<std::size_t>(lame_get_encoder_delay(flags_));
}

std::size_t LameEncoder::InputSamplesForFrames(std::size_t frames) const {
    // With a delay of 576, 10 frames give 11520 - 576 - 576 = 10368 samples. The arithmetic is
    // unsigned, so the frames must hold more than the delay plus one granule.
    return frames * kSamplesPerFrame - encoder_delay() - kGranuleSamples;
}

std::vector<std::uint8_t> LameEncoder::EncodeAll(std::span<const double> samples) {
    // Worst case from lame.h: 1.25 * samples + 7200 bytes, plus room for the flush.
    std::vector<std::uint8_t> stream(samples.size() * 5 / 4 + 2 * 7200);
    const int encoded = lame_encode_buffer_ieee_double(
        flags_, samples.data(), nullptr, static_cast<int>(samples.size()), stream.data(),
        static_cast<int>(stream.size()));
    Require(encoded, "lame_encode_buffer_ieee_double");
    const auto used = static_cast<std::size_t>(encoded);
    // Flushing writes the buffered last frames directly behind the bytes already produced.
    const int flushed =
        lame_encode_flush(flags_, stream.data() + used, static_cast<int>(stream.size() - used));
    Require(flushed, "lame_encode_flush");
    stream.resize(used + static_cast<std::size_t>(flushed));
    return stream;
}

} // namespace tonella::clips
