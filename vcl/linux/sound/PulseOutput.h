// The sound output through the desktop's sound server: PulseAudio, or PipeWire's pulse
// server, spoken to with libpulse's threaded main loop.
//
// A start hands the whole clip to the server in one write, so the server, not a thread of
// ours, keeps the note going. It plays on one of two streams: a start while a clip sounds
// goes to the other, quiet stream, where it begins at once, and the sounding clip fades out
// on its own stream a moment later. Where neither stream is quiet (starts in quick
// succession), the new clip is written over the sounding one's queued rest instead. What the
// user sets for one stream in the desktop's mixer is set for the other too.
//
// The calling thread never waits for the server: it only takes the main loop's lock for a
// moment, while connecting, the server's answers and its failures are handled on the main
// loop's own thread. A connection that was lost is made again by the next start, which then
// sounds as soon as the connection is up.
#pragma once

#include "vcl/linux/sound/AudioOutput.h"
#include "vcl/linux/sound/PulseVoice.h"
#include "vcl/linux/sound/StreamSettingsMirror.h"

#include <array>
#include <atomic>
#include <functional>
#include <optional>

struct pa_context;
struct pa_threaded_mainloop;

namespace vcl::services {

class PulseOutput : public AudioOutput {
public:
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

    static void OnContextState(pa_context* context, void* self);

    // All of these run with the main loop's lock held.
    void Connect();
    void Disconnect();
    bool Play(PulseVoice::Request request);
    void NoServer();

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    State state_ = State::Disconnected;
    int attempts_ = 0;
    // A start asked for while connecting, played once the connection is up if still fresh.
    std::optional<PulseVoice::Request> waiting_;
    std::array<PulseVoice, 2> voices_;
    StreamSettingsMirror mirror_{[this](std::size_t n) { return voices_[n].Index(); }};
    // The voice that was given the newest start.
    std::size_t current_ = 0;
    std::atomic<bool> foundNoServer_{false};
    std::function<void()> onNoServer_;
};

} // namespace vcl::services
