#include "vcl/linux/sound/PulseVoice.h"

#include "vcl/linux/sound/PulseLibrary.h"

#include <algorithm>
#include <utility>

namespace vcl::services {
namespace {

constexpr std::size_t kFrameBytes = sizeof(Sample);
constexpr int kSampleRate = AudioOutput::kSampleRate;
constexpr std::size_t kFadeFrames = AudioOutput::kFadeFrames;

// Only ever called once the library has been found: no stream is made without it.
const PulseLibrary& Pulse() {
    return *PulseLibrary::Get();
}

std::uint32_t Bytes(double seconds) {
    return static_cast<std::uint32_t>(seconds * kSampleRate) * kFrameBytes;
}

std::chrono::microseconds FramesTime(std::int64_t frames) {
    return std::chrono::microseconds(frames * 1'000'000 / kSampleRate);
}

} // namespace

PulseVoice::PulseVoice(std::function<void()> onFailed) : onFailed_(std::move(onFailed)) {}

PulseVoice::~PulseVoice() {
    Drop();
}

void PulseVoice::Create(pa_context* context, pa_mainloop_api* api) {
    context_ = context;
    api_ = api;
    const pa_sample_spec format{PA_SAMPLE_S16NE, kSampleRate, 1};
    pa_channel_map map;
    Pulse().pa_channel_map_init_mono(&map);
    stream_ = Pulse().pa_stream_new(context_, "Note", &format, &map);
    if (stream_ == nullptr) {
        onFailed_();
        return;
    }
    Pulse().pa_stream_set_state_callback(stream_, &PulseVoice::OnStreamState, this);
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
        onFailed_();
    }
}

void PulseVoice::OnStreamState(pa_stream* stream, void* self) {
    auto& voice = *static_cast<PulseVoice*>(self);
    switch (Pulse().pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        voice.ready_ = true;
        if (voice.RequestIsFresh()) {
            voice.PlayRequest();
        } else {
            voice.request_.reset();
        }
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        voice.onFailed_();
        break;
    default:
        break;
    }
}

void PulseVoice::Drop() {
    if (stallCheck_ != nullptr) {
        api_->time_free(stallCheck_);
        stallCheck_ = nullptr;
    }
    // The member is cleared before libpulse is called: anything that calls back in from
    // there finds nothing left to release.
    if (pa_stream* stream = std::exchange(stream_, nullptr)) {
        Pulse().pa_stream_set_state_callback(stream, nullptr, nullptr);
        Pulse().pa_stream_disconnect(stream);
        Pulse().pa_stream_unref(stream);
    }
    ready_ = false;
    corked_ = true;
    askedForReadPosition_ = false;
    draining_ = false;
    landingUnknown_ = false;
    fadedOutBy_.reset();
    queued_ = {};
    queuedAt_ = 0;
    readAtLastWrite_ = -1;
}

std::uint32_t PulseVoice::Index() const {
    static_assert(kNoIndex == PA_INVALID_INDEX);
    return ready_ ? Pulse().pa_stream_get_index(stream_) : kNoIndex;
}

bool PulseVoice::Quiet() const {
    return ready_ && !request_ && !askedForReadPosition_ &&
           (corked_ || (fadedOutBy_ && std::chrono::steady_clock::now() >= *fadedOutBy_));
}

void PulseVoice::Play(Request request) {
    // The newest start wins: one that has not been written yet is replaced.
    request_ = request;
    if (ready_) {
        PlayRequest();
    }
}

void PulseVoice::FadeOut() {
    // A start still waiting here is dropped: a newer one plays elsewhere.
    request_.reset();
    if (!ready_ || corked_ || fadedOutBy_) {
        return;
    }
    request_ = Request{{}, std::chrono::steady_clock::now()};
    AskForReadPosition();
}

// A stream whose server stopped taking its samples: PipeWire, when its processing thread was
// held up long enough to miss cycles, may leave a stream out of its graph for good, playing
// nothing. It shows as a read position that has not moved since the last write although
// samples wait and the stream is not corked.
bool PulseVoice::Stalled(std::int64_t readFrame) const {
    return !corked_ && readFrame <= readAtLastWrite_ &&
           readFrame < queuedAt_ + static_cast<std::int64_t>(queued_.size()) &&
           std::chrono::steady_clock::now() - lastWriteAt_ > kStallTime;
}

bool PulseVoice::RequestIsFresh() const {
    return request_ &&
           std::chrono::steady_clock::now() - request_->madeAt <= AudioOutput::kLateStartLimit;
}

