// Records a PipeWire sink's monitor with the graph's own time of every cycle, for the
// sound-latency benchmark.
//
// usage: pipewire_monitor SINK OUT.f32
//   Captures SINK's output as 48 kHz mono float samples into OUT.f32 (written at the end) and
//   prints a line for every buffer: "cycle FRAME COUNT NOW_NS TICKS DELAY ARRIVAL_NS", FRAME
//   being the index of the buffer's first sample, NOW_NS and TICKS the graph driver's
//   CLOCK_MONOTONIC time and sample position at the start of the cycle that delivered it,
//   DELAY the stream's delay to the sink in samples, and ARRIVAL_NS the clock as the buffer
//   was taken (these lines come at the end). Prints "state paused" once the stream is in the
//   graph. Ends on SIGINT or SIGTERM.
//
// A client of the pulse protocol only sees the monitor in fragments, whole quanta of which
// come late or early depending on how the fragments and quanta line up; here every quantum
// comes with the time of its cycle. The stream is passive: it runs only while something plays,
// so the graph is as idle between notes as it would be without it (a recorder that kept the
// graph running would make every start wait for the running cycle to end), and it asks for
// the longest quantum, so it never shortens the graph's.
#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include <sys/prctl.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr std::uint32_t kRate = 48000;

std::int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

struct Cycle {
    std::int64_t frame;
    std::uint32_t count;
    std::int64_t now;
    std::uint64_t ticks;
    std::int64_t delay;
    std::int64_t arrival;
};

struct Recorder {
    pw_main_loop* loop = nullptr;
    pw_stream* stream = nullptr;
    // Kept in memory and written at the end: the process callback runs on the real-time
    // thread and must not wait for the disk.
    std::vector<float> samples;
    std::vector<Cycle> cycles;
    std::int64_t frames = 0;
};

void OnProcess(void* self) {
    auto& recorder = *static_cast<Recorder*>(self);
    const std::int64_t arrival = MonotonicNs();
    pw_buffer* buffer = pw_stream_dequeue_buffer(recorder.stream);
    if (buffer == nullptr) {
        return;
    }
    pw_time time{};
    pw_stream_get_time_n(recorder.stream, &time, sizeof time);
    const spa_data& data = buffer->buffer->datas[0];
    if (data.data != nullptr && data.chunk != nullptr) {
        const auto count = data.chunk->size / sizeof(float);
        const auto* from = static_cast<const float*>(
            SPA_PTROFF(data.data, data.chunk->offset % data.maxsize, void));
        recorder.samples.insert(recorder.samples.end(), from, from + count);
        recorder.cycles.push_back({recorder.frames, static_cast<std::uint32_t>(count), time.now,
                                   time.ticks, time.delay, arrival});
        recorder.frames += static_cast<std::int64_t>(count);
    }
    pw_stream_queue_buffer(recorder.stream, buffer);
}

// Paused: the stream is in the graph, and gets every cycle from the next start of the sink on.
void OnStateChanged(void*, pw_stream_state, pw_stream_state state, const char*) {
    if (state == PW_STREAM_STATE_PAUSED || state == PW_STREAM_STATE_STREAMING) {
        std::printf("state %s\n", pw_stream_state_as_string(state));
        std::fflush(stdout);
    }
}

void OnSignal(void* self, int) {
    pw_main_loop_quit(static_cast<Recorder*>(self)->loop);
}

pw_stream_events Events() {
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.state_changed = OnStateChanged;
    events.process = OnProcess;
    return events;
}

} // namespace

int main(int argc, char** argv) {
    // A recorder left behind would keep the graph running: it ends with whoever started it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc != 3) {
        std::fprintf(stderr, "usage: pipewire_monitor SINK OUT.f32\n");
        return 2;
    }
    pw_init(&argc, &argv);
    Recorder recorder;
    recorder.samples.reserve(std::size_t{kRate} * 120);
    recorder.cycles.reserve(std::size_t{kRate} * 120 / 256);
    recorder.loop = pw_main_loop_new(nullptr);
    pw_loop* loop = pw_main_loop_get_loop(recorder.loop);
    pw_loop_add_signal(loop, SIGINT, OnSignal, &recorder);
    pw_loop_add_signal(loop, SIGTERM, OnSignal, &recorder);

    pw_properties* properties = pw_properties_new(
        PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE,
        "Production", PW_KEY_STREAM_CAPTURE_SINK, "true", PW_KEY_TARGET_OBJECT, argv[1],
        PW_KEY_NODE_LATENCY, "8192/48000", PW_KEY_NODE_PASSIVE, "true", PW_KEY_NODE_NAME,
        "tonella_bench_monitor", nullptr);
    const pw_stream_events events = Events();
    recorder.stream =
        pw_stream_new_simple(loop, "Monitor recorder", properties, &events, &recorder);

    std::uint8_t podBuffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(podBuffer, sizeof podBuffer);
    spa_audio_info_raw info{};
    info.format = SPA_AUDIO_FORMAT_F32;
    info.rate = kRate;
    info.channels = 1;
    info.position[0] = SPA_AUDIO_CHANNEL_MONO;
    const spa_pod* params[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
    const auto flags = static_cast<pw_stream_flags>(
        PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
    if (pw_stream_connect(recorder.stream, PW_DIRECTION_INPUT, PW_ID_ANY, flags, params, 1) < 0) {
        std::fprintf(stderr, "pipewire_monitor: cannot connect the stream\n");
        return 1;
    }
    pw_main_loop_run(recorder.loop);
    pw_stream_destroy(recorder.stream);
    pw_main_loop_destroy(recorder.loop);
    pw_deinit();

    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::perror(argv[2]);
        return 1;
    }
    std::fwrite(recorder.samples.data(), sizeof(float), recorder.samples.size(), out);
    std::fclose(out);
    for (const Cycle& cycle : recorder.cycles) {
        std::printf("cycle %lld %u %lld %llu %lld %lld\n", static_cast<long long>(cycle.frame),
                    cycle.count, static_cast<long long>(cycle.now),
                    static_cast<unsigned long long>(cycle.ticks),
                    static_cast<long long>(cycle.delay), static_cast<long long>(cycle.arrival));
    }
    return 0;
}
