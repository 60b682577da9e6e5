#include "services/sound/PulseOutput.h"

#include "services/sound/PulseLibrary.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace vcl::services {
namespace {

#ifdef TONELLA_DESKTOP_FILE_NAME
constexpr const char* kDesktopId = TONELLA_DESKTOP_FILE_NAME;
#else
constexpr const char* kDesktopId = "tonella";
#endif

std::uint32_t Bytes(std::chrono::milliseconds time) {
    return static_cast<std::uint32_t>(time.count() * kSampleRate / 1000 * kFrameBytes);
}

std::int64_t Frames(std::chrono::microseconds time) {
    return time.count() * kSampleRate / 1'000'000;
}

template <typename Operation> void Forget(Operation* operation) {
    if (operation != nullptr) {
        Pulse().pa_operation_unref(operation);
    }
}

} // namespace

// Holds the main loop's lock for a scope, on a thread other than the loop's own.
class PulseOutput::LoopLock {
public:
    explicit LoopLock(PulseOutput& output) : output_(output) {
        Pulse().pa_threaded_mainloop_lock(output_.loop_);
        output_.lockedBy_ = std::this_thread::get_id();
    }
    ~LoopLock() {
        output_.lockedBy_ = {};
        Pulse().pa_threaded_mainloop_unlock(output_.loop_);
    }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    PulseOutput& output_;
};

PulseOutput::PulseOutput(OutputListener& listener) : listener_(listener) {
    loop_ = Pulse().pa_threaded_mainloop_new();
    if (loop_ != nullptr && Pulse().pa_threaded_mainloop_start(loop_) < 0) {
        Pulse().pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }
    if (loop_ == nullptr) {
        listener_.Unusable();
        return;
    }
    const LoopLock lock(*this);
    Connect();
}

PulseOutput::~PulseOutput() {
    if (loop_ == nullptr) {
        return;
    }
    // Once the loop's thread has ended, this thread is the only one left to hold the lock.
    Pulse().pa_threaded_mainloop_stop(loop_);
    lockedBy_ = std::this_thread::get_id();
    Disconnect();
    Pulse().pa_threaded_mainloop_free(loop_);
}

// Checked in every build: a call without the lock would corrupt libpulse's state silently.
void PulseOutput::AssertLocked() const {
    if (!Pulse().pa_threaded_mainloop_in_thread(loop_) && lockedBy_ != std::this_thread::get_id()) {
        std::fputs("sound output: libpulse called without its main loop's lock\n", stderr);
        std::abort();
    }
}

bool PulseOutput::Start(std::span<const Sample> clip) {
    if (loop_ == nullptr) {
        return false;
    }
    const LoopLock lock(*this);
    Play(Request{clip, Clock::now()});
    return state_ != State::Disconnected && state_ != State::Connecting;
}

void PulseOutput::Play(Request request) {
    AssertLocked();
    switch (state_) {
    case State::Disconnected:
        pending_ = request;
        Connect();
        break;
    case State::Connecting:
    case State::Asking:
        // The newest start wins.
        pending_ = request;
        break;
    case State::Idle:
        StartFromSilence(request);
        break;
    case State::Playing:
        pending_ = request;
        AskReadPosition();
        break;
    }
}

void PulseOutput::Connect() {
    AssertLocked();
    // The mixer shows the program by its name and icon; the desktop id ties the entry to the
    // program's desktop entry.
    pa_proplist* properties = Pulse().pa_proplist_new();
    Pulse().pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Tonella");
    Pulse().pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, kDesktopId);
    Pulse().pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, kDesktopId);
    context_ = Pulse().pa_context_new_with_proplist(Pulse().pa_threaded_mainloop_get_api(loop_),
                                                    "Tonella", properties);
    Pulse().pa_proplist_free(properties);
    if (context_ == nullptr) {
        Fail();
        return;
    }
    state_ = State::Connecting;
    Pulse().pa_context_set_state_callback(context_, &PulseOutput::OnContextState, this);
    // No autospawn: starting a sound server is the desktop's business, and it would make
    // this call wait for the new server.
    if (Pulse().pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        Fail();
    } else if (!serverFound_) {
        Watch(Clock::now() + kFirstConnectLimit);
    }
}

