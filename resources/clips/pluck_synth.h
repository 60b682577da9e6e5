#pragma once

#include <cstddef>
#include <vector>

namespace tonella::clips {

// One plucked string, modelled as a sum of exponentially decaying partials.
struct PluckTone {
    double fundamental_hz = 0;
    // Stiffness B: partial k sounds at k f sqrt(1 + B k^2) / sqrt(1 + B), so partial 1 is
    // exactly the fundamental and higher partials are stretched sharp as on a real string.
    double inharmonicity = 0;
    // Plucking point as a fraction of the string length from the bridge; partials with a node
    // there are weak (the comb of a real pick position).
    double pluck_position = 0.15;
    // Amplitude decay rate of the fundamental in 1/s; higher partials decay faster.
    double decay_per_second = 1;
    std::size_t onset_sample = 0;
    // From here the sound fades faster than the string's own decay, reaching silence at
    // end_sample; the samples from end_sample on are zero.
    std::size_t fade_start_sample = 0;
    std::size_t end_sample = 0;
};

// Synthesises `sample_count` samples at 44.1 kHz; the level is not normalised.
std::vector<double> SynthesizePluck(const PluckTone& tone, std::size_t sample_count);

} // namespace tonella::clips
