// One playback stream of the sound server's, playing one clip at a time: the sound output
// keeps two, so that a start while a clip sounds can begin on a quiet stream at once while
// the other fades its clip out.
//
// A start on a quiet (corked) stream goes straight to where the server reads next. A start
// while this stream's clip sounds writes over the queued rest of that clip from just past
// the server's read position, which it first asks for: the old clip fades out under the new
// one there. A fade-out does the same with no new clip. Once a clip has played out (the server
// answers a drain) the stream is corked, and nothing of ours runs until the next start.
//
// Everything here runs with the main loop's lock held.
#pragma once

#include "vcl/linux/sound/AudioOutput.h"
#include "vcl/linux/sound/ClipSplice.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

struct pa_context;
struct pa_mainloop_api;
struct pa_stream;
struct pa_time_event;
struct timeval;

namespace vcl::services {

class PulseVoice {
public:
    // Where the old clip still sounds, the new one is written this far past where the server
    // reads by the time the write reaches it: room for the server's own delays.
    static constexpr std::size_t kCutMarginFrames = AudioOutput::kSampleRate * 4 / 1000;
    // The most a cut allows for the read position having moved on since the server reported
    // it (in µs); a loaded machine's answers take a few milliseconds.
    static constexpr std::uint64_t kMostLate = 100'000;
    // A stream that has played nothing this long after a write while samples wait is taken
    // for stalled at the server and replaced.
    static constexpr std::chrono::milliseconds kStallTime{200};
    // How long after a start from silence the server must have begun to play it (in µs).
    static constexpr std::uint64_t kStallCheckDelay = 150'000;
    // How long past the moment its fade should have played a faded-out stream is taken for
    // quiet, and may start the next clip: room for a server that reads late.
    static constexpr std::chrono::milliseconds kFadeSettleTime{40};
    // The size of the pieces a clip is written in (44 ms): each piece goes to a block of
    // libpulse's shared memory of its own, headed by a little bookkeeping, and with that
    // header this fits one 4 KiB page.
    static constexpr std::size_t kWriteFrames = 1920;
    // The first piece is longer (372 ms): the server may be held up between two pieces, and
    // until the second arrives it can play only what the first holds.
    static constexpr std::size_t kFirstWriteFrames = 16384;

    struct Request {
        // Empty for a fade-out.
        std::span<const Sample> clip;
        std::chrono::steady_clock::time_point madeAt;
    };

    // onFailed runs when the server ends the stream: the connection is then dropped.
    explicit PulseVoice(std::function<void()> onFailed);
    ~PulseVoice();
    PulseVoice(const PulseVoice&) = delete;
    PulseVoice& operator=(const PulseVoice&) = delete;

    // Connects a stream on the context (corked), or drops it.
    void Create(pa_context* context, pa_mainloop_api* api);
    void Drop();
    bool Ready() const { return ready_; }
    // The server's index of the stream, kNoIndex while it has none.
    static constexpr std::uint32_t kNoIndex = UINT32_MAX;
    std::uint32_t Index() const;

    // Plays the clip from its first sample, cutting what this stream still sounds. On a stream
    // that is not ready yet, the start waits for it (for AudioOutput::kLateStartLimit at most).
    void Play(Request request);
    // Fades out what this stream sounds, without starting anything.
    void FadeOut();
    // Ready, with nothing sounding on it (corked, or faded out a while ago) and no answer
    // awaited: a start here begins at once, from silence.
    bool Quiet() const;

private:
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnTiming(pa_stream* stream, int success, void* self);
    static void OnDrained(pa_stream* stream, int success, void* self);
    static void OnStallCheckDue(pa_mainloop_api* api, pa_time_event* event, const timeval* when,
                                void* self);
    static void OnStallCheckTiming(pa_stream* stream, int success, void* self);

    bool Stalled(std::int64_t readFrame) const;
    bool RequestIsFresh() const;
    void AskForReadPosition();
    void PlayRequest();
    void SilenceFadedClip();
    void StartFromSilence();
    void Wrote();
    void CheckForStallSoon();
    void ReplaceStream();
    void WriteRequest(std::int64_t readFrame, std::int64_t lateFrames);
    // Writes at the given frame, or where the server reads next when none is given.
    bool Write(const Splice& samples, std::optional<std::int64_t> at);
    void Cork(bool cork);
    void Flush();
    void DrainThenCork();

    std::function<void()> onFailed_;
    pa_context* context_ = nullptr;
    pa_mainloop_api* api_ = nullptr;
    pa_stream* stream_ = nullptr;
    bool ready_ = false;
    bool corked_ = true;
    bool askedForReadPosition_ = false;
    bool draining_ = false;
    // A start from silence went out; where it landed comes with the next timing answer.
    bool landingUnknown_ = false;
    // The clip was faded out: by this time its fade has played, and nothing sounds.
    std::optional<std::chrono::steady_clock::time_point> fadedOutBy_;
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
};

} // namespace vcl::services
