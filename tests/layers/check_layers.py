#!/usr/bin/env python3
"""Checks that includes point one way between the layers, that no two units
(a header with its source) include each other, directly or round about, and
that each layer's libraries link only layers it may use and only ones whose
headers it includes.

    check_layers.py SOURCE_DIR
"""
import pathlib
import re
import sys

# Each layer and the layers it may use, lowest first.
LAYERS = {
    "engine": [],
    "base": [],
    "record": ["base"],
    "symbol": ["base", "engine"],
    "ooxml": ["base"],
    "document": ["ooxml", "symbol", "record", "base", "engine"],
    "reading": ["record", "base"],
    "table": ["ooxml", "base"],
    "official": ["ooxml", "record", "base"],
    "stamp": ["document", "ooxml", "symbol", "record", "base", "engine"],
    "batch": ["official", "table", "document", "symbol", "record", "base", "engine"],
    "register": ["record", "base"],
    "cli": ["register", "batch", "official", "stamp", "table", "reading", "document", "ooxml", "symbol", "record",
            "base", "engine"],
    "app/control": ["symbol", "base", "engine"],
    "app/automation": ["document", "symbol", "record", "base", "engine"],
    "app/export": ["automation", "control", "document", "symbol", "record", "base", "engine"],
    "app/messages": ["symbol", "record", "base", "engine"],
    "app/scan_window": ["messages", "reading", "register", "record", "base"],
    "app/batch_window": ["messages", "batch", "table", "register", "record", "base"],
    "app/register_window": ["register", "control", "document", "symbol", "record", "base", "engine"],
    "app/window": ["register_window", "batch_window", "scan_window", "messages", "export", "automation", "control", "official",
                   "stamp", "reading", "register", "document", "symbol", "record", "base", "engine"],
    "app": ["window", "register_window", "batch_window", "scan_window", "messages", "export", "automation", "control",
            "official", "stamp", "reading", "register", "document", "symbol", "record", "base", "engine"],
}
SHORT = {"app/control": "control", "app/automation": "automation", "app/export": "export", "app/messages": "messages",
         "app/window": "window", "app/scan_window": "scan_window", "app/batch_window": "batch_window",
         "app/register_window": "register_window"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ADD_LIBRARY = re.compile(r'add_library\((trelvanic_\w+)')
LINK = re.compile(r'target_link_libraries\(\s*([\w-]+)([^)]*)\)', re.S)


def layer_of(root, path):
    relative = path.relative_to(root).as_posix()
    best = None
    for layer in LAYERS:
        if relative.startswith(layer + "/") and (best is None or len(layer) > len(best)):
            best = layer
    return best


def check_links(root, files, headers):
    """Each trelvanic library a layer's CMakeLists.txt links must be of a layer
    it may use, and the layer must include at least one of its headers: a
    link for nothing, or against the arrows, fails here as an include would."""
    cmake = {layer: root / layer / "CMakeLists.txt" for layer in LAYERS
             if (root / layer / "CMakeLists.txt").exists()}
    library_layer = {}
    for layer, path in cmake.items():
        for name in ADD_LIBRARY.findall(path.read_text(encoding="utf-8")):
            library_layer[name] = layer
    included = {}  # layer -> the layers whose headers it includes
    for path in files:
        layer = layer_of(root, path)
        for name in INCLUDE.findall(path.read_text(encoding="utf-8")):
            for target in headers.get(pathlib.PurePath(name).name, [])[:1]:
                included.setdefault(layer, set()).add(layer_of(root, target))
    errors = []
    for layer, path in cmake.items():
        allowed = set(LAYERS[layer])
        for target, arguments in LINK.findall(path.read_text(encoding="utf-8")):
            for library in re.findall(r'\btrelvanic_\w+', arguments):
                linked = library_layer.get(library)
                if linked is None or linked == layer:
                    continue  # a target of its own folder, or one outside the layers
                if SHORT.get(linked, linked) not in allowed:
                    errors.append(f"{path.relative_to(root)}: {target} links {library} "
                                  f"of {linked}, a layer it must not use")
                elif linked not in included.get(layer, set()):
                    errors.append(f"{path.relative_to(root)}: {target} links {library} "
                                  f"but {layer} includes none of its headers")
    return errors


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    files = [p for layer in LAYERS for p in (root / layer).rglob("*")
             if p.suffix in (".h", ".cpp") and layer_of(root, p) == layer]
    headers = {}
    for path in files:
        if path.suffix == ".h":
            headers.setdefault(path.name, []).append(path)

    errors = []
    units = {}  # unit (path without suffix) -> units it includes
    for path in files:
        layer = layer_of(root, path)
        allowed = {SHORT.get(layer, layer)} | set(LAYERS[layer])
        unit = path.with_suffix("")
        units.setdefault(unit, set())
        for name in INCLUDE.findall(path.read_text(encoding="utf-8")):
            found = headers.get(pathlib.PurePath(name).name, [])
            if not found:
                continue  # generated (ui_*.h, *.moc) or a library's own
            if len(found) > 1:
                errors.append(f"{path.relative_to(root)}: \"{name}\" names {len(found)} headers")
            target = found[0]
            target_layer = layer_of(root, target)
            if SHORT.get(target_layer, target_layer) not in allowed:
                errors.append(f"{path.relative_to(root)} ({layer}) includes \"{name}\" "
                              f"of {target_layer}, a layer it must not use")
            if target.with_suffix("") != unit:
                units[unit].add(target.with_suffix(""))

    errors += check_links(root, files, headers)

    # A cycle between units shows as a unit reachable from itself.
    state = {}

    def visit(unit, trail):
        state[unit] = "open"
        for nxt in sorted(units.get(unit, ())):
            if state.get(nxt) == "open":
                cycle = trail[trail.index(nxt):] + [nxt]
                errors.append("include cycle: " + " -> ".join(
                    str(u.relative_to(root)) for u in cycle))
            elif nxt not in state:
                visit(nxt, trail + [nxt])
        state[unit] = "done"

    for unit in sorted(units):
        if unit not in state:
            visit(unit, [unit])

    for error in errors:
        print(error)
    print(f"{len(files)} files in {len(LAYERS)} layers checked, {len(errors)} problems")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
