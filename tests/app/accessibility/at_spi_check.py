#!/usr/bin/python3
"""What a screen reader finds in the running main window, through the AT-SPI
client library: roles and names in both languages, a switch toggled and a
button pressed through their actions.

    at_spi_check.py PROGRAM

Runs PROGRAM (the program, under X11 with an accessibility bus) once per
language; exits 0 when every check holds, 1 otherwise.
"""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi

FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL: " + what, flush=True)


def wait_for(predicate, seconds=10.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    return predicate()


def find_frame(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None:
            continue
        try:
            if app.get_process_id() != pid:
                continue
        except Exception:
            continue
        for j in range(app.childCount):
            frame = app.getChildAtIndex(j)
            if frame is not None and frame.getRoleName() == "frame":
                return frame
    return None


def showing(acc):
    states = acc.getState()
    return states.contains(pyatspi.STATE_SHOWING)


def objects(frame):
    """(role, name, object) of every shown object under the frame."""
    found = []

    def walk(acc):
        for i in range(acc.childCount):
            child = acc.getChildAtIndex(i)
            if child is None or not showing(child):
                continue
            found.append((child.getRoleName(), child.name, child))
            walk(child)

    walk(frame)
    return found


def do_action(acc, name):
    action = acc.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() == name:
            return action.doAction(i)
    return False


def start(program, language):
    """The program on a fresh user folder, once its window is on the bus.
    An X connection refused at start-up (seen now and then on a loaded
    machine, for every client alike) is tried again; a window that does not
    show is not."""
    for _ in range(3):
        home = tempfile.mkdtemp()
        env = dict(os.environ)
        for var in ("XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME"):
            path = os.path.join(home, var)
            os.makedirs(path, mode=0o700)
            env[var] = path
        env["QT_QPA_PLATFORM"] = "xcb"
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        proc = subprocess.Popen([program, "--language", language], env=env)
        frame = wait_for(lambda: proc.poll() is not None or find_frame(proc.pid))
        if proc.poll() is None or proc.returncode == 0:
            return proc, (frame if frame is not True else None)
        print(f"the program ended at start-up with {proc.returncode}; again", flush=True)
        time.sleep(0.5)
    return proc, None


def run(program, language, expect):
    # The registry is started on the first question: ask one before the
    # program connects.
    pyatspi.Registry.getDesktop(0)
    proc, frame = start(program, language)
    try:
        check(frame is not None, f"{language}: the main window is on the accessibility bus")
        if frame is None:
            return
        check(frame.name == "NUVARO ZR7", f"{language}: the frame is named, got {frame.name!r}")
        wait_for(lambda: any(r == "push button" for r, _, _ in objects(frame)))
        found = objects(frame)
        roles = {r for r, _, _ in found}
        # No unnamed filler panels: every shown object has a name to speak
        # (a named group, such as a device picture with its buttons, shows
        # as a panel).
        for role, name, _ in found:
            check(name.strip() != "", f"{language}: a shown {role} has a name")
        check("filler" not in roles, f"{language}: no filler objects, roles {sorted(roles)}")
        for role, name in expect["objects"]:
            check((role, name) in [(r, n) for r, n, _ in found],
                  f"{language}: {role} {name!r} is there")
        if not expect.get("act"):
            return
        # The light switch toggled through its action: a check box that
        # clears and says so.
        switch = next(o for r, n, o in found if r == "check box")
        check(switch.getState().contains(pyatspi.STATE_CHECKED), "the switch starts checked")
        do_action(switch, "toggle")
        check(wait_for(lambda: not switch.getState().contains(pyatspi.STATE_CHECKED)),
              "toggling clears the switch")
        check(wait_for(lambda: switch.name == expect["switch_off"]),
              f"the switch then reads {expect['switch_off']!r}, got {switch.name!r}")
        # "OK" pressed through its action does what a click does: without a
        # tray the program ends, in order, with code 0.
        ok = next(o for r, n, o in found if r == "push button" and n == expect["ok"])
        do_action(ok, "press")
        try:
            code = proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            code = None
        check(code == 0, f"pressing OK ends the program with 0, got {code}")
    finally:
        if proc.poll() is None:
            proc.terminate()
            proc.wait(timeout=10)


def main():
    program = sys.argv[1]
    run(program, "en_US", {
        "objects": [("label", "NUVARO ZR7"),
                    ("push button", "Close"), ("push button", "Minimise"),
                    ("push button", "Settings"), ("check box", "Lighting on"),
                    ("label", "No device connected"), ("push button", "OK"),
                    ("image", "NUVARO ZR7 logo")],
        "act": True, "switch_off": "Lighting off", "ok": "OK"})
    run(program, "zh_CN", {
        "objects": [("push button", "关闭"), ("push button", "最小化"),
                    ("check box", "控制灯光"), ("label", "未连接设备"),
                    ("push button", "确定")]})
    print(f"{len(FAILURES)} failed check(s)" if FAILURES else "all checks passed", flush=True)
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
