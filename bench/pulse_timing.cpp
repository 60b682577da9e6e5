// Timing probes for the sound-latency benchmark, spoken to the server through libpulse.
//
// usage: pulse_timing record SOURCE OUT.f32
//   Records SOURCE (a sink's monitor) as 48 kHz mono float samples into OUT.f32 and prints a
//   line for every read: "block FRAME COUNT MONO_NS LATENCY_US", FRAME being the index of the
//   first sample of the read, MONO_NS CLOCK_MONOTONIC as the read began and LATENCY_US the
//   stream's latency then (how long ago the sample at FRAME was at the sink, by the server's
//   account; "nan" while it has not told yet). The sample at FRAME was thus at the sink at
//   MONO_NS - LATENCY_US. Ends on SIGINT or SIGTERM. (PulseAudio's account is exact to a
//   fraction of a millisecond; pipewire-pulse's drifts by tens, hence pipewire_monitor.)
//
// usage: pulse_timing click COUNT SPACING_MS
//   Keeps a playback stream of silence running and writes COUNT clicks (one sample of 0.5)
//   SPACING_MS apart. Each is written straight after fresh timing from the server, and prints
//   "click N MONO_NS LATENCY_US": the click plays at MONO_NS + LATENCY_US by the stream's own
//   account. Then it polls the server's read index until the server has taken the click and
//   prints "taken N BEFORE_NS AFTER_NS": the read index passed the click between the two
//   times (the midpoints of the last poll before and the first after).
//
// usage: pulse_timing press COUNT SPACING_MS
//   Plays COUNT clicks SPACING_MS apart the way the program plays a clip on an idle stream: a
//   stream of 44.1 kHz mono float samples with the program's buffer settings, corked; at each
//   press it asks for the read index, writes the click (and 0.2 s of silence) there and
//   uncorks; once played it corks again. Prints "press N MONO_NS" (the clock as the press
//   began) and then "taken N BEFORE_NS AFTER_NS" as above: when the server took the click.
#include <pulse/pulseaudio.h>

#include <sys/prctl.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kRate = 48000;
constexpr std::size_t kFrameBytes = sizeof(float);
constexpr std::uint32_t kRecordFragmentFrames = 1024;

std::int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

std::uint32_t Bytes(double seconds, std::uint32_t rate = kRate) {
    return static_cast<std::uint32_t>(seconds * rate) * kFrameBytes;
}

constexpr std::uint32_t kPressRate = 44100;

void Fail(const char* what, pa_context* context) {
    std::fprintf(stderr, "pulse_timing: %s: %s\n", what,
                 context != nullptr ? pa_strerror(pa_context_errno(context)) : "failed");
    std::exit(1);
}

// The signed latency of a stream, or NaN while the server has sent no timing yet.
double LatencyUs(pa_stream* stream) {
    pa_usec_t usec = 0;
    int negative = 0;
    if (pa_stream_get_latency(stream, &usec, &negative) < 0) {
        return NAN;
    }
    return negative ? -static_cast<double>(usec) : static_cast<double>(usec);
}

struct Probe {
    pa_mainloop* loop = nullptr;
    pa_mainloop_api* api = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    void (*onReady)(Probe&) = nullptr;

    // Recording.
    std::string source;
    std::FILE* out = nullptr;
    std::int64_t frames = 0;

    // Clicks and presses.
    bool presses = false;
    std::int64_t pressNs = 0;
    int count = 0;
    int spacingMs = 0;
    int written = 0;
    std::int64_t clickIndex = -1; // byte index of the click being followed, -1 for none
    std::int64_t pollSentNs = 0;
    std::int64_t lastBeforeNs = 0;
};

void Quit(Probe& probe, int code) {
    probe.api->quit(probe.api, code);
}

void OnSignal(pa_mainloop_api*, pa_signal_event*, int, void* self) {
    Quit(*static_cast<Probe*>(self), 0);
}

void OnStreamState(pa_stream* stream, void* self) {
    auto& probe = *static_cast<Probe*>(self);
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        Fail("stream", probe.context);
        break;
    default:
        break;
    }
}

void OnContextState(pa_context* context, void* self) {
    auto& probe = *static_cast<Probe*>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        probe.onReady(probe);
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        Fail("connection", context);
        break;
    default:
        break;
    }
}

// --- record ---------------------------------------------------------------------------------

