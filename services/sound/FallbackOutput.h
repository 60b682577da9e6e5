// The sound output for a machine where no sound server answers (or where SDL's drivers were
// asked for by name): a FallbackDevice loaded from its module. Opening the device, at once
// and again after it went away, happens on a worker thread of this class, so a start never
// waits for a device.
#pragma once

#include "services/sound/AudioOutput.h"
#include "services/sound/FallbackDevice.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace vcl::services {

class FallbackOutput : public AudioOutput {
public:
    explicit FallbackOutput(OutputListener& listener);
    ~FallbackOutput() override;
    FallbackOutput(const FallbackOutput&) = delete;
    FallbackOutput& operator=(const FallbackOutput&) = delete;

    bool Start(std::span<const Sample> clip) override;

private:
    enum class State { Closed, Opening, Open };
    struct Request {
        std::span<const Sample> clip;
        std::chrono::steady_clock::time_point madeAt;
    };

    // With the mutex held.
    void WantOpen();
    void Work(std::stop_token stop);
    bool LoadDevice();

    OutputListener& listener_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    State state_ = State::Closed;
    bool openWanted_ = false;
    std::optional<Request> request_;
    void* module_ = nullptr;
    std::unique_ptr<FallbackDevice> device_;
    // Last member: it stops and joins before the rest goes away.
    std::jthread worker_;
};

} // namespace vcl::services
