// Qt ends the process with an abort (a qFatal in its platform plugin loader) when no window
// platform it tries can be started: a platform it has no plugin for, a Wayland display with no
// Wayland plugin, a display its plugin cannot open. While QApplication is being constructed
// the guard holds Qt's messages back; a fatal one becomes one line on stderr naming the problem
// and exit status 1, the others go on to the usual output once Qt has started.
#pragma once

#include <optional>
#include <string>

namespace vcl::qt {

class PlatformStartGuard {
public:
    // platform: the value of -platform when given, which Qt takes over QT_QPA_PLATFORM.
    PlatformStartGuard(std::string programName, std::optional<std::string> platform);
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;

    // Qt has started: puts the previous message handler back and passes the held messages on.
    void Release();

private:
    bool active_ = false;
};

} // namespace vcl::qt
