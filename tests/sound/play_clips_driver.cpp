// Plays clips through the sound service, for end-to-end tests and benchmarks.
//
// usage: play_clips_driver [--prepare] [--tail-ms N] CLIP.wav... [-- N@MS...]
// With --prepare the service warms up first with every clip, as it does when the program
// starts. "3@0 1@500" starts the third clip file at once and the first 500 ms later; after the
// last start the driver waits N ms (default 1700) and exits. Without a schedule it reads clip
// numbers from standard input instead, starting each, and exits at the end of input.
// Each start prints "start clip=N at_ms=T mono_ns=M result=0|1 call_us=U", M being the
// monotonic clock just before the call.
#include "services/sound/SoundService.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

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

bool ReadClip(const std::string& path, Options& options) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    options.clips.emplace_back(std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>());
    return true;
}

bool ParseEvent(const std::string& argument, Options& options) {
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
    return true;
}

bool ParseArguments(int argc, char** argv, Options& options) {
    bool inEvents = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (inEvents) {
            if (!ParseEvent(argument, options)) {
                return false;
            }
        } else if (argument == "--") {
            inEvents = true;
        } else if (argument == "--prepare") {
            options.prepare = true;
        } else if (argument == "--tail-ms" && i + 1 < argc) {
            options.tailMs = std::stoi(argv[++i]);
        } else if (!ReadClip(argument, options)) {
            return false;
        }
    }
    return !options.clips.empty();
}

void Start(vcl::services::SoundService& service, const Options& options, std::size_t clip,
           Clock::time_point origin) {
    const auto& bytes = options.clips[clip - 1];
    const auto before = Clock::now();
    const bool played = service.Play(bytes.data(), bytes.size());
    const auto after = Clock::now();
    std::printf("start clip=%zu at_ms=%.3f mono_ns=%lld result=%d call_us=%lld\n", clip,
                std::chrono::duration<double, std::milli>(before - origin).count(),
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(before.time_since_epoch())
                        .count()),
                played ? 1 : 0,
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::microseconds>(after - before).count()));
    std::fflush(stdout);
}

void FollowCommands(vcl::services::SoundService& service, const Options& options) {
    const auto origin = Clock::now();
    std::string line;
    while (std::getline(std::cin, line)) {
        std::size_t clip = 0;
        try {
            clip = std::stoul(line);
        } catch (const std::exception&) {
        }
        if (clip < 1 || clip > options.clips.size()) {
            std::fprintf(stderr, "no clip number %s\n", line.c_str());
            continue;
        }
        Start(service, options, clip, origin);
    }
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--prepare] [--tail-ms N] CLIP.wav... [-- N@MS...]\n",
                     argv[0]);
        return 2;
    }
    auto& service = vcl::services::SoundService::Instance();
    if (options.prepare) {
        std::vector<std::span<const std::uint8_t>> clips(options.clips.begin(),
                                                         options.clips.end());
        service.WarmUp(std::move(clips));
    }
    if (options.events.empty()) {
        FollowCommands(service, options);
    } else {
        const auto origin = Clock::now();
        for (const Event& event : options.events) {
            std::this_thread::sleep_until(origin + std::chrono::milliseconds(event.atMs));
            Start(service, options, event.clip, origin);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(options.tailMs));
    }
    return 0;
}
