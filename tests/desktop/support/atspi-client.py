#!/usr/bin/python3
"""What a screen reader sees of linecircle over AT-SPI, for the real-window tests.

atspi-client.py tree            one line per window and button, tab-separated:
                                role, name, description (windows: role, name)
atspi-client.py press FORM NAME...
                                presses the buttons named NAME in the window
                                FORM through their Press action, in turn with
                                no pause (each press returns when the program
                                has taken it)
atspi-client.py texts TITLE     role and name of everything in the window
                                TITLE, one a line (newlines in names as \\n)
Waits up to 10 s for the program's windows (TITLE among them) on the bus.
"""
import sys
import time

import pyatspi


def application(window=None):
    deadline = time.monotonic() + 10
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            # The test helper that makes a call fail is linecircle-failing.
            if app is None or not app.name.startswith("linecircle"):
                continue
            if window is None and app.childCount >= 2:
                return app
            if window is not None and any(w is not None and w.name == window for w in app):
                return app
        if time.monotonic() > deadline:
            sys.exit("atspi-client: no application linecircle with two windows on the bus")
        time.sleep(0.1)


def buttons(node):
    for child in node:
        if child is None:
            continue
        if child.getRoleName() == "push button":
            yield child
        else:
            yield from buttons(child)


def everything(node):
    for child in node:
        if child is not None:
            yield child
            yield from everything(child)


def press_action(app, form, name):
    for window in app:
        if window.name != form:
            continue
        for b in buttons(window):
            if b.name == name:
                action = b.queryAction()
                for i in range(action.nActions):
                    if action.getName(i).lower() == "press":
                        return action, i
                sys.exit("atspi-client: the button has no Press action")
    sys.exit(f"atspi-client: no button {name} in {form}")


def main(args):
    if len(args) == 2 and args[0] == "texts":
        for window in application(args[1]):
            if window is not None and window.name == args[1]:
                print(f"{window.getRoleName()}\t{window.name}")
                for n in everything(window):
                    print(f"{n.getRoleName()}\t" + n.name.replace("\n", "\\n"))
        return 0
    app = application()
    if args == ["tree"]:
        for window in app:
            print(f"{window.getRoleName()}\t{window.name}")
            for b in buttons(window):
                print(f"{b.getRoleName()}\t{b.name}\t{b.description}")
        return 0
    if len(args) >= 3 and args[0] == "press":
        # Every button's Press found first, so that the presses follow each
        # other with nothing between them.
        presses = [press_action(app, args[1], name) for name in args[2:]]
        for action, index in presses:
            if not action.doAction(index):
                return 1
        return 0
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
