// Where the null platform's events enter the layer: one function for each kind of event, each
// handing it to the front end's entry points (vcl/NativeEvents.h).
#pragma once

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <functional>

namespace vcl::null::events {

void Click(TControl& control);
void Toggle(TCheckBox& box, bool checked);
void MenuCommand(TMenuItem& item);
void TimerTick(TTimer& timer);
void CloseRequest(TCustomForm& form);
// An action a test posted to the event loop.
void PostedAction(const std::function<void()>& action);

} // namespace vcl::null::events
