#include "pluck_synth.h"

#include "clip_format.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <random>

namespace tonella::clips {
namespace {

constexpr double kHighestPartialHz = 12000;
// Damping grows with the square of frequency: a partial at kLossCornerHz decays twice as fast
// as the fundamental, which makes the tone darken as it rings.
constexpr double kLossCornerHz = 1400;
// The pick is not a point: it softens the highest partials.
constexpr double kPickRolloffHz = 4500;
// Weak body radiation below this frequency, with a small resonance around it.
constexpr double kBodyLowCornerHz = 85;
constexpr double kBodyResonanceQ = 0.9;
constexpr double kAttackSeconds = 0.0015;
constexpr double kPickNoiseSeconds = 0.002;
constexpr double kPickNoiseLevel = 0.06;
constexpr double kFadeDepthDb = 50;

double PartialHz(const PluckTone& tone, int k) {
    const double b = tone.inharmonicity;
    return k * tone.fundamental_hz * std::sqrt((1 + b * k * k) / (1 + b));
}

double BodyWeight(double hz) {
    const double x = hz / kBodyLowCornerHz;
    const double high_pass = x * x / std::hypot(1 - x * x, x / kBodyResonanceQ);
    return high_pass / std::sqrt(1 + std::pow(hz / kPickRolloffHz, 2));
}

double PartialAmplitude(const PluckTone& tone, int k, double hz) {
    return std::sin(std::numbers::pi * k * tone.pluck_position) / k * BodyWeight(hz);
}

double PartialDecay(const PluckTone& tone, double hz) {
    const double f0 = tone.fundamental_hz;
    return tone.decay_per_second * (1 + (hz * hz - f0 * f0) / (kLossCornerHz * kLossCornerHz));
}

// Adds the partials from the onset on; each starts at zero phase so the pluck has no step.
void AddPartials(const PluckTone& tone, std::vector<double>& out) {
    const double nyquist = kSampleRate / 2.0;
    for (int k = 1;; ++k) {
        const double hz = PartialHz(tone, k);
        if (hz > kHighestPartialHz || hz >= nyquist) {
            break;
        }
        const double amplitude = PartialAmplitude(tone, k, hz);
        const std::complex<double> step =
            std::exp(std::complex<double>(-PartialDecay(tone, hz), 2 * std::numbers::pi * hz) /
                     static_cast<double>(kSampleRate));
        std::complex<double> phasor(amplitude, 0);
        for (std::size_t n = tone.onset_sample; n < out.size(); ++n) {
            out[n] += phasor.imag();
            phasor *= step;
        }
    }
}

// The pick scraping off the string: a short decaying burst of low-passed noise from a fixed
// seed, so every build makes the same clip.
void AddPickNoise(const PluckTone& tone, double scale, std::vector<double>& out) {
    std::minstd_rand generator(20240611);
    const auto length = static_cast<std::size_t>(4 * kPickNoiseSeconds * kSampleRate);
    const double smoothing = 0.5;
    double filtered = 0;
    for (std::size_t i = 0; i < length && tone.onset_sample + i < out.size(); ++i) {
        const double white =
            2.0 * (generator() - generator.min()) / (generator.max() - generator.min()) - 1.0;
        filtered += smoothing * (white - filtered);
        const double t = static_cast<double>(i) / kSampleRate;
        out[tone.onset_sample + i] +=
            scale * kPickNoiseLevel * filtered * std::exp(-t / kPickNoiseSeconds);
    }
}

double AttackGain(std::size_t since_onset) {
    const double t = static_cast<double>(since_onset) / kSampleRate;
    if (t >= kAttackSeconds) {
        return 1;
    }
    return 0.5 - 0.5 * std::cos(std::numbers::pi * t / kAttackSeconds);
}

// Extra attenuation growing with the square of the time into the fade, in dB, so the fade
// joins the natural decay smoothly and is steepest at the end.
double FadeGain(const PluckTone& tone, std::size_t n) {
    if (n < tone.fade_start_sample) {
        return 1;
    }
    if (n >= tone.end_sample) {
        return 0;
    }
    const double u = static_cast<double>(n - tone.fade_start_sample) /
                     static_cast<double>(tone.end_sample - tone.fade_start_sample);
    return std::pow(10.0, -kFadeDepthDb * u * u / 20);
}

} // namespace

std::vector<double> SynthesizePluck(const PluckTone& tone, std::size_t sample_count) {
    std::vector<double> out(sample_count, 0.0);
    if (tone.onset_sample >= sample_count) {
        return out;
    }
    AddPartials(tone, out);
    const double string_peak = *std::max_element(
        out.begin(), out.end(), [](double a, double b) { return std::abs(a) < std::abs(b); });
    AddPickNoise(tone, std::abs(string_peak), out);
    for (std::size_t n = tone.onset_sample; n < sample_count; ++n) {
        out[n] *= AttackGain(n - tone.onset_sample) * FadeGain(tone, n);
    }
    return out;
}

} // namespace tonella::clips
