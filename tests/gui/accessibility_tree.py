#!/usr/bin/env python3
"""What a screen reader finds in the main window, through AT-SPI.

Usage: accessibility_tree.py PID EXPECTED READY
  PID       the program under test
  EXPECTED  the grid's photo names, one a line, then a line "next: NAME" with
            the photo the keyboard will move to
  READY     a file written once the tree is checked; the program then moves
            the selection by keyboard
Fails (exit 1) on a control without a name, a grid whose children are not
the shown photos, or no focus or selection event naming the next photo.
"""
import sys

import pyatspi
from gi.repository import GLib

NAMED_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_COMBO_BOX,
    pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_SLIDER, pyatspi.ROLE_LIST,
    pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_SPIN_BUTTON,
}
# Inside a combo box GTK keeps its pop-up's menu: named by the entries. The
# site editor's preview is a generated page, checked by the site's own tests.
LEAVES = {pyatspi.ROLE_MENU, pyatspi.ROLE_MENU_BAR, pyatspi.ROLE_DOCUMENT_WEB}
MAX_NODES = 4000


def find_app(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(50):
        for app in desktop:
            if app is not None and app.get_process_id() == pid:
                return app
        GLib.usleep(100000)
    return None


def walk(node, path, problems, found, budget):
    if budget[0] <= 0:
        return
    budget[0] -= 1
    role = node.getRole()
    here = path + [f"{node.getRoleName()} '{node.name}'"]
    if role in NAMED_ROLES and not node.name:
        problems.append(" > ".join(here))
    if role in (pyatspi.ROLE_LIST, pyatspi.ROLE_TREE):
        found.append(node)
    if role in LEAVES:
        return
    for child in node:
        if child is not None:
            walk(child, here, problems, found, budget)


def main():
    pid, expected_file, ready_file = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    lines = open(expected_file, encoding="utf-8").read().splitlines()
    names = [line for line in lines if not line.startswith("next: ")]
    next_name = [line[6:] for line in lines if line.startswith("next: ")][0]

    app = find_app(pid)
    if app is None:
        print("the program is not on the accessibility bus", file=sys.stderr)
        return 1
    problems, lists = [], []
    walk(app, [], problems, lists, [MAX_NODES])
    for problem in problems:
        print("no name:", problem, file=sys.stderr)
    # The site list and the photo sources, which wx draws itself, are read too.
    sites = [node for node in lists if node.name == "Sites"]
    if not sites or "Morning Light" not in [child.name for child in sites[0]]:
        print("no site list with the site 'Morning Light'", file=sys.stderr)
        problems.append("sites")
    if not [node for node in lists if node.getRole() == pyatspi.ROLE_TREE]:
        print("no tree of photo sources", file=sys.stderr)
        problems.append("sources")
    grids = [node for node in lists if node.name == "Photos"]
    if len(grids) != 1:
        print(f"{len(grids)} photo grids found, wanted 1", file=sys.stderr)
        return 1
    grid = grids[0]
    shown = [grid.getChildAtIndex(i) for i in range(grid.childCount)]
    shown_names = [child.name for child in shown]
    if shown_names != names:
        print(f"grid children {shown_names}, wanted {names}", file=sys.stderr)
        problems.append("grid")
    bad_roles = [c.getRoleName() for c in shown if c.getRole() != pyatspi.ROLE_LIST_ITEM]
    if bad_roles:
        print(f"grid children with roles {bad_roles}", file=sys.stderr)
        problems.append("roles")
    if shown and shown[0].description != f"photo 1 of {len(names)}":
        print(f"first photo described as '{shown[0].description}'", file=sys.stderr)
        problems.append("description")

    heard = []

    def listen(event):
        # A focus or selection change on the grid, or a cell that took the focus.
        for obj in (event.source, event.any_data if event.type.startswith("object:active-descendant") else None):
            if isinstance(obj, pyatspi.Accessible) and obj.name == next_name:
                heard.append(event.type)
                pyatspi.Registry.stop()

    events = ["object:state-changed:focused", "object:active-descendant-changed", "object:state-changed:selected"]
    pyatspi.Registry.registerEventListener(listen, *events)
    open(ready_file, "w").close()
    GLib.timeout_add(8000, pyatspi.Registry.stop)
    pyatspi.Registry.start()
    if not heard:
        print(f"no focus or selection event named '{next_name}'", file=sys.stderr)
        return 1
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