void OnRead(pa_stream* stream, std::size_t, void* self) {
    auto& probe = *static_cast<Probe*>(self);
    // Stamped before anything is taken: the latency is that of the sample at the read index.
    const std::int64_t now = MonotonicNs();
    const double latency = LatencyUs(stream);
    const std::int64_t first = probe.frames;
    for (;;) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        if (pa_stream_peek(stream, &data, &bytes) < 0) {
            Fail("peek", probe.context);
        }
        if (bytes == 0) {
            break;
        }
        if (data == nullptr) {
            // A hole: samples the server lost. Zeros keep every later index in place.
            std::vector<char> zeros(bytes);
            std::fwrite(zeros.data(), 1, bytes, probe.out);
            std::printf("hole %lld %zu\n", static_cast<long long>(probe.frames),
                        bytes / kFrameBytes);
        } else {
            std::fwrite(data, 1, bytes, probe.out);
        }
        probe.frames += static_cast<std::int64_t>(bytes / kFrameBytes);
        pa_stream_drop(stream);
    }
    std::fflush(probe.out);
    if (probe.frames > first) {
        std::printf("block %lld %lld %lld %.1f\n", static_cast<long long>(first),
                    static_cast<long long>(probe.frames - first), static_cast<long long>(now),
                    latency);
    }
}

void StartRecording(Probe& probe) {
    const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, kRate, 1};
    probe.stream = pa_stream_new(probe.context, "Monitor recorder", &format, nullptr);
    if (probe.stream == nullptr) {
        Fail("stream", probe.context);
    }
    pa_stream_set_state_callback(probe.stream, OnStreamState, &probe);
    pa_stream_set_read_callback(probe.stream, OnRead, &probe);
    // Passive about the sink's latency: with neither PA_STREAM_ADJUST_LATENCY nor early
    // requests the server asks the monitor for no latency of its own, so the null sink runs at
    // what the players ask for, or at its default when they ask for nothing, as with no
    // recorder. The fragment size (1024 frames, 21.3 ms) only sets how the blocks the sink
    // renders are handed over.
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.fragsize = kRecordFragmentFrames * kFrameBytes;
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_record(probe.stream, probe.source.c_str(), &attributes, flags) < 0) {
        Fail("record", probe.context);
    }
}

// --- click ----------------------------------------------------------------------------------

void WriteSilence(pa_stream* stream, std::size_t bytes) {
    std::vector<float> silence(bytes / kFrameBytes, 0.0f);
    pa_stream_write(stream, silence.data(), silence.size() * kFrameBytes, nullptr, 0,
                    PA_SEEK_RELATIVE);
}

void OnWritable(pa_stream* stream, std::size_t bytes, void*) {
    WriteSilence(stream, bytes);
}

void PollReadIndex(Probe& probe);

void OnPollTimer(pa_mainloop_api*, pa_time_event* event, const timeval*, void* self) {
    auto& probe = *static_cast<Probe*>(self);
    probe.api->time_free(event);
    PollReadIndex(probe);
}

void PollAgainSoon(Probe& probe) {
    timeval at{};
    pa_timeval_add(pa_gettimeofday(&at), 500);
    probe.api->time_new(probe.api, &at, OnPollTimer, &probe);
}

void NextClickLater(Probe& probe);
void CorkLater(Probe& probe);

void OnPolled(pa_stream* stream, int success, void* self) {
    auto& probe = *static_cast<Probe*>(self);
    const std::int64_t now = MonotonicNs();
    const std::int64_t middle = probe.pollSentNs + (now - probe.pollSentNs) / 2;
    const pa_timing_info* timing = pa_stream_get_timing_info(stream);
    if (!success || timing == nullptr || timing->read_index_corrupt) {
        PollAgainSoon(probe);
        return;
    }
    if (timing->read_index <= probe.clickIndex) {
        probe.lastBeforeNs = middle;
        PollAgainSoon(probe);
        return;
    }
    std::printf("taken %d %lld %lld\n", probe.written, static_cast<long long>(probe.lastBeforeNs),
                static_cast<long long>(middle));
    std::fflush(stdout);
    probe.clickIndex = -1;
    if (probe.presses) {
        CorkLater(probe);
    } else {
        NextClickLater(probe);
    }
}

void PollReadIndex(Probe& probe) {
    probe.pollSentNs = MonotonicNs();
    pa_operation* operation = pa_stream_update_timing_info(probe.stream, OnPolled, &probe);
    if (operation == nullptr) {
        Fail("timing", probe.context);
    }
    pa_operation_unref(operation);
}

