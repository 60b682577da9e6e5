#include "vcl/linux/sound/PulseOutput.h"

#include "vcl/linux/sound/ClipSplice.h"

#include "vcl/linux/sound/PulseLibrary.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace vcl::services {
namespace {

constexpr std::size_t kFrameBytes = sizeof(Sample);

// Only ever called once the library has been found: a PulseOutput without it has no main loop.
const PulseLibrary& Pulse() {
    return *PulseLibrary::Get();
}

std::uint32_t Bytes(double seconds) {
    return static_cast<std::uint32_t>(seconds * AudioOutput::kSampleRate) * kFrameBytes;
}

// Holds the main loop's lock for a scope, on a thread other than the loop's own.
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) {
        Pulse().pa_threaded_mainloop_lock(loop_);
    }
    ~LoopLock() { Pulse().pa_threaded_mainloop_unlock(loop_); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

} // namespace

PulseOutput::PulseOutput(std::function<void()> onNoServer) : onNoServer_(std::move(onNoServer)) {
    // Without libpulse no server can be spoken to, as on a machine with bare ALSA.
    if (PulseLibrary::Get() == nullptr) {
        NoServer();
        return;
    }
    loop_ = Pulse().pa_threaded_mainloop_new();
    if (loop_ != nullptr && Pulse().pa_threaded_mainloop_start(loop_) < 0) {
        Pulse().pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }
}

PulseOutput::~PulseOutput() {
    if (loop_ == nullptr) {
        return;
    }
    Pulse().pa_threaded_mainloop_stop(loop_);
    Disconnect();
    Pulse().pa_threaded_mainloop_free(loop_);
}

void PulseOutput::Open() {
    if (loop_ == nullptr) {
        return;
    }
    const LoopLock lock(loop_);
    if (state_ == State::Disconnected) {
        Connect();
    }
}

bool PulseOutput::Start(std::span<const Sample> clip) {
    if (loop_ == nullptr) {
        return false;
    }
    const LoopLock lock(loop_);
    // The newest request wins: a start that has not been written yet is replaced.
    request_ = Request{clip, std::chrono::steady_clock::now()};
    switch (state_) {
    case State::Ready:
        PlayRequest();
        return true;
    case State::Disconnected:
        Connect();
        return false;
    case State::Connecting:
        return false;
    }
    return false;
}

void PulseOutput::Connect() {
    pa_proplist* properties = Pulse().pa_proplist_new();
    Pulse().pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Tonella");
    Pulse().pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "tonella");
    context_ = Pulse().pa_context_new_with_proplist(Pulse().pa_threaded_mainloop_get_api(loop_),
                                                    "Tonella", properties);
    Pulse().pa_proplist_free(properties);
    if (context_ == nullptr) {
        return;
    }
    state_ = State::Connecting;
    Pulse().pa_context_set_state_callback(context_, &PulseOutput::OnContextState, this);
    // No autospawn: starting a sound server is the desktop's business, and it would make
    // this call wait for the new server.
    ++attempts_;
    if (Pulse().pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        if (attempts_ == 1) {
            NoServer();
        }
        Disconnect();
    }
}

void PulseOutput::OnContextState(pa_context* context, void* self) {
    auto& output = *static_cast<PulseOutput*>(self);
    switch (Pulse().pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        output.CreateStream();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        if (output.attempts_ == 1 &&
            Pulse().pa_context_errno(context) == PA_ERR_CONNECTIONREFUSED) {
            output.NoServer();
        }
        output.Disconnect();
        break;
    default:
        break;
    }
}

