#!/usr/bin/python3
"""Gives a program's main window a size, as a window manager would: the largest shown top-level
window whose _NET_WM_PID is one of the processes named, resized from outside. Prints the size it
has then; exits 1 while the program shows no window yet.

    size-window.py PID[,PID...] WIDTH HEIGHT
"""
import sys

from Xlib import X, display

from x_windows import window_pid


def shown_windows(screen, pids):
    found = []
    for window in screen.screen().root.query_tree().children:
        try:
            if window.get_attributes().map_state != X.IsViewable or window_pid(screen, window) not in pids:
                continue
            geometry = window.get_geometry()
        except Exception:
            continue
        found.append((geometry.width * geometry.height, window))
    return [window for _, window in sorted(found, key=lambda pair: pair[0], reverse=True)]


def main():
    pids = {int(pid) for pid in sys.argv[1].split(",")}
    width, height = int(sys.argv[2]), int(sys.argv[3])
    screen = display.Display()
    windows = shown_windows(screen, pids)
    if not windows:
        return 1
    window = windows[0]
    geometry = window.get_geometry()
    if (geometry.width, geometry.height) != (width, height):
        window.configure(x=0, y=0, width=width, height=height)
        screen.sync()
    geometry = window.get_geometry()
    print(f"{geometry.width}x{geometry.height}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
