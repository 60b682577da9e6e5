// The window manager's state atoms of a top-level window on X11 (_NET_WM_STATE), for what Qt
// has no setting of its own. On other platforms nothing is done.
#pragma once

class QWidget;

namespace vcl::qt::x11 {

// Adds or removes one _NET_WM_STATE atom, such as "_NET_WM_STATE_MODAL": on a hidden window by
// writing the property, which Qt keeps when it shows the window, and on a shown one by asking
// the window manager, which owns the property then.
void SetWindowState(QWidget* window, const char* atomName, bool on);

// Whether the window manager has let a hidden window go: its WM_STATE is gone or Withdrawn.
// Until then it may still clear the window's properties as it lets it go, so a window is shown
// again only once withdrawn (ICCCM 4.1.4). True where there is no X11 connection.
bool Withdrawn(QWidget* window);

} // namespace vcl::qt::x11
