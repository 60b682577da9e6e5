// Builds the six note clips CLIP1.wav ... CLIP6.wav into the directory given on the command
// line: a synthesised pluck of each open string, encoded as MPEG-1 Layer III and wrapped in a
// RIFF WAVE file.

#include "clip_format.h"
#include "decay_calibration.h"
#include "lame_encoder.h"
#include "layer_three_repacker.h"
#include "open_strings.h"
#include "pluck_synth.h"
#include "riff_wave_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace tonella::clips;

// Encoded at 56 kbit/s, every frame (182 or 183 bytes) fits in a 208-byte 64 kbit/s frame.
constexpr int kEncodeKbps = 56;
constexpr double kOnsetSeconds = 0.030;
constexpr double kLevelCheckSeconds = 1.0;
constexpr double kLevelBelowPeakAtCheckDb = 15;
constexpr double kFadeStartSeconds = 1.02;
// Headroom for the decoder's overshoot around the encoded peak.
constexpr double kPeakDbfs = -2.5;

std::size_t SecondsToSamples(double seconds) {
    return static_cast<std::size_t>(std::lround(seconds * kSampleRate));
}

void ScaleToPeak(std::vector<double>& samples, double peak_dbfs) {
    double peak = 0;
    for (double s : samples) {
        peak = std::max(peak, std::abs(s));
    }
    const double gain = std::pow(10.0, peak_dbfs / 20) / peak;
    for (double& s : samples) {
        s *= gain;
    }
}

// Makes the clip of one string. The tone is laid out on the time line of the decoded clip; a
// decoder that keeps every sample outputs the encoder's input `lead` samples late, so the
// encoder gets the clip from `lead` on and the pluck lands where it was placed.
std::vector<std::uint8_t> MakeClip(const OpenString& string) {
    LameEncoder encoder(kEncodeKbps);
    const std::size_t frames = static_cast<std::size_t>(string.mpeg_frames);
    const std::size_t clip_samples = frames * kSamplesPerFrame;
    const std::size_t lead = encoder.encoder_delay() + kDecoderDelaySamples;
    const std::size_t input_samples = encoder.InputSamplesForFrames(frames);

    PluckTone tone;
    tone.fundamental_hz = string.nominal_hz;
    tone.inharmonicity = string.inharmonicity;
    tone.pluck_position = string.pluck_position;
    tone.onset_sample = SecondsToSamples(kOnsetSeconds);
    tone.fade_start_sample = SecondsToSamples(kFadeStartSeconds);
    // The last few decoded samples come from the encoder's own end padding: silence.
    tone.end_sample = lead + input_samples;
    if (tone.onset_sample < lead) {
        throw std::logic_error("the pluck would start inside the codec delay");
    }
    tone.decay_per_second =
        CalibrateDecay(tone, SecondsToSamples(kLevelCheckSeconds), kLevelBelowPeakAtCheckDb);

    auto clip = SynthesizePluck(tone, clip_samples);
    ScaleToPeak(clip, kPeakDbfs);
    const auto stream = encoder.EncodeAll(std::span(clip).subspan(lead, input_samples));
    auto repacked = RepackLayerThreeFrames(stream, kBitrateKbps);
    if (repacked.size() != frames * kFrameBytes) {
        throw std::runtime_error("encoder made " + std::to_string(repacked.size() / kFrameBytes) +
                                 " frames, not " + std::to_string(frames));
    }
    std::printf("CLIP%d %s %.4f Hz: %zu frames, fundamental decays %.2f dB/s\n", string.number,
                std::string(string.note).c_str(), string.nominal_hz, frames,
                tone.decay_per_second * 20 / std::log(10.0));
    return MakeLayerThreeWave(repacked);
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path directory(argv[1]);
        std::filesystem::create_directories(directory);
        for (const OpenString& string : kOpenStrings) {
            WriteFile(directory / ("CLIP" + std::to_string(string.number) + ".wav"),
                      MakeClip(string));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_clips: %s\n", error.what());
        return 1;
    }
    return 0;
}