void PulseOutput::OnContextState(pa_context* context, void* self) {
    auto& output = *static_cast<PulseOutput*>(self);
    switch (Pulse().pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        // Answered before the stream is: the first cut knows the server.
        Forget(Pulse().pa_context_get_server_info(context, &PulseOutput::OnServerInfo, self));
        output.CreateStream();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // A server that went away while connecting may be back for the next start.
        output.Fail(Pulse().pa_context_errno(context) == PA_ERR_CONNECTIONTERMINATED);
        break;
    default:
        break;
    }
}

// PulseAudio's answers give how much its sink holds, which it plays before it reads the stream
// again; PipeWire's pulse server, which names itself "PulseAudio (on PipeWire ...)", gives a
// fixed delay and reads at each cycle of its graph.
void PulseOutput::OnServerInfo(pa_context* context, const pa_server_info* info, void* self) {
    auto& output = *static_cast<PulseOutput*>(self);
    if (context == output.context_) {
        output.tellsNextRead_ = info != nullptr && info->server_name != nullptr &&
                                std::strcmp(info->server_name, "pulseaudio") == 0;
    }
}

void PulseOutput::CreateStream() {
    AssertLocked();
    static_assert(kChannels == 1 && sizeof(Sample) == 2, "a mono stream of 16-bit samples");
    const pa_sample_spec format{PA_SAMPLE_S16NE, kSampleRate, kChannels};
    pa_channel_map map;
    Pulse().pa_channel_map_init_mono(&map);
    // A reference tone is a working sound, as an instrument's is: a server's policy for music
    // (lowered under a call, paused for another player) or for event sounds (muted with them)
    // must not take it away.
    pa_proplist* properties = Pulse().pa_proplist_new();
    Pulse().pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "production");
    stream_ = Pulse().pa_stream_new_with_proplist(context_, "Note", &format, &map, properties);
    Pulse().pa_proplist_free(properties);
    if (stream_ == nullptr) {
        Fail();
        return;
    }
    state_ = State::Connecting;
    Pulse().pa_stream_set_state_callback(stream_, &PulseOutput::OnStreamState, this);
    // The buffer holds a whole clip; playback begins as soon as a millisecond of it is there.
    // The server asks for more each time the stream has played a request's worth: a request
    // as large as half a clip keeps it from asking more than a few times a clip. Asked to
    // adjust the latency, the server keeps (tlength - 2 minreq) / 2 in its own buffer, and
    // PipeWire runs its graph at a cycle of that size while the stream plays: 6 ms gives 256
    // frames at 44.1 and 48 kHz. At 5 ms a 44.1 kHz graph drops to 128 frames (2.9 ms), whose
    // cycles a machine without real-time scheduling often misses; more delays every start.
    constexpr std::chrono::milliseconds kRequest{500};
    pa_buffer_attr attributes{};
    attributes.maxlength = Bytes(std::chrono::milliseconds(2000));
    attributes.tlength = Bytes(2 * kRequest + 2 * kServerLatency);
    attributes.prebuf = Bytes(std::chrono::milliseconds(1));
    attributes.minreq = Bytes(kRequest);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
    if (Pulse().pa_stream_connect_playback(stream_, nullptr, &attributes, flags, nullptr, nullptr) <
        0) {
        Fail();
    }
}

void PulseOutput::OnStreamState(pa_stream* stream, void* self) {
    auto& output = *static_cast<PulseOutput*>(self);
    switch (Pulse().pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        output.serverFound_ = true;
        output.state_ = State::Idle;
        output.Unwatch();
        // The start waits for the stream, if it is still fresh by then.
        if (std::optional<Request> waiting = std::exchange(output.pending_, {});
            waiting && waiting->Fresh()) {
            output.StartFromSilence(*waiting);
        }
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        output.Fail();
        break;
    default:
        break;
    }
}

// The connection is gone, or never came up. Failing before any server was found here tells
// that the output is of no use (no server, one that refuses the program or never answers). A
// server that cut the connection was there, and may be starting again: a refusal meanwhile is
// no sign that there is none, and the next start connects again. A start that was waiting for
// the connection cannot sound.
void PulseOutput::Fail(bool serverWentAway) {
    AssertLocked();
    if (pending_) {
        const int error = context_ != nullptr ? Pulse().pa_context_errno(context_) : PA_ERR_UNKNOWN;
        const std::string why =
            std::string("the sound server cannot be reached (") + Pulse().pa_strerror(error) + ")";
        DropPending(why.c_str());
    }
    Disconnect();
    serverFound_ = serverFound_ || serverWentAway;
    if (!serverFound_ && !std::exchange(unusable_, true)) {
        listener_.Unusable();
    }
}

