#!/usr/bin/python3
"""Clicks in an X window as a user's hand would: real key and button events through the XTEST
extension, at a point given in the window's own coordinates, with keys held meanwhile.

    click-window.py TITLE X Y [--pid PID] [--button N] [--hold KEYSYM ...]
"""
import argparse
import sys

from Xlib import X, XK, display
from Xlib.ext import xtest

from x_windows import find_window


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("title")
    parser.add_argument("x", type=int)
    parser.add_argument("y", type=int)
    parser.add_argument("--pid", type=int)
    parser.add_argument("--button", type=int, default=1)
    parser.add_argument("--hold", nargs="*", default=[])
    args = parser.parse_args()

    screen = display.Display()
    root = screen.screen().root
    window = find_window(screen, args.title, args.pid)
    if window is None:
        print(f"no window titled {args.title!r}", file=sys.stderr)
        return 1
    point = root.translate_coords(window, args.x, args.y)
    keys = []
    for name in args.hold:
        code = screen.keysym_to_keycode(XK.string_to_keysym(name))
        if code == 0:
            print(f"no key for {name!r}", file=sys.stderr)
            return 1
        keys.append(code)

    xtest.fake_input(screen, X.MotionNotify, x=point.x, y=point.y)
    for code in keys:
        xtest.fake_input(screen, X.KeyPress, code)
    xtest.fake_input(screen, X.ButtonPress, args.button)
    xtest.fake_input(screen, X.ButtonRelease, args.button)
    for code in reversed(keys):
        xtest.fake_input(screen, X.KeyRelease, code)
    screen.sync()
    return 0


if __name__ == "__main__":
    sys.exit(main())
