#pragma once

#include <cstddef>

#include "pluck_synth.h"

namespace tonella::clips {

// Finds the fundamental's decay rate at which the 10 ms level at `at_sample` lies
// `below_peak_db` under the highest 10 ms level of the tone. Throws std::runtime_error if no
// rate in the searched range gets there.
double CalibrateDecay(PluckTone tone, std::size_t at_sample, double below_peak_db);

} // namespace tonella::clips