void PulseOutput::DropPending(const char* why) {
    AssertLocked();
    pending_.reset();
    listener_.Silent(why);
}

void PulseOutput::Disconnect() {
    AssertLocked();
    DropStream();
    // The member is cleared before libpulse is called: anything that calls back in from
    // there finds nothing left to release.
    if (pa_context* context = std::exchange(context_, nullptr)) {
        Unwatch();
        Pulse().pa_context_set_state_callback(context, nullptr, nullptr);
        Pulse().pa_context_disconnect(context);
        Pulse().pa_context_unref(context);
    }
    state_ = State::Disconnected;
    pending_.reset();
}

void PulseOutput::DropStream() {
    AssertLocked();
    if (pa_stream* stream = std::exchange(stream_, nullptr)) {
        Pulse().pa_stream_set_state_callback(stream, nullptr, nullptr);
        Pulse().pa_stream_disconnect(stream);
        Pulse().pa_stream_unref(stream);
    }
    landingUnknown_ = false;
    draining_ = false;
    queued_ = {};
    queuedAt_ = 0;
    lastReadAt_.reset();
}

// A corked stream stands still, so a start from silence goes at once to where the server will
// read next; the read position asked for just before it tells where that was, for a later cut.
void PulseOutput::StartFromSilence(Request request) {
    AssertLocked();
    AskReadPosition();
    if (state_ != State::Asking) {
        return;
    }
    landingUnknown_ = true;
    Splice samples{.head = {}, .body = request.clip, .silence = 0};
    if (!Write(samples, std::nullopt)) {
        return;
    }
    Forget(Pulse().pa_stream_cork(stream_, 0, nullptr, nullptr));
    queued_ = std::move(samples);
    lastStart_ = request;
    writesAtLastStart_ = ++writes_;
    listener_.Sounded();
    DrainThenCork();
    Watch(Clock::now() + kStallCheckDelay);
}

// One question is in flight at a time; its answer writes whatever start is newest by then.
void PulseOutput::AskReadPosition() {
    AssertLocked();
    if (state_ == State::Asking) {
        return;
    }
    pa_operation* operation =
        Pulse().pa_stream_update_timing_info(stream_, &PulseOutput::OnReadPosition, this);
    if (operation == nullptr) {
        pending_.reset();
        return;
    }
    Forget(operation);
    state_ = State::Asking;
}

void PulseOutput::OnReadPosition(pa_stream* stream, int success, void* self) {
    auto& output = *static_cast<PulseOutput*>(self);
    if (stream != output.stream_ || output.state_ != State::Asking) {
        return;
    }
    output.state_ = State::Playing;
    const pa_timing_info* timing = Pulse().pa_stream_get_timing_info(stream);
    if (!success || timing == nullptr) {
        output.pending_.reset();
        if (std::exchange(output.landingUnknown_, false)) {
            // Where the last start went is unknown: a cut cannot fade it out.
            output.queued_ = {};
        }
        output.DrainThenCork();
        return;
    }
    const std::int64_t readFrame = timing->read_index / static_cast<std::int64_t>(kFrameBytes);
    // Samples were queued past the position the last answer gave, a while ago, and the server
    // has read none of them: it has left the stream standing (see OnStallCheck).
    const bool stalled =
        output.lastReadAt_ && readFrame == output.lastReadFrame_ &&
        Clock::now() - *output.lastReadAt_ >= kStallCheckDelay &&
        readFrame < output.queuedAt_ + static_cast<std::int64_t>(output.queued_.size());
    output.lastReadFrame_ = readFrame;
    output.lastReadAt_ = Clock::now();
    if (stalled && output.pending_ && output.pending_->Fresh()) {
        output.ReplayOnNewStream(*std::exchange(output.pending_, {}));
        return;
    }
    if (std::exchange(output.landingUnknown_, false)) {
        // The uncork that followed the question marks the answer out of date, but the read
        // position it gives is where the corked stream stood, and so where the clip went.
        output.queuedAt_ = readFrame;
    } else if (timing->read_index_corrupt && output.pending_) {
        output.AskReadPosition();
        return;
    }
    if (std::optional<Request> request = std::exchange(output.pending_, {});
        request && request->Fresh()) {
        output.WriteOver(*request, output.CutFrame(*timing));
    }
    // A drain answered while the question was out found nothing new to wait for: ask again.
    output.DrainThenCork();
}

