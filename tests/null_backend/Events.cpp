#include "tests/null_backend/Events.h"

#include "vcl/NativeEvents.h"

#include <stdexcept>

namespace vcl::null::events {

void Click(TControl& control) {
    if (auto* button = dynamic_cast<TButton*>(&control)) {
        NativeEvents::ButtonClick(*button);
    } else if (auto* label = dynamic_cast<TLabel*>(&control)) {
        NativeEvents::LabelClick(*label);
    } else {
        throw std::logic_error(control.ClassName() + " takes no clicks on this platform");
    }
}

void Toggle(TCheckBox& box, bool checked) {
    NativeEvents::CheckBoxToggle(box, checked);
}

void MenuCommand(TMenuItem& item) {
    NativeEvents::MenuCommand(item);
}

void TimerTick(TTimer& timer) {
    NativeEvents::TimerTick(timer);
}

void CloseRequest(TCustomForm& form) {
    NativeEvents::CloseRequest(form);
}

void PostedAction(const std::function<void()>& action) {
    // A posted action stands for the platform's input: it reaches handlers through the entry
    // points above, which report what they throw.
    action();
}

} // namespace vcl::null::events
