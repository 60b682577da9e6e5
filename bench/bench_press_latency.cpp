// Press-to-first-sample latency of the sound service: the time from a Play() call to the
// audio callback that hands the clip's first sample to the device, over many presses at
// random phases of the audio period.
//
// usage: bench_press_latency CLIP.wav [PRESSES]
// Uses the default audio device; where there is none, SDL's disk driver writing to
// /dev/null, which paces its callbacks like a device.
#include "vcl/qt/sound/AudioOutput.h"
#include "vcl/qt/sound/FirstSampleProbe.h"
#include "vcl/qt/sound/SoundService.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numeric>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

struct Press {
    double latencyMs;
    double callMs;
};

bool OpenOutput(vcl::qt::SoundService& service) {
    if (service.Prepare()) {
        return true;
    }
    std::printf("no audio device through the default drivers; falling back to SDL's disk "
                "driver\n");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    std::this_thread::sleep_for(vcl::qt::AudioOutput::kRetryInterval);
    return service.Prepare();
}

// Waits for the callback that starts the clip; empty when none comes within a second.
std::optional<Press> MeasurePress(vcl::qt::SoundService& service,
                                  const std::vector<std::uint8_t>& clip) {
    const auto before = vcl::qt::FirstSampleProbe::Last();
    const auto pressed = Clock::now();
    if (!service.Play(clip.data(), clip.size())) {
        return std::nullopt;
    }
    const auto returned = Clock::now();
    while (vcl::qt::FirstSampleProbe::Last().count == before.count) {
        if (Clock::now() - pressed > std::chrono::seconds(1)) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    const auto handed = vcl::qt::FirstSampleProbe::Last().time;
    return Press{Milliseconds(handed - pressed).count(), Milliseconds(returned - pressed).count()};
}

void PrintStatistics(const char* what, std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / values.size();
    std::printf("%-28s min %6.2f  mean %6.2f  median %6.2f  p95 %6.2f  max %6.2f ms\n", what,
                values.front(), mean, values[values.size() / 2], values[values.size() * 95 / 100],
                values.back());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CLIP.wav [PRESSES]\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    static const std::vector<std::uint8_t> clip{std::istreambuf_iterator<char>(in),
                                                std::istreambuf_iterator<char>()};
    const int presses = argc > 2 ? std::atoi(argv[2]) : 200;

    auto& service = vcl::qt::SoundService::Instance();
    if (!OpenOutput(service)) {
        std::fprintf(stderr, "no audio output could be opened\n");
        return 1;
    }
    // The first press decodes the clip; later presses find it cached, as in the program.
    if (!MeasurePress(service, clip)) {
        std::fprintf(stderr, "the clip does not play\n");
        return 1;
    }

    std::mt19937 random(7);
    std::uniform_int_distribution<int> gapUs(20000, 60000);
    std::vector<double> latencies;
    std::vector<double> calls;
    int lost = 0;
    for (int i = 0; i < presses; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(gapUs(random)));
        if (const auto press = MeasurePress(service, clip)) {
            latencies.push_back(press->latencyMs);
            calls.push_back(press->callMs);
        } else {
            ++lost;
        }
    }
    if (latencies.empty()) {
        std::fprintf(stderr, "no press reached the device\n");
        return 1;
    }

    const double periodMs =
        1000.0 * vcl::qt::AudioOutput::kPeriodFrames / vcl::qt::AudioOutput::kSampleRate;
    std::printf("audio driver: %s\n", SDL_GetCurrentAudioDriver());
    std::printf("audio period: %d frames at %d Hz = %.2f ms\n", vcl::qt::AudioOutput::kPeriodFrames,
                vcl::qt::AudioOutput::kSampleRate, periodMs);
    std::printf("presses: %zu measured, %d lost\n", latencies.size(), lost);
    PrintStatistics("press to first sample", latencies);
    PrintStatistics("Play() call", calls);
    const double worst = *std::max_element(latencies.begin(), latencies.end());
    std::printf("target: one period, at most 20 ms: %s (worst %.2f ms)\n",
                worst <= 20.0 ? "met" : "MISSED", worst);
    return 0;
}
