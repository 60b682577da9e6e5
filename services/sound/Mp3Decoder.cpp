#include "services/sound/Mp3Decoder.h"

#include <mad.h>

#include <algorithm>
#include <cmath>

namespace vcl::services {
namespace {

// libmad's decoder state, released on every way out.
class MadDecoder {
public:
    explicit MadDecoder(std::span<const std::uint8_t> mpeg) {
        // libmad reads up to MAD_BUFFER_GUARD bytes past the last frame; zeros there end the
        // stream cleanly.
        data_.assign(mpeg.begin(), mpeg.end());
        data_.resize(data_.size() + MAD_BUFFER_GUARD, 0);
        mad_stream_init(&stream_);
        mad_frame_init(&frame_);
        mad_synth_init(&synth_);
        mad_stream_buffer(&stream_, data_.data(), data_.size());
    }
    ~MadDecoder() {
        mad_synth_finish(&synth_);
        mad_frame_finish(&frame_);
        mad_stream_finish(&stream_);
    }
    MadDecoder(const MadDecoder&) = delete;
    MadDecoder& operator=(const MadDecoder&) = delete;

    mad_stream stream_;
    mad_frame frame_;
    mad_synth synth_;
    std::size_t dataEnd() const { return data_.size() - MAD_BUFFER_GUARD; }
    const unsigned char* data() const { return data_.data(); }

private:
    std::vector<unsigned char> data_;
};

float ToFloat(mad_fixed_t sample) {
    return static_cast<float>(static_cast<double>(sample) / MAD_F_ONE);
}

} // namespace

std::optional<std::vector<float>> Mp3Decoder::Decode(std::span<const std::uint8_t> mpeg,
                                                     long sampleRate, int channels) {
    MadDecoder decoder(mpeg);
    std::vector<float> samples;
    for (;;) {
        if (mad_frame_decode(&decoder.frame_, &decoder.stream_) == -1) {
            // The end: nothing but the guard's zeros is left to find a frame in.
            const auto position =
                static_cast<std::size_t>(decoder.stream_.this_frame - decoder.data());
            if (decoder.stream_.error == MAD_ERROR_BUFLEN ||
                (decoder.stream_.error == MAD_ERROR_LOSTSYNC && position >= decoder.dataEnd())) {
                break;
            }
            // Anything else, a damaged frame included, is not a clip to play.
            return std::nullopt;
        }
        const mad_header& header = decoder.frame_.header;
        if (header.layer != MAD_LAYER_III || static_cast<long>(header.samplerate) != sampleRate ||
            static_cast<int>(MAD_NCHANNELS(&header)) != channels) {
            return std::nullopt;
        }
        mad_synth_frame(&decoder.synth_, &decoder.frame_);
        const mad_pcm& pcm = decoder.synth_.pcm;
        for (unsigned i = 0; i < pcm.length; ++i) {
            // Stereo is mixed down to mono, half of each channel.
            samples.push_back(pcm.channels == 1
                                  ? ToFloat(pcm.samples[0][i])
                                  : (ToFloat(pcm.samples[0][i]) + ToFloat(pcm.samples[1][i])) /
                                        2.0f);
        }
    }
    if (samples.empty()) {
        return std::nullopt;
    }
    return samples;
}

std::size_t Mp3Decoder::LeadInLength(std::span<const float> samples) {
    const auto leadIn = samples.first(std::min(kLeadInSamples, samples.size()));
    const auto audible = std::find_if(leadIn.begin(), leadIn.end(), [](float sample) {
        return std::abs(sample) > kAudibleLevel;
    });
    return static_cast<std::size_t>(audible - leadIn.begin());
}

} // namespace vcl::services
