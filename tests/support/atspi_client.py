#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Kestrune
"""What a screen reader reads of one program over the AT-SPI bus.

  atspi_client.py walk PID     prints the program's accessible tree as JSON
  atspi_client.py listen PID   prints "ready" once its listeners are known to
                               the program, then one JSON line per event of
                               that program until it is ended
  atspi_client.py press PID ROLE NAME
                               does the first action of the first node of that
                               role and name, as a screen reader presses it;
                               prints "done" once the program answered, or
                               what went wrong; a call that has no answer
                               within 10 s is given up

Each node: role, name, states, interfaces, text (Text interface), value
(Value interface), child index and children. Each event: type, the source's
role, name, text and value as they are when the event arrives, detail1 and
the event's own data.
"""
import json
import sys

import pyatspi
from gi.repository import Atspi

EVENTS = [
    "object:property-change:accessible-name",
    "object:property-change:accessible-value",
    "object:text-changed",
    "object:state-changed",
    "object:selection-changed",
]


def program(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, -1)
    except NotImplementedError:
        return None


def value_of(node):
    try:
        value = node.queryValue()
        return {"current": value.currentValue, "min": value.minimumValue, "max": value.maximumValue}
    except NotImplementedError:
        return None


def describe(node):
    return {
        "role": node.getRoleName(),
        "name": node.name,
        "states": sorted(pyatspi.stateToString(s) for s in node.getState().getStates()),
        "interfaces": sorted(pyatspi.utils.listInterfaces(node)),
        "text": text_of(node),
        "value": value_of(node),
    }


def walk(node, depth=0):
    entry = describe(node)
    entry["children"] = []
    if depth < 40:
        for index in range(node.childCount):
            child = node.getChildAtIndex(index)
            if child is None:
                continue
            child_entry = walk(child, depth + 1)
            child_entry["index"] = index
            entry["children"].append(child_entry)
    return entry


def find(node, role, name, depth=0):
    if node.getRoleName() == role and node.name == name:
        return node
    if depth < 40:
        for index in range(node.childCount):
            child = node.getChildAtIndex(index)
            found = find(child, role, name, depth + 1) if child is not None else None
            if found is not None:
                return found
    return None


def press(app, role, name):
    # A screen reader waits a bounded time for the program's answer.
    Atspi.set_timeout(10000, 15000)
    node = find(app, role, name)
    if node is None:
        print("no %s named \"%s\"" % (role, name), flush=True)
        return 1
    try:
        node.queryAction().doAction(0)
    except Exception as error:  # the program did not answer in time
        print("no answer: %s" % error, flush=True)
        return 1
    print("done", flush=True)
    return 0


def main():
    mode, pid = sys.argv[1], int(sys.argv[2])
    app = program(pid)
    if app is None:
        print(json.dumps({"error": "program %d is not on the bus" % pid}), flush=True)
        return 2
    if mode == "walk":
        print(json.dumps(walk(app)), flush=True)
        return 0
    if mode == "press":
        return press(app, sys.argv[3], sys.argv[4])

    def on_event(event):
        try:
            if event.host_application is None or event.host_application.get_process_id() != pid:
                return
            entry = {"type": event.type, "detail1": event.detail1, "data": str(event.any_data)}
            entry.update(describe(event.source))
            print(json.dumps(entry), flush=True)
        except Exception as error:  # an object gone meanwhile: say so, keep listening
            print(json.dumps({"type": event.type, "error": str(error)}), flush=True)

    for name in EVENTS:
        pyatspi.Registry.registerEventListener(on_event, name)
    # A call to the program after the listeners are registered reaches it after
    # the registry's announcement of them, so it sends the events from now on.
    app.get_process_id()
    app.childCount
    print("ready", flush=True)
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main())
