/*
 * Entry points that carry user and timer events to the controls by way of the application's
 * Dispatch. The lambdas hold references, so the target must stay alive until its call has run.
 */
#include "vcl/null/Events.h"

#include <stdexcept>

namespace vcl::null::events {

namespace {

// Throws instead of dereferencing a null Application when an event comes too early or too late.
TApplication& App() {
    if (!Application)
        throw std::logic_error("an event arrived with no application object to take it");
    return *Application;
}

} // namespace

void Click(TControl& control) {
    App().Dispatch([&control] { control.Click(); });
}

void Toggle(TCheckBox& box, bool checked) {
    App().Dispatch([&box, checked] { box.Toggled(checked); });
}

void MenuCommand(TMenuItem& item) {
    App().Dispatch([&item] { item.Click(); });
}

void TimerTick(TTimer& timer) {
    App().Dispatch([&timer] { timer.Tick(); });
}

void CloseRequest(TCustomForm& form) {
    App().Dispatch([&form] { form.Close(); });
}

void PostedAction(const std::function<void()>& action) {
    App().Dispatch(action);
}

} // namespace vcl::null::events
