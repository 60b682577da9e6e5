// Whether the X display Qt would open can be reached, checked before Qt starts: Qt's own
// failure there is an abort with advice about reinstalling its plugins.
#pragma once

#include <optional>
#include <string>

struct xcb_connection_t;

namespace vcl::qt {

class DisplayCheck {
public:
    // Checks at once. Only the X11 case is judged: a platform other than xcb named in
    // QT_QPA_PLATFORM, or a Wayland display with no DISPLAY and no platform named, is left to
    // Qt. platform and display are the command line's -platform and -display, which Qt takes
    // over QT_QPA_PLATFORM and DISPLAY.
    DisplayCheck(const std::optional<std::string>& platform = std::nullopt,
                 const std::optional<std::string>& display = std::nullopt);
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

    // Why the program cannot show its windows, as one line naming the display, or an empty
    // string when Qt may go ahead.
    const std::string& Problem() const { return problem_; }

    // Drops the check's connection to the display; call it once Qt has its own. Held until
    // then, it keeps an X server that has no other client from resetting (or, started with
    // -terminate, from ending) between the check and Qt's connection.
    void Release();

private:
    xcb_connection_t* connection_ = nullptr;
    std::string problem_;
};

} // namespace vcl::qt
