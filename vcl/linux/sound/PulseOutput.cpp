#include "vcl/linux/sound/PulseOutput.h"

#include "vcl/linux/sound/PulseLibrary.h"

#include <utility>

namespace vcl::services {
namespace {

// Only ever called once the library has been found: a PulseOutput without it has no main loop.
const PulseLibrary& Pulse() {
    return *PulseLibrary::Get();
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

PulseOutput::PulseOutput(std::function<void()> onNoServer)
    : voices_{{PulseVoice([this] { Disconnect(); }), PulseVoice([this] { Disconnect(); })}},
      onNoServer_(std::move(onNoServer)) {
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
    const PulseVoice::Request request{clip, std::chrono::steady_clock::now()};
    switch (state_) {
    case State::Ready:
        return Play(request);
    case State::Disconnected:
        waiting_ = request;
        Connect();
        return false;
    case State::Connecting:
        // The newest start wins.
        waiting_ = request;
        return false;
    }
    return false;
}

// A clip still sounding would make the new one wait for a cut, which must first learn where
// the server reads: on the other stream, quiet, the new clip goes out at once.
bool PulseOutput::Play(PulseVoice::Request request) {
    PulseVoice& sounding = voices_[current_];
    PulseVoice& quiet = voices_[1 - current_];
    bool taken = true;
    if (!sounding.Quiet() && quiet.Quiet()) {
        current_ = 1 - current_;
        quiet.Play(request);
        sounding.FadeOut();
    } else {
        sounding.Play(request);
        taken = sounding.Ready();
    }
    // After the start has gone out, so as not to hold it up.
    mirror_.Check();
    return taken;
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
    case PA_CONTEXT_READY: {
        output.state_ = State::Ready;
        output.mirror_.Watch(context);
        for (PulseVoice& voice : output.voices_) {
            voice.Create(context, Pulse().pa_threaded_mainloop_get_api(output.loop_));
            if (output.state_ != State::Ready) {
                return;
            }
        }
        // The start waits on its stream until that is ready, if it is still fresh by then.
        if (std::optional<PulseVoice::Request> waiting = std::exchange(output.waiting_, {})) {
            output.Play(*waiting);
        }
        break;
    }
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

void PulseOutput::Disconnect() {
    mirror_.Forget();
    for (PulseVoice& voice : voices_) {
        voice.Drop();
    }
    // The member is cleared before libpulse is called: anything that calls back in from
    // there finds nothing left to release.
    if (pa_context* context = std::exchange(context_, nullptr)) {
        Pulse().pa_context_set_state_callback(context, nullptr, nullptr);
        Pulse().pa_context_disconnect(context);
        Pulse().pa_context_unref(context);
    }
    state_ = State::Disconnected;
}

void PulseOutput::NoServer() {
    if (!foundNoServer_.exchange(true, std::memory_order_acq_rel) && onNoServer_) {
        onNoServer_();
    }
}

} // namespace vcl::services
