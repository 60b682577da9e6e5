#include "services/sound/FallbackOutput.h"

#include <dlfcn.h>

namespace vcl::services {

FallbackOutput::FallbackOutput(OutputListener& listener) : listener_(listener) {
    const std::lock_guard lock(mutex_);
    WantOpen();
}

FallbackOutput::~FallbackOutput() {
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
    }
    // The device's code lives in the module: it goes first, and the module stays loaded
    // (SDL may have threads and handlers of its own in there until the process ends).
    device_.reset();
}

bool FallbackOutput::Start(std::span<const Sample> clip) {
    // The worker holds the mutex only for moments, never while it opens a device.
    const std::lock_guard lock(mutex_);
    if (state_ == State::Open && !device_->IsLost()) {
        device_->Start(clip);
        listener_.Sounded();
        return true;
    }
    request_ = Request{clip, std::chrono::steady_clock::now()};
    if (state_ == State::Open) {
        state_ = State::Closed;
    }
    if (state_ == State::Closed) {
        WantOpen();
    }
    return false;
}

void FallbackOutput::WantOpen() {
    state_ = State::Opening;
    openWanted_ = true;
    if (!worker_.joinable()) {
        worker_ = std::jthread([this](std::stop_token stop) { Work(stop); });
    }
    wake_.notify_one();
}

void FallbackOutput::Work(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (wake_.wait(lock, stop, [this] { return openWanted_; })) {
        openWanted_ = false;
        // State is Opening: no start touches the device until this is done.
        lock.unlock();
        bool opened = false;
        if (device_ || LoadDevice()) {
            device_->Close();
            opened = device_->Open();
        }
        lock.lock();
        state_ = opened ? State::Open : State::Closed;
        if (opened && request_ &&
            std::chrono::steady_clock::now() - request_->madeAt <= kLateStartLimit) {
            device_->Start(request_->clip);
            listener_.Sounded();
        } else if (!opened && request_) {
            // This output serves where no sound server answers.
            listener_.Silent("no sound server answers, and no sound device can be opened");
        }
        request_.reset();
    }
    if (device_) {
        device_->ThreadEnds();
    }
}

bool FallbackOutput::LoadDevice() {
    if (module_ == nullptr) {
        // Found beside the executable through its run path.
        module_ = dlopen(kFallbackModuleName, RTLD_NOW | RTLD_LOCAL);
    }
    if (module_ == nullptr) {
        return false;
    }
    using Create = FallbackDevice* (*)();
    const auto create = reinterpret_cast<Create>(dlsym(module_, kFallbackEntryPoint));
    if (create == nullptr) {
        return false;
    }
    device_.reset(create());
    return device_ != nullptr;
}

} // namespace vcl::services
