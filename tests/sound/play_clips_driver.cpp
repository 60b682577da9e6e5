// Plays clips through the sound service on a schedule, for end-to-end tests.
//
// usage: play_clips_driver [--prepare] [--tail-ms N] CLIP.wav... -- N@MS...
// "3@0 1@500" starts the third clip file at once and the first 500 ms later. Each start
// prints "start clip=N at_ms=T result=0|1 call_us=U"; after the last one the driver waits
// N ms (default 1700) for the clip to finish, prints the audio driver in use and exits.
#include "vcl/qt/sound/SoundService.h"

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Event {
    std::size_t clip;
    int atMs;
};

struct Options {
    bool prepare = false;
    int tailMs = 1700;
    std::vector<std::vector<std::uint8_t>> clips;
    std::vector<Event> events;
};

bool ParseArguments(int argc, char** argv, Options& options) {
    bool inEvents = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--") {
            inEvents = true;
        } else if (argument == "--prepare" && !inEvents) {
            options.prepare = true;
        } else if (argument == "--tail-ms" && !inEvents && i + 1 < argc) {
            options.tailMs = std::stoi(argv[++i]);
        } else if (!inEvents) {
            std::ifstream in(argument, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "cannot read %s\n", argument.c_str());
                return false;
            }
            options.clips.emplace_back(std::istreambuf_iterator<char>(in),
                                       std::istreambuf_iterator<char>());
        } else {
            const auto at = argument.find('@');
            if (at == std::string::npos) {
                return false;
            }
            const std::size_t clip = std::stoul(argument.substr(0, at));
            if (clip < 1 || clip > options.clips.size()) {
                std::fprintf(stderr, "no clip file number %zu\n", clip);
                return false;
            }
            options.events.push_back({clip, std::stoi(argument.substr(at + 1))});
        }
    }
    return !options.events.empty();
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--prepare] [--tail-ms N] CLIP.wav... -- N@MS...\n",
                     argv[0]);
        return 2;
    }
    auto& service = vcl::qt::SoundService::Instance();
    if (options.prepare) {
        std::printf("prepare result=%d\n", service.Prepare() ? 1 : 0);
    }
    const auto origin = std::chrono::steady_clock::now();
    for (const Event& event : options.events) {
        std::this_thread::sleep_until(origin + std::chrono::milliseconds(event.atMs));
        const auto& clip = options.clips[event.clip - 1];
        const auto before = std::chrono::steady_clock::now();
        const bool played = service.Play(clip.data(), clip.size());
        const auto after = std::chrono::steady_clock::now();
        std::printf(
            "start clip=%zu at_ms=%.3f result=%d call_us=%lld\n", event.clip,
            std::chrono::duration<double, std::milli>(before - origin).count(), played ? 1 : 0,
            static_cast<long long>(
                std::chrono::duration_cast<std::chrono::microseconds>(after - before).count()));
        std::fflush(stdout);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(options.tailMs));
    const char* driver = SDL_GetCurrentAudioDriver();
    std::printf("driver=%s\n", driver != nullptr ? driver : "none");
    return 0;
}
