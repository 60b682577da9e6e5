/*
 * Searches for a decay rate by bisection, synthesizing a fresh tone for each trial and measuring
 * how far its level has fallen at one sample. DropAt does the measuring; CalibrateDecay narrows
 * the interval around the wanted drop.
 */
#include "decay_calibration.h"

#include "clip_format.h"
#include "short_time_level.h"

#include <stdexcept>

namespace tonella::clips {
namespace {

// 44100 / 100 = 441 samples, which is 10 ms.
constexpr std::size_t kLevelWindow = kSampleRate / 100;

double DropAt(const PluckTone& tone, std::size_t at_sample) {
    const auto samples = SynthesizePluck(tone, at_sample + kLevelWindow);
    const ShortTimeLevel level(samples, kLevelWindow);
    return level.PeakDb() - level.AtDb(at_sample);
}

} // namespace

double CalibrateDecay(PluckTone tone, std::size_t at_sample, double below_peak_db) {
    // The drop grows with the decay rate; bisect on it.
    double slow = 0.05;
    double fast = 20.0;
    tone.decay_per_second = slow;
    const double slowest_drop = DropAt(tone, at_sample);
    tone.decay_per_second = fast;
    const double fastest_drop = DropAt(tone, at_sample);
    // Bisection needs the wanted drop to lie between the two ends.
    if (slowest_drop > below_peak_db || fastest_drop < below_peak_db) {
        throw std::runtime_error("no decay rate gives the wanted level");
    }
    // Forty halvings shrink the width of 19.95 to about 2e-11.
    for (int step = 0; step < 40; ++step) {
        tone.decay_per_second = 0.5 * (slow + fast);
        (DropAt(tone, at_sample) < below_peak_db ? slow : fast) = tone.decay_per_second;
    }
    return 0.5 * (slow + fast);
}

} // namespace tonella::clips
