/*
 * Measures the mean-square level of a signal in dB, around one sample or as the highest over all
 * window positions. The constructor makes sure the window is non-empty and fits, which the index
 * arithmetic of both queries relies on. The samples are viewed, not copied, so the caller's buffer
 * must outlive the object.
 */
#include "short_time_level.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace tonella::clips {

ShortTimeLevel::ShortTimeLevel(std::span<const double> samples, std::size_t window)
    : samples_(samples), window_(window) {
    if (window == 0 || window > samples.size()) {
        throw std::invalid_argument("level window must fit the signal");
    }
}

double ShortTimeLevel::WindowDb(std::size_t first) const {
    double energy = 0;
    for (std::size_t n = first; n < first + window_; ++n) {
        energy += samples_[n] * samples_[n];
    }
    const double mean_square = energy / static_cast<double>(window_);
    return mean_square > 0 ? 10 * std::log10(mean_square)
                           : -std::numeric_limits<double>::infinity();
}

double ShortTimeLevel::AtDb(std::size_t sample) const {
    // The test keeps the unsigned subtraction from wrapping near the start. With 100 samples and a
    // window of 10, sample 3 starts at 0, and sample 98 gives 93, pulled back to 90.
    const std::size_t first = sample > window_ / 2 ? sample - window_ / 2 : 0;
    return WindowDb(std::min(first, samples_.size() - window_));
}

double ShortTimeLevel::PeakDb() const {
    // Running sum of squares over the sliding window, re-summed now and then so rounding
    // cannot build up.
    double best = 0;
    double energy = 0;
    for (std::size_t n = 0; n < window_; ++n) {
        energy += samples_[n] * samples_[n];
    }
    for (std::size_t first = 0;; ++first) {
        if (first % 4096 == 0) {
            energy = 0;
            for (std::size_t n = first; n < first + window_; ++n) {
                energy += samples_[n] * samples_[n];
            }
        }
        best = std::max(best, energy);
        // Leaving before the slide keeps the incoming index in range; a window as long as the
        // signal is measured once.
        if (first + window_ >= samples_.size()) {
            break;
        }
        energy += samples_[first + window_] * samples_[first + window_] -
                  samples_[first] * samples_[first];
    }
    const double mean_square = best / static_cast<double>(window_);
    return mean_square > 0 ? 10 * std::log10(mean_square)
                           : -std::numeric_limits<double>::infinity();
}

} // namespace tonella::clips
