// Work the layer's services get ready with once the program's first window is on screen, so
// that it holds up neither the window nor the interface thread: a task only starts a thread
// of its service's own. Services add theirs when the program loads; the backend runs them.
#pragma once

namespace vcl::services {

using StartupTask = void (*)();

void RunAfterFirstPaint(StartupTask task);
// Called once by the backend, on the interface thread, after the first window's first paint.
void RunStartupTasks();

} // namespace vcl::services
