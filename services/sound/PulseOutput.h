// The sound output through the desktop's sound server (PulseAudio, or PipeWire's pulse server),
// spoken to with libpulse's threaded main loop, on one playback stream.
//
// A start hands the whole clip to the server in one write, so the server, not a thread of
// ours, keeps the note going. On a quiet (corked) stream the clip goes straight to where the
// server reads next. While a clip sounds, the new one is written over the queued rest of the
// old one from where the server reads, which is asked for first (from just past it, or a read
// further on, where the write may come after the server's next read); the old clip fades out
// under the new one there. Once a clip has played out the stream is corked, and nothing of
// ours runs until the next start.
//
//            start                  stream ready
//   Disconnected ---> Connecting ------------------> Idle <-----------------+
//        ^                                            | start:              |
//        |                                            | write, uncork, ask  | drained:
//        | failed, or no answer                       v                     | cork
//        +------------------------------------- Asking <----> Playing -----+
//                                          read position      start: ask
//                                          (write any start)
//
// The calling thread never waits for the server: it takes the main loop's lock for a moment,
// while the server's answers are handled on the main loop's own thread. A connection that was
// lost is made again by the next start.
#pragma once

#include "services/sound/AudioOutput.h"
#include "services/sound/ClipSplice.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>

struct pa_context;
struct pa_server_info;
struct pa_timing_info;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_mainloop_api;
struct pa_time_event;
struct timeval;

namespace vcl::services {

class PulseOutput final : public AudioOutput {
public:
    using Clock = std::chrono::steady_clock;

    // Where the old clip still sounds and the server does not tell when it reads next, the new
    // one is written this far past where it reads by the time the write reaches it: room for
    // the server's own delays.
    static constexpr std::int64_t kCutMarginFrames = kSampleRate * 4 / 1000;
    // The latency asked of the server: its sink holds this much at most, and takes it from the
    // stream in one read when it has played what it held.
    static constexpr std::chrono::milliseconds kServerLatency{6};
    // The most a cut allows for the read position having moved on since the server reported
    // it; a loaded machine's answers take a few milliseconds.
    static constexpr std::chrono::microseconds kMostLate{100'000};
    // A start from silence is looked at this long after it went out: a server that has not
    // begun to play it has left the stream standing, and the start goes to a new stream.
    static constexpr std::chrono::milliseconds kStallCheckDelay{150};
    // A server that has not answered a start in this time is taken for frozen: the start is
    // withdrawn with the connection, so that it cannot sound when the server goes on.
    static constexpr std::chrono::milliseconds kAnswerLimit{1000};
    // Until a server has been found here, a connection must be up within this, or the output
    // is of no use here.
    static constexpr std::chrono::milliseconds kFirstConnectLimit{3000};

    // The listener hears of a connection that fails before any server was found (no server, a
    // server that refuses the program, or one that does not answer in time), and of each start
    // that sounded or could not.
    explicit PulseOutput(OutputListener& listener);
    ~PulseOutput() override;
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    bool Start(std::span<const Sample> clip) override;

private:
    enum class State { Disconnected, Connecting, Idle, Asking, Playing };
    struct Request {
        std::span<const Sample> clip;
        Clock::time_point madeAt;
        bool Fresh() const { return Clock::now() - madeAt <= kLateStartLimit; }
    };
    class LoopLock;

    static void OnContextState(pa_context* context, void* self);
    static void OnServerInfo(pa_context* context, const pa_server_info* info, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnReadPosition(pa_stream* stream, int success, void* self);
    static void OnDrained(pa_stream* stream, int success, void* self);
    static void OnWatch(pa_mainloop_api* api, pa_time_event* event, const timeval* when,
                        void* self);
    static void OnStallCheck(pa_stream* stream, int success, void* self);

    // Everything below runs with the main loop's lock held.
    void AssertLocked() const;
    void Connect();
    void CreateStream();
    void Disconnect();
    void DropStream();
    void Fail(bool serverWentAway = false);
    void DropPending(const char* why);
    void Play(Request request);
    void StartFromSilence(Request request);
    std::int64_t CutFrame(const pa_timing_info& timing) const;
    void WriteOver(Request request, std::int64_t earliest);
    bool Write(const Splice& samples, std::optional<std::int64_t> at);
    void AskReadPosition();
    void DrainThenCork();
    void GoIdle();
    void Watch(Clock::time_point when);
    void Unwatch();
    void WithdrawStart();
    void ReplayOnNewStream(Request request);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    State state_ = State::Disconnected;
    std::thread::id lockedBy_;
    // A stream came up, or a server cut a connection: there is a server here.
    bool serverFound_ = false;
    bool unusable_ = false;
    // The server's answers tell how long its sink plays before it reads again (CutFrame).
    bool tellsNextRead_ = false;
    OutputListener& listener_;
    // The newest start not yet written: waiting for the connection, or for a read position.
    std::optional<Request> pending_;
    // The read position asked for is where the last start from silence went.
    bool landingUnknown_ = false;
    // What was last written, and from which frame of the stream on: a cut fades it out. It
    // views the clip rather than copying it, so a start costs no memory.
    Splice queued_;
    std::int64_t queuedAt_ = 0;
    // The last start from silence, and how many writes had been made when it went out.
    std::optional<Request> lastStart_;
    // The read position the last answer gave while the stream played, and when it came: a
    // position that stands still under queued samples tells of a stream the server dropped.
    std::int64_t lastReadFrame_ = 0;
    std::optional<Clock::time_point> lastReadAt_;
    std::uint64_t writes_ = 0;
    std::uint64_t writesAtLastStart_ = 0;
    // The drain in flight covers the writes made up to this count.
    bool draining_ = false;
    std::uint64_t drainedWrites_ = 0;
    pa_time_event* watch_ = nullptr;
};

} // namespace vcl::services
