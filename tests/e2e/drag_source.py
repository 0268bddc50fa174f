"""Another program's window whose label drags files away as a `text/uri-list`, as a file
manager's rows do: `drag_source.py X Y PATH...` shows the window "drag source" at (X, Y) of the
screen, prints "ready" once it is shown and "ended" when a drag from it has ended (its files
handed over or refused), and runs until it is killed. Run with Debian's python3,
which has GTK's bindings."""

import sys
from pathlib import Path

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402


def main(x, y, paths):
    uris = [Path(path).as_uri() for path in paths]
    window = Gtk.Window(title="drag source")
    window.set_default_size(160, 80)
    window.move(x, y)
    box = Gtk.EventBox()
    box.add(Gtk.Label(label="drag me"))
    box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
    box.drag_source_add_uri_targets()
    box.connect("drag-data-get", lambda _w, _c, data, _i, _t: data.set_uris(uris))
    box.connect("drag-end", lambda *_: print("ended", flush=True))
    window.add(box)
    window.connect("map-event", lambda *_: print("ready", flush=True))
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main(int(sys.argv[1]), int(sys.argv[2]), sys.argv[3:])