// The first frame a cut can still replace: one the server will not have read by the time the
// write reaches it. The read position has moved on since the server reported it, for as long as
// the answer took to get here (its age), and will while the write travels there, which takes
// about as long as the question did (the transport time). An answer from a server that hung for
// a while comes with a round trip as long as the hang, during which it played nothing: taken as
// it is, it would put the clip seconds ahead.
std::int64_t PulseOutput::CutFrame(const pa_timing_info& timing) const {
    const std::int64_t readFrame = timing.read_index / static_cast<std::int64_t>(kFrameBytes);
    const std::chrono::microseconds age(Pulse().pa_timeval_age(&timing.timestamp));
    const std::chrono::microseconds there(timing.transport_usec);
    const std::chrono::microseconds held(timing.sink_usec);
    if (tellsNextRead_ && held <= kServerLatency) {
        // The sink reads the stream again once it has played what it holds, then a block of the
        // latency asked for each time it has played one (264.6 frames of the stream's at 6 ms,
        // hence one more a read): the cut goes past the reads made before the write is in. A
        // sink that holds more than that reads on a schedule of its own.
        const auto wait = std::min(age + there, kMostLate) - held;
        const std::int64_t reads = wait.count() <= 0 ? 0 : 1 + wait / kServerLatency;
        return readFrame + reads * (Frames(kServerLatency) + 1);
    }
    return readFrame + Frames(std::min(age + 2 * there, kMostLate)) + kCutMarginFrames;
}

void PulseOutput::WriteOver(Request request, std::int64_t earliest) {
    AssertLocked();
    // A start within the margin of the previous one replaces that one whole.
    const std::int64_t at = std::max(earliest, queuedAt_);
    const auto from = static_cast<std::size_t>(at - queuedAt_);
    const std::size_t stillQueued = from < queued_.size() ? queued_.size() - from : 0;
    Splice samples =
        SpliceOver(SamplesOf(queued_, from, kFadeFrames), stillQueued, request.clip, kFadeFrames);
    if (!Write(samples, at)) {
        return;
    }
    queued_ = std::move(samples);
    queuedAt_ = at;
    ++writes_;
    listener_.Sounded();
}

// libpulse copies the samples straight into memory it shares with the server, in blocks of
// its own size; the server plays from there.
bool PulseOutput::Write(const Splice& samples, std::optional<std::int64_t> at) {
    AssertLocked();
    static constexpr Sample kSilence[4096] = {};
    std::int64_t offset = at ? *at * static_cast<std::int64_t>(kFrameBytes) : 0;
    pa_seek_mode_t seek = at ? PA_SEEK_ABSOLUTE : PA_SEEK_RELATIVE_ON_READ;
    const auto put = [&](const Sample* data, std::size_t frames) {
        const bool written = Pulse().pa_stream_write(stream_, data, frames * kFrameBytes, nullptr,
                                                     offset, seek) == 0;
        offset = 0;
        seek = PA_SEEK_RELATIVE;
        return written;
    };
    if (!samples.head.empty() && !put(samples.head.data(), samples.head.size())) {
        return false;
    }
    if (!samples.body.empty() && !put(samples.body.data(), samples.body.size())) {
        return false;
    }
    for (std::size_t left = samples.silence; left > 0;) {
        const std::size_t frames = std::min(left, std::size(kSilence));
        if (!put(kSilence, frames)) {
            return false;
        }
        left -= frames;
    }
    return true;
}

// The server answers a drain once it has played everything written, its last fraction of a
// cycle included. That answer is the one thing of ours that runs after a clip: it corks the
// stream, so that neither the server nor this process does anything for it until the next
// start.
void PulseOutput::DrainThenCork() {
    AssertLocked();
    if (draining_) {
        return;
    }
    pa_operation* operation = Pulse().pa_stream_drain(stream_, &PulseOutput::OnDrained, this);
    if (operation == nullptr) {
        return;
    }
    Forget(operation);
    draining_ = true;
    drainedWrites_ = writes_;
}

