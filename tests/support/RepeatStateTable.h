// The repeat rule of the main window as a table: which of Timer1..Timer6 run after each press,
// tick and toggle of the box, and which clip each starts (checked by tests/rules/RepeatRule.cpp).
#pragma once

#include "forms/e.h"

#include <array>

namespace repeat_rule {

using Enabled = std::array<bool, 6>;

enum class Event { PressTicked, PressClear, Tick, ToggleBox };

struct Step {
    Event event;
    int string;       // the string pressed or ticking
    Enabled after;    // Timer1..Timer6 afterwards
    const char* clip; // the clip started, if any
};

constexpr Enabled kIdle{};
constexpr Enabled Repeating(int n) {
    Enabled e{};
    e[n - 1] = true;
    return e;
}

inline constexpr Step kSteps[] = {
    {Event::PressClear, 4, kIdle, "CLIP4"},         // box clear: one clip, no timer
    {Event::PressTicked, 1, Repeating(1), "CLIP1"}, // Idle -> Repeating(1)
    {Event::Tick, 1, Repeating(1), "CLIP1"},        // a tick only restarts the clip
    {Event::PressTicked, 1, Repeating(1), "CLIP1"}, // same string: stays
    {Event::PressTicked, 3, Repeating(3), "CLIP3"}, // another string: moves
    {Event::ToggleBox, 0, Repeating(3), nullptr},   // clearing the box changes nothing
    {Event::Tick, 3, Repeating(3), "CLIP3"},
    {Event::PressClear, 6, kIdle, "CLIP6"}, // a press with the box clear ends it
    {Event::ToggleBox, 0, kIdle, nullptr},  // ticking it starts nothing
    {Event::PressTicked, 6, Repeating(6), "CLIP6"},
    {Event::PressTicked, 2, Repeating(2), "CLIP2"},
    {Event::PressTicked, 5, Repeating(5), "CLIP5"},
    {Event::PressClear, 5, kIdle, "CLIP5"}, // same string with the box clear
};

// The main window's timer and button of string n (1..6).
inline vcl::TTimer* StringTimer(int n) {
    vcl::TTimer* timers[] = {Form1->Timer1, Form1->Timer2, Form1->Timer3,
                             Form1->Timer4, Form1->Timer5, Form1->Timer6};
    return timers[n - 1];
}
inline vcl::TButton* StringButton(int n) {
    vcl::TButton* buttons[] = {Form1->Button1, Form1->Button2, Form1->Button3,
                               Form1->Button4, Form1->Button5, Form1->Button6};
    return buttons[n - 1];
}

// Which of Timer1..Timer6 are enabled.
inline Enabled EnabledTimers() {
    Enabled e{};
    for (int n = 1; n <= 6; ++n) {
        e[n - 1] = StringTimer(n)->Enabled;
    }
    return e;
}

} // namespace repeat_rule