void PulseOutput::CreateStream() {
    const pa_sample_spec format{PA_SAMPLE_S16NE, kSampleRate, 1};
    pa_channel_map map;
    Pulse().pa_channel_map_init_mono(&map);
    stream_ = Pulse().pa_stream_new(context_, "Note", &format, &map);
    if (stream_ == nullptr) {
        Disconnect();
        return;
    }
    Pulse().pa_stream_set_state_callback(stream_, &PulseOutput::OnStreamState, this);
    // The buffer holds a whole clip; playback begins as soon as a millisecond of it is there.
    // Early requests keep the server from waiting for the buffer to fill before it plays.
    pa_buffer_attr attributes{};
    attributes.maxlength = Bytes(2.0);
    attributes.tlength = Bytes(2.0);
    attributes.prebuf = Bytes(0.001);
    // PipeWire runs its whole graph at a cycle derived from the request size while a clip
    // plays: 6 ms gives 256 frames at 44.1 and 48 kHz. At 5 ms a 44.1 kHz graph drops to 128
    // frames (2.9 ms), whose cycles a machine without real-time scheduling often misses,
    // turning bits of the note into silence; a larger request delays every start by a cycle.
    attributes.minreq = Bytes(0.006);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_EARLY_REQUESTS);
    corked_ = true;
    if (Pulse().pa_stream_connect_playback(stream_, nullptr, &attributes, flags, nullptr, nullptr) <
        0) {
        Disconnect();
    }
}

void PulseOutput::OnStreamState(pa_stream* stream, void* self) {
    auto& output = *static_cast<PulseOutput*>(self);
    switch (Pulse().pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        output.state_ = State::Ready;
        if (output.RequestIsFresh()) {
            output.PlayRequest();
        } else {
            output.request_.reset();
        }
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        output.Disconnect();
        break;
    default:
        break;
    }
}

void PulseOutput::Disconnect() {
    DropStream();
    // The member is cleared before libpulse is called: anything that calls back in from
    // there finds nothing left to release.
    if (pa_context* context = std::exchange(context_, nullptr)) {
        Pulse().pa_context_set_state_callback(context, nullptr, nullptr);
        Pulse().pa_context_disconnect(context);
        Pulse().pa_context_unref(context);
    }
    state_ = State::Disconnected;
}

void PulseOutput::DropStream() {
    if (stallCheck_ != nullptr) {
        Pulse().pa_threaded_mainloop_get_api(loop_)->time_free(stallCheck_);
        stallCheck_ = nullptr;
    }
    if (pa_stream* stream = std::exchange(stream_, nullptr)) {
        Pulse().pa_stream_set_state_callback(stream, nullptr, nullptr);
        Pulse().pa_stream_disconnect(stream);
        Pulse().pa_stream_unref(stream);
    }
    corked_ = true;
    askedForReadPosition_ = false;
    draining_ = false;
    landingUnknown_ = false;
    queued_ = {};
    queuedAt_ = 0;
    readAtLastWrite_ = -1;
}

// A stream whose server stopped taking its samples: PipeWire, when its processing thread was
// held up long enough to miss cycles, may leave a stream out of its graph for good, playing
// nothing. It shows as a read position that has not moved since the last write although
// samples wait and the stream is not corked.
bool PulseOutput::Stalled(std::int64_t readFrame) const {
    return !corked_ && readFrame <= readAtLastWrite_ &&
           readFrame < queuedAt_ + static_cast<std::int64_t>(queued_.size()) &&
           std::chrono::steady_clock::now() - lastWriteAt_ > kStallTime;
}

void PulseOutput::NoServer() {
    if (!foundNoServer_.exchange(true, std::memory_order_acq_rel) && onNoServer_) {
        onNoServer_();
    }
}

bool PulseOutput::RequestIsFresh() const {
    return request_ && std::chrono::steady_clock::now() - request_->madeAt <= kLateStartLimit;
}

// Where the new clip goes depends on where the server reads now; one request is in flight
// at a time, and its answer writes whatever start is newest by then.
void PulseOutput::AskForReadPosition() {
    if (askedForReadPosition_) {
        return;
    }
    pa_operation* operation =
        Pulse().pa_stream_update_timing_info(stream_, &PulseOutput::OnTiming, this);
    if (operation == nullptr) {
        return;
    }
    Pulse().pa_operation_unref(operation);
    askedForReadPosition_ = true;
}

// A corked stream stands still, so a start from silence goes at once to where the server will
// read next; a question asked just before it tells where that was, for a later cut. A start
// while a clip sounds has to know where the server reads before it can write.
void PulseOutput::PlayRequest() {
    if (corked_ && !askedForReadPosition_) {
        StartFromSilence();
    } else {
        AskForReadPosition();
    }
}

