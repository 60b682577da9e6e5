// The device of the fallback output, for a machine where no sound server answers. It lives
// in a module of its own (SDL and what SDL pulls in), loaded only when it is needed, so that
// a normal run pays nothing for it.
#pragma once

#include "services/sound/ClipFormat.h"

#include <span>

namespace vcl::services {

class FallbackDevice {
public:
    virtual ~FallbackDevice() = default;

    // Opens the device and starts it playing silence; may take a while, so the caller is a
    // worker thread. False when there is no device.
    virtual bool Open() = 0;
    // True when the open device went away; it must then be closed and opened again.
    virtual bool IsLost() = 0;
    virtual void Close() = 0;
    // Starts the clip at the next period, fading out the one still sounding. Returns at once.
    virtual void Start(std::span<const Sample> clip) = 0;
    // Called last by a thread of the caller's that used the device: frees what the device's
    // library keeps for that thread, which it would not free by itself when the thread ends.
    virtual void ThreadEnds() = 0;
};

// The module's one entry point; the caller owns the result.
extern "C" FallbackDevice* TonellaCreateFallbackDevice();
inline constexpr const char* kFallbackModuleName = "libtonella_fallback_output.so";
inline constexpr const char* kFallbackEntryPoint = "TonellaCreateFallbackDevice";

} // namespace vcl::services
