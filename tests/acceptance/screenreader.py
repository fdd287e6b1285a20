# The screen reader's side of tst_screenreader: an AT-SPI client on the
# accessibility bus of the session it runs in. Starts korimo on the recordings
# named after the program, finds it on the bus, walks its tree, finds each
# control by its role and name, presses Play through the action interface and
# waits for the time text to move. One line per finding on the standard
# output; status 0 when everything was found.
import os
import re
import subprocess
import sys
import time

import pyatspi

WANTED = [
    ("push button", "Lecture"),
    ("push button", "Arrêt"),
    ("push button", "Enregistrement précédent"),
    ("push button", "Enregistrement suivant"),
    ("slider", "Position de lecture"),
    ("slider", "Volume"),
    ("check box", "Zoom horizontal"),
    ("push button", "Zoom avant"),
    ("text", "Rechercher une espèce"),
]


def walk(node, found, depth=0):
    if node is None or depth > 40:
        return
    found.append(node)
    for i in range(node.childCount):
        walk(node.getChildAtIndex(i), found, depth + 1)


def application(pid, deadline):
    desktop = pyatspi.Registry.getDesktop(0)
    while time.monotonic() < deadline:
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == pid:
                return app
        time.sleep(0.2)
    return None


def time_text(nodes):
    for node in nodes:
        if node.getRoleName() == "label" and re.fullmatch(r"[0-9:]+ / [0-9:]+|00/00", node.name):
            return node.name
    return None


def main():
    program = sys.argv[1]
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    korimo = subprocess.Popen([program] + sys.argv[2:], env=environment,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    status = 1
    try:
        app = application(korimo.pid, time.monotonic() + 60)
        if app is None:
            print("korimo n'apparaît pas sur le bus")
            return 1
        print("application", app.name)
        nodes = []
        walk(app, nodes)
        missing = 0
        for role, name in WANTED:
            if any(n.getRoleName() == role and n.name == name for n in nodes):
                print("trouvé", role, name)
            else:
                print("absent", role, name)
                missing += 1
        play = next(n for n in nodes if n.getRoleName() == "push button" and n.name == "Lecture")
        # The recording is loaded once its duration shows.
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            nodes = []
            walk(app, nodes)
            before = time_text(nodes)
            if before and not before.endswith("/ 00:00") and before != "00/00":
                break
            time.sleep(0.2)
        print("avant", before)
        actions = play.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        print("actions", names)
        actions.doAction(names.index("Press") if "Press" in names else 0)
        after = before
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and after == before:
            time.sleep(0.2)
            nodes = []
            walk(app, nodes)
            after = time_text(nodes)
        print("après", after)
        paused = any(n.getRoleName() == "push button" and n.name == "Pause" for n in nodes)
        print("bouton", "Pause" if paused else "Lecture")
        status = 0 if missing == 0 and after != before and paused else 1
    finally:
        korimo.terminate()
        try:
            korimo.wait(10)
        except subprocess.TimeoutExpired:
            korimo.kill()
    return status


sys.exit(main())
