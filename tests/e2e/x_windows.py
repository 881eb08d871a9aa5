"""Finds the program's X window for the scripts that act on it as a user or a window manager would."""
from Xlib import X


def window_pid(screen, window):
    try:
        prop = window.get_full_property(screen.intern_atom("_NET_WM_PID"), X.AnyPropertyType)
    except Exception:
        return None
    return prop.value[0] if prop and len(prop.value) > 0 else None


def find_window(screen, title, pid=None):
    """The window with this title; with a pid, only one that process owns, since a program that
    is still ending may show a window of the same title."""
    stack = [screen.screen().root]
    while stack:
        window = stack.pop()
        try:
            name = window.get_wm_name()
        except Exception:
            name = None
        if name == title and (pid is None or window_pid(screen, window) == pid):
            return window
        try:
            stack.extend(window.query_tree().children)
        except Exception:
            pass
    return None