// Where the new clip goes depends on where the server reads now; one request is in flight
// at a time, and its answer writes whatever start is newest by then.
void PulseVoice::AskForReadPosition() {
    if (askedForReadPosition_) {
        return;
    }
    pa_operation* operation =
        Pulse().pa_stream_update_timing_info(stream_, &PulseVoice::OnTiming, this);
    if (operation == nullptr) {
        return;
    }
    Pulse().pa_operation_unref(operation);
    askedForReadPosition_ = true;
}

// A corked stream stands still, so a start from silence goes at once to where the server will
// read next; a question asked just before it tells where that was, for a later cut. A start
// while a clip sounds has to know where the server reads before it can write. A faded-out
// clip that has played its fade but not yet drained is stopped and dropped, so that the start
// begins from silence.
void PulseVoice::PlayRequest() {
    if (request_->clip.empty()) {
        // A fade-out: on a corked stream nothing sounds to fade.
        if (corked_) {
            request_.reset();
        } else {
            AskForReadPosition();
        }
        return;
    }
    if (fadedOutBy_ && !askedForReadPosition_) {
        SilenceFadedClip();
    }
    if (corked_ && !askedForReadPosition_) {
        StartFromSilence();
    } else {
        AskForReadPosition();
    }
}

void PulseVoice::SilenceFadedClip() {
    Cork(true);
    Flush();
    fadedOutBy_.reset();
    queued_ = {};
    queuedAt_ = 0;
    readAtLastWrite_ = -1;
}

