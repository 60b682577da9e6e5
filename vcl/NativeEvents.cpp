/*
 * Wraps the front end's reaction to each native event so that exceptions stop here and the backend
 * learns whether the sender survived. The public entry points differ only in the call they hand to
 * Dispatch.
 */
#include "vcl/NativeEvents.h"

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <cstdio>

namespace vcl {

bool NativeEvents::Dispatch(TComponent& sender, const std::function<void()>& handler) {
    // Taken before the handler runs, because the sender may be gone afterwards; the final check
    // asks the token and never touches the sender.
    auto alive = sender.LifeToken();
    if (Application) {
        Application->Dispatch(handler);
    } else {
        // No application object to report through (before it is made or after it is gone).
        try {
            handler();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        } catch (...) {
            // Catches what does not derive from std::exception, which has no message to print.
            std::fputs("Unknown exception\n", stderr);
        }
    }
    return !alive.expired();
}

bool NativeEvents::ButtonClick(TButton& button) {
    return Dispatch(button, [&button] { button.Click(); });
}

bool NativeEvents::CheckBoxToggle(TCheckBox& box, bool checked) {
    return Dispatch(box, [&box, checked] { box.Toggled(checked); });
}

bool NativeEvents::MenuCommand(TMenuItem& item) {
    return Dispatch(item, [&item] { item.Click(); });
}

bool NativeEvents::TimerTick(TTimer& timer) {
    return Dispatch(timer, [&timer] { timer.Tick(); });
}

bool NativeEvents::CloseRequest(TCustomForm& form) {
    return Dispatch(form, [&form] { form.Close(); });
}

bool NativeEvents::LabelClick(TLabel& label) {
    return Dispatch(label, [&label] { label.Click(); });
}

} // namespace vcl
