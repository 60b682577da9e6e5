#include "vcl/qt/DisplayCheck.h"

#include <cstdlib>
#include <string_view>
#include <xcb/xcb.h>

namespace vcl::qt {

namespace {

std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// QT_QPA_PLATFORM holds a platform name, possibly with ":options" after it, or a list of
// them separated by ";" that Qt tries in turn. Only a lone xcb (or no choice at all, which is
// xcb on this desktop) is certain to need an X display.
bool QtWouldUseX11(std::string_view platform) {
    if (platform.empty()) {
        return true;
    }
    if (platform.find(';') != std::string_view::npos) {
        return false;
    }
    return platform.substr(0, platform.find(':')) == "xcb";
}

std::string CannotOpen(std::string_view display, std::string_view reason = {}) {
    std::string message = "cannot open display \"" + std::string(display) + "\"";
    if (!reason.empty()) {
        message += ": " + std::string(reason);
    }
    return message;
}

} // namespace

DisplayCheck::DisplayCheck(const std::optional<std::string>& platformChoice,
                           const std::optional<std::string>& displayChoice) {
    std::string_view platform = platformChoice ? *platformChoice : Environment("QT_QPA_PLATFORM");
    if (!QtWouldUseX11(platform)) {
        return;
    }
    std::string_view display = displayChoice ? *displayChoice : Environment("DISPLAY");
    if (display.empty()) {
        // With no platform named, Qt tries Wayland first where there is a Wayland display.
        if (platform.empty() && !Environment("WAYLAND_DISPLAY").empty()) {
            return;
        }
        problem_ = std::getenv("DISPLAY") ? "no display: DISPLAY is empty"
                                          : "no display: DISPLAY is not set";
        return;
    }
    // A local socket that is refused costs well under a millisecond, an X server that answers
    // one round trip. libxcb checks the screen number only when it is asked where to put it.
    std::string name(display);
    int screen = 0;
    connection_ = xcb_connect(name.c_str(), &screen);
    switch (xcb_connection_has_error(connection_)) {
    case 0:
        return;
    case XCB_CONN_CLOSED_PARSE_ERR:
        problem_ = CannotOpen(display, "not a display name");
        break;
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        problem_ = CannotOpen(display, "no such screen");
        break;
    default:
        problem_ = CannotOpen(display);
        break;
    }
    Release();
}

DisplayCheck::~DisplayCheck() {
    Release();
}

void DisplayCheck::Release() {
    if (connection_) {
        xcb_disconnect(connection_);
    }
    connection_ = nullptr;
}

} // namespace vcl::qt