void OnClickTiming(pa_stream* stream, int success, void* self) {
    auto& probe = *static_cast<Probe*>(self);
    const pa_timing_info* timing = pa_stream_get_timing_info(stream);
    if (!success || timing == nullptr || timing->write_index_corrupt) {
        Fail("timing", probe.context);
    }
    // The click goes at the write index, which the latency is reckoned to.
    const std::int64_t now = MonotonicNs();
    const double latency = LatencyUs(stream);
    const std::int64_t at = timing->write_index;
    const float click = 0.5f;
    pa_stream_write(stream, &click, sizeof click, nullptr, 0, PA_SEEK_RELATIVE);
    ++probe.written;
    std::printf("click %d %lld %.1f\n", probe.written, static_cast<long long>(now), latency);
    std::fflush(stdout);
    probe.clickIndex = at;
    probe.lastBeforeNs = now;
    PollReadIndex(probe);
}

void OnClickTimer(pa_mainloop_api*, pa_time_event* event, const timeval*, void* self) {
    auto& probe = *static_cast<Probe*>(self);
    probe.api->time_free(event);
    if (probe.written == probe.count) {
        Quit(probe, 0);
        return;
    }
    pa_operation* operation = pa_stream_update_timing_info(probe.stream, OnClickTiming, &probe);
    if (operation == nullptr) {
        Fail("timing", probe.context);
    }
    pa_operation_unref(operation);
}

void NextClickLater(Probe& probe) {
    timeval at{};
    pa_timeval_add(pa_gettimeofday(&at), static_cast<pa_usec_t>(probe.spacingMs) * 1000);
    probe.api->time_new(probe.api, &at, OnClickTimer, &probe);
}

void OnPlaybackState(pa_stream* stream, void* self) {
    auto& probe = *static_cast<Probe*>(self);
    OnStreamState(stream, self);
    if (pa_stream_get_state(stream) == PA_STREAM_READY) {
        NextClickLater(probe);
    }
}

void StartClicks(Probe& probe) {
    const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, kRate, 1};
    probe.stream = pa_stream_new(probe.context, "Clicks", &format, nullptr);
    if (probe.stream == nullptr) {
        Fail("stream", probe.context);
    }
    pa_stream_set_state_callback(probe.stream, OnPlaybackState, &probe);
    pa_stream_set_write_callback(probe.stream, OnWritable, &probe);
    // A short queue and early requests, as the program's own stream asks for: the sink runs
    // with about the same latency as when the program plays alone.
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = Bytes(0.020);
    attributes.prebuf = Bytes(0.001);
    attributes.minreq = Bytes(0.005);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_EARLY_REQUESTS | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_playback(probe.stream, nullptr, &attributes, flags, nullptr, nullptr) <
        0) {
        Fail("playback", probe.context);
    }
}

// --- press --------------------------------------------------------------------------------------

void OnPressTiming(pa_stream* stream, int success, void* self) {
    auto& probe = *static_cast<Probe*>(self);
    const pa_timing_info* timing = pa_stream_get_timing_info(stream);
    if (!success || timing == nullptr || timing->read_index_corrupt) {
        Fail("timing", probe.context);
    }
    // As the program does on an idle stream: the clip goes where the server will read next.
    std::vector<float> clip(static_cast<std::size_t>(kPressRate / 5), 0.0f);
    clip[0] = 0.5f;
    pa_stream_write(stream, clip.data(), clip.size() * kFrameBytes, nullptr, timing->read_index,
                    PA_SEEK_ABSOLUTE);
    pa_operation* operation = pa_stream_cork(stream, 0, nullptr, nullptr);
    if (operation != nullptr) {
        pa_operation_unref(operation);
    }
    ++probe.written;
    std::printf("press %d %lld\n", probe.written, static_cast<long long>(probe.pressNs));
    std::fflush(stdout);
    probe.clickIndex = timing->read_index;
    probe.lastBeforeNs = probe.pressNs;
    PollReadIndex(probe);
}

void OnPressTimer(pa_mainloop_api*, pa_time_event* event, const timeval*, void* self) {
    auto& probe = *static_cast<Probe*>(self);
    probe.api->time_free(event);
    if (probe.written == probe.count) {
        Quit(probe, 0);
        return;
    }
    probe.pressNs = MonotonicNs();
    pa_operation* operation = pa_stream_update_timing_info(probe.stream, OnPressTiming, &probe);
    if (operation == nullptr) {
        Fail("timing", probe.context);
    }
    pa_operation_unref(operation);
}

