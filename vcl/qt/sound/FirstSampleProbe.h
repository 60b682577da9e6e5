// Marks the moment the audio callback hands the first sample of a newly started clip to
// the device, so a benchmark can time a press against it.
#pragma once

#include <chrono>
#include <cstdint>

namespace vcl::qt {

class FirstSampleProbe {
public:
    struct Mark {
        std::uint64_t count = 0;
        std::chrono::steady_clock::time_point time;
    };

    // Called from the audio callback.
    static void Record();
    static Mark Last();
};

} // namespace vcl::qt
