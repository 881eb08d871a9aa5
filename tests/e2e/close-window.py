#!/usr/bin/python3
"""Asks an X window to close the way a window manager's close button does: a
WM_DELETE_WINDOW message, which the program answers like a user's click.

    close-window.py TITLE [PID]
"""
import sys

from Xlib import X, display, protocol

from x_windows import find_window


def main():
    title = sys.argv[1]
    pid = int(sys.argv[2]) if len(sys.argv) > 2 else None
    screen = display.Display()
    window = find_window(screen, title, pid)
    if window is None:
        print(f"no window titled {title!r}", file=sys.stderr)
        return 1
    protocols = screen.intern_atom("WM_PROTOCOLS")
    delete = screen.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event, event_mask=X.NoEventMask)
    screen.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