void PulseVoice::StartFromSilence() {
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
void PulseVoice::CheckForStallSoon() {
    writesBeforeStallCheck_ = writes_;
    if (stallCheck_ != nullptr) {
        Pulse().pa_context_rttime_restart(context_, stallCheck_,
                                          Pulse().pa_rtclock_now() + kStallCheckDelay);
        return;
    }
    stallCheck_ = Pulse().pa_context_rttime_new(
        context_, Pulse().pa_rtclock_now() + kStallCheckDelay, &PulseVoice::OnStallCheckDue, this);
}

void PulseVoice::OnStallCheckDue(pa_mainloop_api* api, pa_time_event* event, const timeval*,
                                 void* self) {
    auto& voice = *static_cast<PulseVoice*>(self);
    api->time_free(event);
    voice.stallCheck_ = nullptr;
    if (voice.stream_ == nullptr || voice.corked_) {
        return;
    }
    pa_operation* operation =
        Pulse().pa_stream_update_timing_info(voice.stream_, &PulseVoice::OnStallCheckTiming, self);
    if (operation != nullptr) {
        Pulse().pa_operation_unref(operation);
    }
}

void PulseVoice::OnStallCheckTiming(pa_stream* stream, int success, void* self) {
    auto& voice = *static_cast<PulseVoice*>(self);
    const pa_timing_info* timing = Pulse().pa_stream_get_timing_info(stream);
    // Nothing to look at if another start (or a fade-out) came since, or the clip has already
    // played out.
    if (stream != voice.stream_ || !success || timing == nullptr || voice.landingUnknown_ ||
        voice.request_ || voice.corked_ || voice.fadedOutBy_ ||
        voice.writes_ != voice.writesBeforeStallCheck_) {
        return;
    }
    if (timing->read_index / static_cast<std::int64_t>(kFrameBytes) <= voice.queuedAt_) {
        voice.request_ = voice.lastStart_;
        voice.ReplaceStream();
    }
}

void PulseVoice::ReplaceStream() {
    // A new stream is a new node in the server's graph; a waiting start goes to it.
    std::optional<Request> waiting = std::move(request_);
    Drop();
    request_ = std::move(waiting);
    Create(context_, api_);
}

void PulseVoice::OnTiming(pa_stream* stream, int success, void* self) {
    auto& voice = *static_cast<PulseVoice*>(self);
    voice.askedForReadPosition_ = false;
    if (stream != voice.stream_) {
        return;
    }
    const pa_timing_info* timing = Pulse().pa_stream_get_timing_info(stream);
    if (!success || timing == nullptr) {
        voice.request_.reset();
        if (std::exchange(voice.landingUnknown_, false)) {
            // Where the last start went is unknown: a cut cannot fade it out.
            voice.queued_ = {};
        }
        return;
    }
    const std::int64_t readFrame = timing->read_index / static_cast<std::int64_t>(kFrameBytes);
    if (std::exchange(voice.landingUnknown_, false)) {
        // The answer to the question asked just before a start from silence. The uncork that
        // followed the question marks it out of date, but the read position it gives is where
        // the stream stood, and so where the clip went.
        voice.queuedAt_ = readFrame;
        voice.readAtLastWrite_ = readFrame;
    } else if (timing->read_index_corrupt) {
        // A cork went out after this answer was made: ask again.
        if (voice.request_) {
            voice.AskForReadPosition();
        }
        return;
    }
    if (!voice.request_) {
        return;
    }
    if (voice.Stalled(readFrame)) {
        voice.ReplaceStream();
        return;
    }
    // The read position has moved on since the server reported it, for as long as the answer
    // took to get here and be handled, and will move on while the write travels back. An
    // answer from a server that hung for a while comes with a round trip as long as the hang,
    // during which it played nothing: taken as it is, it would put the clip seconds ahead.
    const pa_usec_t late = std::min<pa_usec_t>(
        Pulse().pa_timeval_age(&timing->timestamp) + 2 * timing->transport_usec, kMostLate);
    voice.WriteRequest(readFrame, static_cast<std::int64_t>(late * kSampleRate / 1000000));
}

void PulseVoice::WriteRequest(std::int64_t readFrame, std::int64_t lateFrames) {
    // A corked stream (a start from silence that waited for an answer already asked for)
    // stands still at its read position, so the clip can go exactly there; a playing one has
    // moved on by the time the write arrives.
    std::int64_t at = corked_ ? readFrame : readFrame + lateFrames + std::int64_t{kCutMarginFrames};
    // A start within the margin of the previous one replaces that one whole.
    at = std::max(at, queuedAt_);
    const auto from = static_cast<std::size_t>(at - queuedAt_);
    const std::size_t stillQueued = from < queued_.size() ? queued_.size() - from : 0;
    const bool fadeOut = request_->clip.empty();
    Splice samples =
        SpliceOver(SamplesOf(queued_, from, kFadeFrames), stillQueued, request_->clip, kFadeFrames);
    request_.reset();
    if (fadeOut) {
        samples.silence = 0;
    }
    if (samples.size() == 0) {
        // A fade-out with nothing left to fade: the clip has played out, or where it went is
        // unknown. Stopping the stream ends it either way.
        Cork(true);
        return;
    }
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
    if (fadeOut) {
        // Nothing is queued past the fade: once the server has read past it, the stream may
        // start the next clip from silence.
        fadedOutBy_ = lastWriteAt_ +
                      FramesTime(at + std::int64_t{kFadeFrames} - readFrame - lateFrames) +
                      kFadeSettleTime;
    } else {
        fadedOutBy_.reset();
    }
}

// The splice goes to the server in pieces, each following on from the one before. libpulse
// copies each piece straight into memory it shares with the server, and the server holds a
// piece there until the last of it has played (and a while longer, for rewinds): in small
// pieces, a clip cut short keeps only what it played of that memory in use, not the whole
// clip's. The first piece is longer, because until the second arrives the server plays on
// from what the first holds, and a busy server may be held up between them.
bool PulseVoice::Write(const Splice& samples, std::optional<std::int64_t> at) {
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

void PulseVoice::Wrote() {
    lastWriteAt_ = std::chrono::steady_clock::now();
    ++writes_;
    if (!draining_) {
        DrainThenCork();
    }
}

void PulseVoice::Cork(bool cork) {
    pa_operation* operation = Pulse().pa_stream_cork(stream_, cork ? 1 : 0, nullptr, nullptr);
    if (operation != nullptr) {
        Pulse().pa_operation_unref(operation);
    }
    corked_ = cork;
    if (cork) {
        fadedOutBy_.reset();
    }
}

// The server answers a drain once it has played everything written, its last fraction of a
// cycle included, which a server otherwise holds back for more data. That answer is the one
// thing of ours that runs after a clip: it corks the stream, so that neither the server nor
// this process does anything for it until the next start.
void PulseVoice::DrainThenCork() {
    pa_operation* operation = Pulse().pa_stream_drain(stream_, &PulseVoice::OnDrained, this);
    if (operation == nullptr) {
        return;
    }
    Pulse().pa_operation_unref(operation);
    draining_ = true;
    drainedWrites_ = writes_;
}

void PulseVoice::OnDrained(pa_stream* stream, int success, void* self) {
    auto& voice = *static_cast<PulseVoice*>(self);
    if (stream != voice.stream_) {
        return;
    }
    voice.draining_ = false;
    if (voice.writes_ != voice.drainedWrites_) {
        // A start came in meanwhile: wait for the end of that one instead.
        voice.DrainThenCork();
    } else if (success && !voice.corked_) {
        voice.Cork(true);
        // A clip cut short, by a fade-out or by a start written over it, leaves its unplayed
        // rest past the last write in the server's queue, where it is never played but holds
        // its blocks of the shared memory until written over: let it go now.
        voice.Flush();
    }
}

void PulseVoice::Flush() {
    pa_operation* operation = Pulse().pa_stream_flush(stream_, nullptr, nullptr);
    if (operation != nullptr) {
        Pulse().pa_operation_unref(operation);
    }
}

} // namespace vcl::services
