"""When a window shows on a private desktop, and a close request sent as a taskbar or pager
sends it, both timed on the monotonic clock to well under a millisecond (polling xdotool costs
a process start per look, which on a busy machine is several milliseconds).

The window manager (openbox) reparents each client window into a frame and maps the client
and then the frame under one server grab: the frame's MapNotify is when the window shows.
Both events reach a client that listens to the root window's substructure."""
import select
import threading
import time

from Xlib import X, display
from Xlib.protocol import event as xevent


class WindowEvents:
    """Watches the root window of the desktop from a thread of its own while the block runs."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.frames = {}  # frame window -> client window
        # Client window -> when its frame was mapped, each time: the X server hands out the
        # ids of windows that are gone again, to the next program that starts.
        self.mapped = {}
        self.changed = threading.Condition()
        self.stopping = False
        self.watcher = self.control = None

    def __enter__(self):
        try:
            self.watcher = display.Display(self.desktop.display)
            self.watcher.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
            self.watcher.sync()
            # Requests go through a connection of their own: the watching thread owns the first.
            self.control = display.Display(self.desktop.display)
            self.thread = threading.Thread(target=self._watch, daemon=True)
            self.thread.start()
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        self.stopping = True
        if getattr(self, "thread", None) is not None:
            self.thread.join()
        for connection in (self.watcher, self.control):
            if connection is not None:
                connection.close()

    def _watch(self):
        while not self.stopping:
            ready, _, _ = select.select([self.watcher.fileno()], [], [], 0.1)
            arrived = time.monotonic()
            if not ready:
                continue
            while self.watcher.pending_events():
                event = self.watcher.next_event()
                with self.changed:
                    if event.type == X.ReparentNotify:
                        self.frames[event.parent.id] = event.window.id
                    elif event.type == X.MapNotify and event.window.id in self.frames:
                        self.mapped.setdefault(self.frames[event.window.id], []).append(arrived)
                        self.changed.notify_all()

    def shown_at(self, window, since, timeout=15):
        """When the client window (an id as xdotool gives it) first showed after the monotonic
        time since."""
        window = int(window)

        def shown():
            return next((t for t in self.mapped.get(window, []) if t >= since), None)

        with self.changed:
            if not self.changed.wait_for(lambda: shown() is not None, timeout):
                raise AssertionError(f"window {window} was not seen to show")
            return shown()

    def request_close(self, window):
        """Asks the window manager to close the window (_NET_CLOSE_WINDOW, as wmctrl -c does);
        returns the monotonic time the request was handed to the X server."""
        root = self.control.screen().root
        request = xevent.ClientMessage(
            window=self.control.create_resource_object("window", int(window)),
            client_type=self.control.intern_atom("_NET_CLOSE_WINDOW"),
            # No timestamp; source 2: a pager or taskbar, which the window manager obeys.
            data=(32, [X.CurrentTime, 2, 0, 0, 0]))
        root.send_event(request, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.control.flush()
        return time.monotonic()
