// The front end's entry points for native events: a backend calls one of these for each user
// action or timer tick it receives, and nothing else. Each runs the front end's handling of
// the event through the application's exception report, so nothing a handler throws unwinds
// through the native event loop, and returns whether the sender still exists afterwards: a
// handler may free its sender (and with it the sender's peer and native control), and a
// backend that gets false touches neither again.
#pragma once

#include <functional>

namespace vcl {

class TButton;
class TCheckBox;
class TComponent;
class TCustomForm;
class TLabel;
class TMenuItem;
class TTimer;

class NativeEvents {
public:
    NativeEvents() = delete;

    // A push button was clicked (mouse, Space or Enter).
    static bool ButtonClick(TButton& button);
    // The user toggled a check box; checked is the state it shows now.
    static bool CheckBoxToggle(TCheckBox& box, bool checked);
    // A command was chosen from the menu.
    static bool MenuCommand(TMenuItem& item);
    // A period of a running timer has passed.
    static bool TimerTick(TTimer& timer);
    // The user asked to close the form's window (close box, system menu, desktop).
    static bool CloseRequest(TCustomForm& form);
    // A label was clicked (the About window's labels are links).
    static bool LabelClick(TLabel& label);

private:
    static bool Dispatch(TComponent& sender, const std::function<void()>& handler);
};

} // namespace vcl