void OnCorkTimer(pa_mainloop_api*, pa_time_event* event, const timeval*, void* self) {
    auto& probe = *static_cast<Probe*>(self);
    probe.api->time_free(event);
    pa_operation* operation = pa_stream_cork(probe.stream, 1, nullptr, nullptr);
    if (operation != nullptr) {
        pa_operation_unref(operation);
    }
    timeval at{};
    pa_timeval_add(pa_gettimeofday(&at), static_cast<pa_usec_t>(probe.spacingMs) * 1000);
    probe.api->time_new(probe.api, &at, OnPressTimer, &probe);
}

// Once the click and its silence have played out, as the program corks on the underflow.
void CorkLater(Probe& probe) {
    timeval at{};
    pa_timeval_add(pa_gettimeofday(&at), 300 * 1000);
    probe.api->time_new(probe.api, &at, OnCorkTimer, &probe);
}

void OnPressStreamState(pa_stream* stream, void* self) {
    auto& probe = *static_cast<Probe*>(self);
    OnStreamState(stream, self);
    if (pa_stream_get_state(stream) == PA_STREAM_READY) {
        timeval at{};
        pa_timeval_add(pa_gettimeofday(&at), static_cast<pa_usec_t>(probe.spacingMs) * 1000);
        probe.api->time_new(probe.api, &at, OnPressTimer, &probe);
    }
}

void StartPresses(Probe& probe) {
    const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, kPressRate, 1};
    probe.stream = pa_stream_new(probe.context, "Presses", &format, nullptr);
    if (probe.stream == nullptr) {
        Fail("stream", probe.context);
    }
    pa_stream_set_state_callback(probe.stream, OnPressStreamState, &probe);
    // The program's settings: a whole clip fits, playback starts with the first millisecond.
    pa_buffer_attr attributes{};
    attributes.maxlength = Bytes(2.0, kPressRate);
    attributes.tlength = Bytes(2.0, kPressRate);
    attributes.prebuf = Bytes(0.001, kPressRate);
    attributes.minreq = Bytes(0.005, kPressRate);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_EARLY_REQUESTS);
    if (pa_stream_connect_playback(probe.stream, nullptr, &attributes, flags, nullptr, nullptr) <
        0) {
        Fail("playback", probe.context);
    }
}

int Usage() {
    std::fprintf(stderr, "usage: pulse_timing record SOURCE OUT.f32\n"
                         "       pulse_timing click COUNT SPACING_MS\n"
                         "       pulse_timing press COUNT SPACING_MS\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // A probe left behind would keep the server busy: it ends with whoever started it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    Probe probe;
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "record" && argc == 4) {
        probe.source = argv[2];
        probe.out = std::fopen(argv[3], "wb");
        if (probe.out == nullptr) {
            std::perror(argv[3]);
            return 1;
        }
        probe.onReady = StartRecording;
    } else if ((mode == "click" || mode == "press") && argc == 4) {
        probe.count = std::atoi(argv[2]);
        probe.spacingMs = std::atoi(argv[3]);
        probe.presses = mode == "press";
        probe.onReady = probe.presses ? StartPresses : StartClicks;
    } else {
        return Usage();
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    probe.loop = pa_mainloop_new();
    probe.api = pa_mainloop_get_api(probe.loop);
    pa_signal_init(probe.api);
    pa_signal_new(SIGINT, OnSignal, &probe);
    pa_signal_new(SIGTERM, OnSignal, &probe);
    probe.context = pa_context_new(probe.api, "Tonella bench probe");
    pa_context_set_state_callback(probe.context, OnContextState, &probe);
    if (pa_context_connect(probe.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        Fail("connect", probe.context);
    }
    int code = 0;
    pa_mainloop_run(probe.loop, &code);
    if (probe.out != nullptr) {
        std::fclose(probe.out);
    }
    // A stream that ends in the middle of the main loop's quit is not a failure.
    if (probe.stream != nullptr) {
        pa_stream_set_state_callback(probe.stream, nullptr, nullptr);
        pa_stream_disconnect(probe.stream);
        pa_stream_unref(probe.stream);
    }
    pa_context_set_state_callback(probe.context, nullptr, nullptr);
    pa_context_disconnect(probe.context);
    pa_context_unref(probe.context);
    pa_signal_done();
    pa_mainloop_free(probe.loop);
    return code;
}
