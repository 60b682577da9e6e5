#pragma once

#include <array>
#include <string_view>

namespace tonella::clips {

// One open string of a six-string guitar in standard tuning and the length of its clip.
struct OpenString {
    int number;            // 1 is the highest string, 6 the lowest
    std::string_view note; // scientific pitch name
    double nominal_hz;     // equal temperament with A4 at 440 Hz
    double inharmonicity;  // string stiffness B: partial k sits at k f sqrt(1 + B k^2)
    double pluck_position; // plucking point as a fraction of the string length from the bridge
    int mpeg_frames;       // clip length in MPEG frames of 1152 samples
};

inline constexpr std::array<OpenString, 6> kOpenStrings{{
    {1, "E4", 329.6276, 0.00006, 0.17, 48},
    {2, "B3", 246.9417, 0.00008, 0.16, 48},
    {3, "G3", 195.9977, 0.00012, 0.15, 50},
    {4, "D3", 146.8324, 0.00005, 0.14, 51},
    {5, "A2", 110.0000, 0.00004, 0.13, 51},
    {6, "E2", 82.4069, 0.00003, 0.12, 54},
}};

} // namespace tonella::clips