void PulseOutput::OnDrained(pa_stream* stream, int success, void* self) {
    auto& output = *static_cast<PulseOutput*>(self);
    if (stream != output.stream_) {
        return;
    }
    output.draining_ = false;
    if (output.writes_ != output.drainedWrites_) {
        // A start came in meanwhile: wait for the end of that one instead.
        output.DrainThenCork();
    } else if (success && output.state_ == State::Playing) {
        output.GoIdle();
    }
}

void PulseOutput::GoIdle() {
    AssertLocked();
    Forget(Pulse().pa_stream_cork(stream_, 1, nullptr, nullptr));
    // A clip cut short leaves its unplayed rest past the last write in the server's queue,
    // where it would hold its share of the memory until written over: let it go now.
    Forget(Pulse().pa_stream_flush(stream_, nullptr, nullptr));
    queued_ = {};
    queuedAt_ = 0;
    lastReadAt_.reset();
    state_ = State::Idle;
}

void PulseOutput::Watch(Clock::time_point when) {
    AssertLocked();
    Unwatch();
    const auto wait =
        std::chrono::duration_cast<std::chrono::microseconds>(when - Clock::now()).count();
    watch_ = Pulse().pa_context_rttime_new(
        context_, Pulse().pa_rtclock_now() + static_cast<pa_usec_t>(std::max<long>(wait, 0)),
        &PulseOutput::OnWatch, this);
}

void PulseOutput::Unwatch() {
    AssertLocked();
    if (pa_time_event* watch = std::exchange(watch_, nullptr)) {
        Pulse().pa_threaded_mainloop_get_api(loop_)->time_free(watch);
    }
}

// The one timer: the limit on a first connection, and the look at a start from silence.
void PulseOutput::OnWatch(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* self) {
    auto& output = *static_cast<PulseOutput*>(self);
    api->time_free(event);
    output.watch_ = nullptr;
    if (output.state_ == State::Connecting && !output.serverFound_) {
        output.Fail();
        return;
    }
    const bool watching = output.state_ == State::Asking || output.state_ == State::Playing;
    if (!watching || output.writes_ != output.writesAtLastStart_ || !output.lastStart_) {
        return;
    }
    if (output.landingUnknown_) {
        // The server has not answered the question asked with the start.
        if (Clock::now() - output.lastStart_->madeAt >= kAnswerLimit) {
            output.WithdrawStart();
        } else {
            output.Watch(output.lastStart_->madeAt + kAnswerLimit);
        }
    } else if (output.state_ == State::Playing && !output.pending_) {
        Forget(
            Pulse().pa_stream_update_timing_info(output.stream_, &PulseOutput::OnStallCheck, self));
    }
}

// A stream whose server stopped taking its samples: PipeWire, when its processing thread was
// held up long enough to miss cycles, may leave a stream out of its graph for good, playing
// nothing. It shows as a read position that has not moved since the start although the stream
// is not corked. The start is played again on a new stream, a new node in the server's graph.
void PulseOutput::OnStallCheck(pa_stream* stream, int success, void* self) {
    auto& output = *static_cast<PulseOutput*>(self);
    const pa_timing_info* timing = Pulse().pa_stream_get_timing_info(stream);
    if (stream != output.stream_ || !success || timing == nullptr ||
        output.state_ != State::Playing || output.pending_ ||
        output.writes_ != output.writesAtLastStart_ ||
        timing->read_index / static_cast<std::int64_t>(kFrameBytes) > output.queuedAt_) {
        return;
    }
    output.ReplayOnNewStream(*output.lastStart_);
}

void PulseOutput::ReplayOnNewStream(Request request) {
    AssertLocked();
    DropStream();
    pending_ = request;
    CreateStream();
}

// A frozen server would play the start when it goes on, however late. The connection is
// closed: what the server reads after the start is then the end of the connection, which ends
// the stream with it (requests to flush or cork would only wait in libpulse's queue, and go
// with the connection). The next start connects again. A server that goes on under a heavy
// load may still play the start's first moments before it reads that end.
void PulseOutput::WithdrawStart() {
    AssertLocked();
    listener_.Silent("the sound server does not answer");
    Disconnect();
}

} // namespace vcl::services
