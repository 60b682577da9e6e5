#pragma once

#include <cstddef>
#include <span>

namespace tonella::clips {

// Short-time level: the RMS level in dB (re full scale 1.0) over a window of samples.
class ShortTimeLevel {
public:
    ShortTimeLevel(std::span<const double> samples, std::size_t window);

    // Level of the window centred on `sample` (clamped to the signal).
    double AtDb(std::size_t sample) const;
    // Highest level over every window position.
    double PeakDb() const;

private:
    double WindowDb(std::size_t first) const;

    std::span<const double> samples_;
    std::size_t window_;
};

} // namespace tonella::clips
