// What a backend's driver hands the rules, in terms both backends can give.
#pragma once

#include "vcl/Controls.h"

#include <cstdint>
#include <ios>
#include <ostream>
#include <string>

// A colour as a backend shows it: the value a peer holds, or a pixel's RGB.
struct Paint {
    std::uint32_t value = 0;
    Paint() = default;
    Paint(std::uint32_t v) : value(v) {}
    Paint(std::int32_t v) : value(static_cast<std::uint32_t>(v)) {}
    bool operator==(const Paint&) const = default;
};
inline void PrintTo(const Paint& paint, std::ostream* out) {
    *out << "0x" << std::hex << paint.value << std::dec;
}

// Where a colour is looked at: the main window's client area, or behind one of its controls.
struct Surface {
    enum Kind { Client, BehindControl } kind;
    const vcl::TControl* control = nullptr;
};

struct ErrorBoxShown {
    std::string caption, text;
    bool operator==(const ErrorBoxShown&) const = default;
};
inline void PrintTo(const ErrorBoxShown& box, std::ostream* out) {
    *out << "error box \"" << box.caption << "\": \"" << box.text << "\"";
}

// How a run of the application went: whether Run returned, and whether an event queued after
// the run's actions was still handled.
struct RunResult {
    bool returned = false;
    bool laterEventHandled = false;
};
