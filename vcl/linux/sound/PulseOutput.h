// The sound output through the desktop's sound server: PulseAudio, or PipeWire's pulse
// server, spoken to with libpulse's threaded main loop.
//
// A start hands the whole clip to the server in one write, so the server, not a thread of
// ours, keeps the note going. A start while a clip sounds writes over the queued rest of that
// clip from just past the server's read position: the old clip fades out under the new one
// there. Once a clip has played out (the server answers a drain) the stream is corked, and
// nothing of ours runs until the next start.
//
// The calling thread never waits for the server: it only takes the main loop's lock for a
// moment, while connecting, the server's answers and its failures are handled on the main
// loop's own thread. A connection that was lost is made again by the next start, which then
// sounds as soon as the connection is up; a stream that the server stopped playing is
// replaced the same way.
#pragma once

#include "vcl/linux/sound/AudioOutput.h"
#include "vcl/linux/sound/ClipSplice.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

struct pa_context;
struct pa_mainloop_api;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;
struct timeval;

namespace vcl::services {

class PulseOutput : public AudioOutput {
public:
    // Where the old clip still sounds, the new one is written this far past where the server
    // reads by the time the write reaches it: room for the server's own delays.
    static constexpr std::size_t kCutMarginFrames = kSampleRate * 4 / 1000;
    // The most a cut allows for the read position having moved on since the server reported
    // it (in µs); a loaded machine's answers take a few milliseconds.
    static constexpr std::uint64_t kMostLate = 100'000;
    // A stream that has played nothing this long after a write while samples wait is taken
    // for stalled at the server and replaced.
    static constexpr std::chrono::milliseconds kStallTime{200};
    // How long after a start from silence the server must have begun to play it (in µs).
    static constexpr std::uint64_t kStallCheckDelay = 150'000;
    // The size of the pieces a clip is written in (44 ms): each piece goes to a block of
    // libpulse's shared memory of its own, headed by a little bookkeeping, and with that
    // header this fits one 4 KiB page.
    static constexpr std::size_t kWriteFrames = 1920;
    // The first piece is longer (372 ms): the server may be held up between two pieces, and
    // until the second arrives it can play only what the first holds.
    static constexpr std::size_t kFirstWriteFrames = 16384;

    // onNoServer runs (on the main loop's thread) when the first attempt to connect finds no
    // server at all, as on a machine with bare ALSA.
    explicit PulseOutput(std::function<void()> onNoServer);
    ~PulseOutput() override;
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    void Open() override;
    bool Start(std::span<const Sample> clip) override;
    const char* Describe() const override { return "pulse"; }

    // True once the first attempt to connect found no server at all (a server that goes
    // away later is waited for instead).
    bool FoundNoServer() const { return foundNoServer_.load(std::memory_order_acquire); }

private:
    enum class State { Disconnected, Connecting, Ready };
    struct Request {
        std::span<const Sample> clip;
        std::chrono::steady_clock::time_point madeAt;
    };

    static void OnContextState(pa_context* context, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnTiming(pa_stream* stream, int success, void* self);
    static void OnDrained(pa_stream* stream, int success, void* self);
    static void OnStallCheckDue(pa_mainloop_api* api, pa_time_event* event, const timeval* when,
                                void* self);
    static void OnStallCheckTiming(pa_stream* stream, int success, void* self);

    // All of these run with the main loop's lock held.
    void Connect();
    void CreateStream();
    void Disconnect();
    void DropStream();
    bool Stalled(std::int64_t readFrame) const;
    void AskForReadPosition();
    void PlayRequest();
    void StartFromSilence();
    void Wrote();
    void CheckForStallSoon();
    void ReplaceStream();
    void WriteRequest(std::int64_t readFrame, std::int64_t lateFrames);
    // Writes at the given frame, or where the server reads next when none is given.
    bool Write(const Splice& samples, std::optional<std::int64_t> at);
    void Cork(bool cork);
    void DrainThenCork();
    bool RequestIsFresh() const;
    void NoServer();

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    State state_ = State::Disconnected;
    int attempts_ = 0;
    bool corked_ = true;
    bool askedForReadPosition_ = false;
    bool draining_ = false;
    // A start from silence went out; where it landed comes with the next timing answer.
    bool landingUnknown_ = false;
    // Writes made, and how many of them the drain in progress covers.
    std::uint64_t writes_ = 0;
    std::uint64_t drainedWrites_ = 0;
    std::optional<Request> request_;
    // The last start from silence, played again should the server leave it standing.
    Request lastStart_;
    pa_time_event* stallCheck_ = nullptr;
    std::uint64_t writesBeforeStallCheck_ = 0;
    // What was last written, from which frame of the stream on: the fade of the next cut
    // comes from here. It views the clip rather than copying it, so a start costs no memory.
    Splice queued_;
    std::int64_t queuedAt_ = 0;
    // The server's read position when the last write was made, and when that was.
    std::int64_t readAtLastWrite_ = -1;
    std::chrono::steady_clock::time_point lastWriteAt_;
    std::atomic<bool> foundNoServer_{false};
    std::function<void()> onNoServer_;
};

} // namespace vcl::services
