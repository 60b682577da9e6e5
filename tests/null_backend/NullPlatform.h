// The null platform as tests see it: what each native counterpart holds, input sent as the
// platform sends it, a clock that moves only when told, and the application's event loop.
// Nothing is drawn and nothing runs by itself: every event is one of these calls.
#pragma once

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vcl::null {

enum class ControlKind { Form, Button, Label, CheckBox, GroupBox };

struct Bounds {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Bounds&) const = default;
};

// What a control's native counterpart holds: the last value the layer gave it for each
// property, or what the platform changed itself (a check box's state on a click).
struct ControlState {
    ControlKind kind = ControlKind::Button;
    Bounds bounds; // a form's: its position and client size
    String caption;
    TFont font;
    TColor color = clBtnFace;
    bool visible = true; // a form's window starts hidden
    bool enabled = true;
    TCursor cursor = TCursor::crDefault;
    bool checked = false;
    String hint;
    // A label's: the control it names, and whether it is a link.
    const TControl* focusControl = nullptr;
    bool link = false;
    // How many calls set one of the values above, whether or not it changed.
    int updates = 0;
};

// What a form's window holds besides.
struct FormState {
    bool sizeable = true, minimize = true, maximize = true, systemMenu = true;
    // The menu its bar was last built from (nullptr for none), and how often it was built.
    const TMainMenu* menu = nullptr;
    int menuBuilds = 0;
    std::vector<const TControl*> tabOrder;
    // The control the window gives the focus to, kept while the window is inactive.
    const TControl* focus = nullptr;
    bool active = false;
    // The state the window was last shown in.
    TWindowState shownAs = TWindowState::wsNormal;
    // The form whose window this one belongs to.
    const TCustomForm* owner = nullptr;
};

struct MenuItemState {
    String caption;
    bool checked = false;
    bool checkable = false;
    bool enabled = true;
    bool visible = true;
    // Whether the item is on its form's present menu bar (a rebuilt bar drops the old items).
    bool onMenuBar = false;
    int updates = 0;
};

struct TimerState {
    bool running = false;
    unsigned interval = 0;
    std::uint64_t due = 0; // the clock's time of the next tick, while running
};

struct ErrorBox {
    String caption;
    String text;
    bool operator==(const ErrorBox&) const = default;
};

// Each reader throws std::logic_error for an object with no null peer.
const ControlState& StateOf(const TControl& control);
const FormState& FormStateOf(const TCustomForm& form);
MenuItemState MenuItemStateOf(const TMenuItem& item);
// A timer that never started has no native timer: not running.
TimerState TimerStateOf(const TTimer& timer);
// The window the desktop has active, nullptr for none.
const TCustomForm* ActiveForm();

// The application's title as the platform was given it, and every error box shown so far.
const String& Title();
// The application icon the layer gave the platform, as an icon file; empty if none.
const std::vector<std::uint8_t>& ApplicationIcon();
const std::vector<ErrorBox>& ErrorBoxes();

// Input, as the platform delivers it; each reaches the layer as one event. Input goes only to a
// control that is shown and enabled with everything it lies in, as the platform knows them;
// the functions say whether it was delivered.
//
// A press of a button or a click on a label; on a check box, a toggle. Buttons and check boxes
// take the window's focus when clicked. Throws std::invalid_argument for a form or group box.
bool Click(TControl& control);
// The platform flips the box's own check state, then reports the new state.
bool Toggle(TCheckBox& box);
// A command of the menu bar: the item must be on its form's bar and have no items of its own.
bool Choose(TMenuItem& item);
// The desktop asks a window to close (its close box, the window list): always delivered.
void RequestClose(TCustomForm& form);

// The clock starts at 0 ms. AdvanceTime moves it forward and delivers every tick that falls due
// on the way, in order of time (timers due together tick in the order their periods began);
// after a tick the timer's next period follows on from the tick's due time. Ticks are not
// delivered otherwise.
std::uint64_t Now();
void AdvanceTime(std::uint64_t ms);
// The next `count` timer starts fail, as when the system has no timer left to give.
void FailTimerStarts(int count);

// The event loop. Run takes the posted actions in order, each delivered as one event, and
// returns on Terminate or once none is left.
enum class RunEnd { NotRun, Terminated, QueueEmpty };
void Post(std::function<void()> action);
bool Running();
// How the last Run ended.
RunEnd LastRunEnd();

// Forgets the error boxes, the posted actions, how Run ended and pending timer failures, and
// sets the clock back to 0. Throws while Run runs or while any timer has its native timer.
void Reset();

} // namespace vcl::null