void PulseOutput::StartFromSilence() {
    AskForReadPosition();
    lastStart_ = *request_;
    Splice samples{.head = {}, .body = request_->clip, .silence = 0};
    request_.reset();
    if (!askedForReadPosition_ ||
        Pulse().pa_stream_write(stream_, samples.body.data(), samples.body.size() * kFrameBytes,
                                nullptr, 0, PA_SEEK_RELATIVE_ON_READ) < 0) {
        return;
    }
    landingUnknown_ = true;
    Cork(false);
    queued_ = std::move(samples);
    Wrote();
    CheckForStallSoon();
}

// Whether the server has begun to play a start from silence is looked at once, a moment later:
// a stream it left standing is replaced then, and the start played on the new one.
void PulseOutput::CheckForStallSoon() {
    writesBeforeStallCheck_ = writes_;
    if (stallCheck_ != nullptr) {
        Pulse().pa_context_rttime_restart(context_, stallCheck_,
                                          Pulse().pa_rtclock_now() + kStallCheckDelay);
        return;
    }
    stallCheck_ = Pulse().pa_context_rttime_new(
        context_, Pulse().pa_rtclock_now() + kStallCheckDelay, &PulseOutput::OnStallCheckDue, this);
}

void PulseOutput::OnStallCheckDue(pa_mainloop_api* api, pa_time_event* event, const timeval*,
                                  void* self) {
    auto& output = *static_cast<PulseOutput*>(self);
    api->time_free(event);
    output.stallCheck_ = nullptr;
    if (output.stream_ == nullptr || output.corked_) {
        return;
    }
    pa_operation* operation = Pulse().pa_stream_update_timing_info(
        output.stream_, &PulseOutput::OnStallCheckTiming, self);
    if (operation != nullptr) {
        Pulse().pa_operation_unref(operation);
    }
}

void PulseOutput::OnStallCheckTiming(pa_stream* stream, int success, void* self) {
    auto& output = *static_cast<PulseOutput*>(self);
    const pa_timing_info* timing = Pulse().pa_stream_get_timing_info(stream);
    // Nothing to look at if another start came since, or the clip has already played out.
    if (stream != output.stream_ || !success || timing == nullptr || output.landingUnknown_ ||
        output.request_ || output.corked_ || output.writes_ != output.writesBeforeStallCheck_) {
        return;
    }
    if (timing->read_index / static_cast<std::int64_t>(kFrameBytes) <= output.queuedAt_) {
        output.request_ = output.lastStart_;
        output.ReplaceStream();
    }
}

void PulseOutput::ReplaceStream() {
    // A new stream is a new node in the server's graph; a waiting start goes to it.
    DropStream();
    state_ = State::Connecting;
    CreateStream();
}

void PulseOutput::OnTiming(pa_stream* stream, int success, void* self) {
    auto& output = *static_cast<PulseOutput*>(self);
    output.askedForReadPosition_ = false;
    if (stream != output.stream_) {
        return;
    }
    const pa_timing_info* timing = Pulse().pa_stream_get_timing_info(stream);
    if (!success || timing == nullptr) {
        output.request_.reset();
        if (std::exchange(output.landingUnknown_, false)) {
            // Where the last start went is unknown: a cut cannot fade it out.
            output.queued_ = {};
        }
        return;
    }
    const std::int64_t readFrame = timing->read_index / static_cast<std::int64_t>(kFrameBytes);
    if (std::exchange(output.landingUnknown_, false)) {
        // The answer to the question asked just before a start from silence. The uncork that
        // followed the question marks it out of date, but the read position it gives is where
        // the stream stood, and so where the clip went.
        output.queuedAt_ = readFrame;
        output.readAtLastWrite_ = readFrame;
    } else if (timing->read_index_corrupt) {
        // A cork went out after this answer was made: ask again.
        if (output.request_) {
            output.AskForReadPosition();
        }
        return;
    }
    if (!output.request_) {
        return;
    }
    if (output.Stalled(readFrame)) {
        output.ReplaceStream();
        return;
    }
    // The read position has moved on since the server reported it, for as long as the answer
    // took to get here and be handled, and will move on while the write travels back. An
    // answer from a server that hung for a while comes with a round trip as long as the hang,
    // during which it played nothing: taken as it is, it would put the clip seconds ahead.
    const pa_usec_t late = std::min<pa_usec_t>(
        Pulse().pa_timeval_age(&timing->timestamp) + 2 * timing->transport_usec, kMostLate);
    output.WriteRequest(readFrame, static_cast<std::int64_t>(late * kSampleRate / 1000000));
}

