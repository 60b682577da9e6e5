// What assistive technology reads of the forms' windows, beyond Qt's own accessible objects:
// the controls of a disabled window read as disabled and refuse their actions (the window
// keeps their look and only stops their input), an owned window reads as a dialog, and the
// line fragments of a label text that continues on the next line read as one text.
#pragma once

namespace vcl::qt {

class FormWindow;

// Puts the forms' accessible objects in place; once, before any is asked for.
void InstallFormAccessibility();

// Tells assistive technology that the window and everything in it changed their enabled state.
void NotifyInputEnabledChanged(FormWindow& window);

} // namespace vcl::qt
