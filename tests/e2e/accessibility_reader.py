#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# What a screen reader reads of Vantrel over AT-SPI, for accessibility.sh.
#   accessibility_reader.py tree            the windows, buttons and cells, one a line
#   accessibility_reader.py listen SECONDS  the text-changed:insert events, one a line
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == "Vantrel":
            return app
    return None


def states(node):
    s = node.get_state_set()
    words = []
    for state, word in ((Atspi.StateType.ENABLED, "enabled"), (Atspi.StateType.CHECKED, "checked"),
                        (Atspi.StateType.FOCUSED, "focused")):
        if s.contains(state):
            words.append(word)
    return ",".join(words) or "-"


def walk(node, depth, out):
    role = node.get_role_name()
    out.append("%s%s|%s|%s" % ("  " * depth, role, node.get_name(), states(node)))
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            walk(child, depth + 1, out)


def tree():
    app = application()
    if app is None:
        print("no application named Vantrel")
        return 1
    out = []
    walk(app, 0, out)
    print("\n".join(out))
    return 0


def listen(seconds):
    loop = GLib.MainLoop()

    def on_insert(event):
        print("insert|%s" % event.any_data, flush=True)

    listener = Atspi.EventListener.new(on_insert)
    listener.register("object:text-changed:insert")
    print("listening", flush=True)
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    loop.run()
    return 0


if __name__ == "__main__":
    if sys.argv[1] == "tree":
        sys.exit(tree())
    sys.exit(listen(float(sys.argv[2])))