void PulseOutput::WriteRequest(std::int64_t readFrame, std::int64_t lateFrames) {
    // A corked stream (a start from silence that waited for an answer already asked for)
    // stands still at its read position, so the clip can go exactly there; a playing one has
    // moved on by the time the write arrives.
    std::int64_t at = corked_ ? readFrame : readFrame + lateFrames + std::int64_t{kCutMarginFrames};
    // A start within the margin of the previous one replaces that one whole.
    at = std::max(at, queuedAt_);
    const auto from = static_cast<std::size_t>(at - queuedAt_);
    const std::size_t stillQueued = from < queued_.size() ? queued_.size() - from : 0;
    Splice samples =
        SpliceOver(SamplesOf(queued_, from, kFadeFrames), stillQueued, request_->clip, kFadeFrames);
    request_.reset();
    if (!Write(samples, at)) {
        return;
    }
    if (corked_) {
        Cork(false);
    }
    queued_ = std::move(samples);
    queuedAt_ = at;
    readAtLastWrite_ = readFrame;
    Wrote();
}

// The splice goes to the server in pieces, each following on from the one before. libpulse
// copies each piece straight into memory it shares with the server, and the server holds a
// piece there until the last of it has played (and a while longer, for rewinds): in small
// pieces, a clip cut short keeps only what it played of that memory in use, not the whole
// clip's. The first piece is longer, because until the second arrives the server plays on
// from what the first holds, and a busy server may be held up between them.
bool PulseOutput::Write(const Splice& samples, std::optional<std::int64_t> at) {
    static constexpr Sample kSilence[kWriteFrames] = {};
    const std::vector<Sample> first = SamplesOf(samples, 0, kFirstWriteFrames);
    if (Pulse().pa_stream_write(stream_, first.data(), first.size() * kFrameBytes, nullptr,
                                at ? *at * static_cast<std::int64_t>(kFrameBytes) : 0,
                                at ? PA_SEEK_ABSOLUTE : PA_SEEK_RELATIVE_ON_READ) < 0) {
        return false;
    }
    const std::size_t clipEnd = samples.head.size() + samples.body.size();
    for (std::size_t done = first.size(); done < samples.size();) {
        const Sample* piece =
            done < clipEnd ? samples.body.data() + (done - samples.head.size()) : kSilence;
        const std::size_t frames =
            std::min(kWriteFrames, (done < clipEnd ? clipEnd : samples.size()) - done);
        if (Pulse().pa_stream_write(stream_, piece, frames * kFrameBytes, nullptr, 0,
                                    PA_SEEK_RELATIVE) < 0) {
            return false;
        }
        done += frames;
    }
    return true;
}

void PulseOutput::Wrote() {
    lastWriteAt_ = std::chrono::steady_clock::now();
    ++writes_;
    if (!draining_) {
        DrainThenCork();
    }
}

void PulseOutput::Cork(bool cork) {
    pa_operation* operation = Pulse().pa_stream_cork(stream_, cork ? 1 : 0, nullptr, nullptr);
    if (operation != nullptr) {
        Pulse().pa_operation_unref(operation);
    }
    corked_ = cork;
}

// The server answers a drain once it has played everything written, its last fraction of a
// cycle included, which a server otherwise holds back for more data. That answer is the one
// thing of ours that runs after a clip: it corks the stream, so that neither the server nor
// this process does anything for it until the next start.
void PulseOutput::DrainThenCork() {
    pa_operation* operation = Pulse().pa_stream_drain(stream_, &PulseOutput::OnDrained, this);
    if (operation == nullptr) {
        return;
    }
    Pulse().pa_operation_unref(operation);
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
    } else if (success && !output.corked_) {
        output.Cork(true);
    }
}

} // namespace vcl::services
