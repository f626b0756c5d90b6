#!/usr/bin/env python3
"""Checks that every #include between folders of src/ follows the folder layering.

The lower layers, lowest first (docs/architecture.md explains them):
  platform                                      includes nothing of ours
  document                                      includes platform
  storage, engine, render, media, recognition   include document and platform, not each other
The upper units sit above them in one order, lowest first (UPPER_ORDER): each includes the lower layers and
the units below it, never one above it. gui/ is two units: its drawing toolkit (gui/toolkit/) at the bottom
and its view level (the rest of gui/) above the editor, the sounds and the audio input and output.

An include that breaks the lower layering fails the check unless it is listed in scripts/layer_exceptions.txt;
one from an upper unit to a unit above it fails unless it is listed in scripts/upper_layer_exceptions.txt.
Both lists hold the exceptions the tree had when their rule was written and may only shrink: an entry that no
longer matches an include fails the check too, so a mended include also takes its line out (--prune does it).
A folder of src/ in neither set fails the check until it is given its place.
Exit status 0 when the tree keeps the rules, 1 otherwise.

--pairs reports the mutual pairs instead (two units of src/ that include each other's headers; a unit is a
folder, and gui/toolkit/ one of its own), smallest minority side first, with that side's includes: the list
to untangle next.
"""
import argparse
import collections
import pathlib
import re
import sys

LOWER_LAYERS = {
    "platform": set(),
    "document": {"platform"},
    "storage": {"platform", "document"},
    "engine": {"platform", "document"},
    "render": {"platform", "document"},
    "media": {"platform", "document"},
    "recognition": {"platform", "document"},
}

# Lowest first. A folder's subfolder listed here is a unit of its own; the rest of the folder is the folder's unit.
UPPER_ORDER = ["gui/toolkit", "sounds", "notation", "audio_io", "editor", "scripting", "gui", "script_api", "app"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def unit_of(path: str) -> str:
    """The unit a path relative to src/ (a source or an included header) belongs to."""
    for unit in UPPER_ORDER:
        if "/" in unit and path.startswith(unit + "/"):
            return unit
    return path.split("/")[0]


def includes_between_units(src: pathlib.Path):
    """Yields (file relative to src/, its unit, included path, the included path's unit) for every include of
    src/ that names a header of another unit."""
    folders = {p.name for p in src.iterdir() if p.is_dir()}
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = path.relative_to(src).as_posix()
        own = unit_of(relative)
        for line in path.read_text(errors="replace").splitlines():
            match = INCLUDE.match(line)
            if not match:
                continue
            target = unit_of(match.group(1))
            if target != own and match.group(1).split("/")[0] in folders:
                yield relative, own, match.group(1), target


def violations(src: pathlib.Path):
    """Yields "file: included path" for every include that breaks the lower layering, in a stable order."""
    for relative, own, included, target in includes_between_units(src):
        folder, target_folder = own.split("/")[0], target.split("/")[0]
        allowed = LOWER_LAYERS.get(folder)
        if allowed is not None and target_folder != folder and target_folder not in allowed:
            yield f"src/{relative}: {included}"


def upper_violations(src: pathlib.Path):
    """Yields "file: included path" for every include from an upper unit to one above it, in a stable order."""
    for relative, own, included, target in includes_between_units(src):
        if own in UPPER_ORDER and target in UPPER_ORDER and UPPER_ORDER.index(target) > UPPER_ORDER.index(own):
            yield f"src/{relative}: {included}"


def unplaced_folders(src: pathlib.Path):
    """The folders of src/ that are neither a lower layer nor an upper unit."""
    placed = set(LOWER_LAYERS) | {unit.split("/")[0] for unit in UPPER_ORDER}
    return sorted(p.name for p in src.iterdir() if p.is_dir() and p.name not in placed)


def report_pairs(src: pathlib.Path) -> int:
    """Prints every mutual unit pair, the direction with fewer includes first, and that side's includes."""
    edges = collections.defaultdict(list)
    for relative, own, included, target in includes_between_units(src):
        edges[(own, target)].append(f"{relative} -> {included}")
    pairs = []
    for (a, b), forward in edges.items():
        back = edges.get((b, a))
        if a < b and back:
            minor, major = (forward, back) if len(forward) <= len(back) else (back, forward)
            ends = (a, b) if minor is forward else (b, a)
            pairs.append((len(minor), ends, minor, len(major)))
    for count, (a, b), minor, other in sorted(pairs):
        print(f"== {a} -> {b}: {count} (other way {other})")
        for include in minor:
            print(f"    {include}")
    print(f"check_layers: {len(pairs)} mutual folder pairs")
    return 0


def check_list(listed_path: pathlib.Path, found: list, prune: bool, rule: str) -> bool:
    """Compares the includes found against a shrink-only list (pruning it when asked); reports what breaks."""
    lines = listed_path.read_text().splitlines()
    header = [l for l in lines if l.startswith("#")]
    listed = [l for l in lines if l and not l.startswith("#")]
    new = [v for v in found if v not in set(listed)]
    stale = [l for l in listed if l not in set(found)]
    if prune and stale:
        kept = [l for l in listed if l in set(found)]
        listed_path.write_text("\n".join(header + kept) + "\n")
        print(f"check_layers: took {len(stale)} mended entries out of {listed_path.name}; {len(kept)} remain")
        listed, stale = kept, []
    for v in new:
        print(f"check_layers: include against the {rule}: {v}", file=sys.stderr)
    for s in stale:
        print(f"check_layers: exception no longer needed (run with --prune): {listed_path.name}: {s}",
              file=sys.stderr)
    if new or stale:
        return False
    print(f"check_layers: {rule} kept; {len(listed)} listed exceptions")
    return True


def main() -> int:
    top = pathlib.Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--prune", action="store_true",
                        help="take the entries that no longer match an include out of the exceptions lists")
    parser.add_argument("--pairs", action="store_true",
                        help="report the unit pairs that include each other, smallest side first")
    args = parser.parse_args()
    src = top / "src"
    if args.pairs:
        return report_pairs(src)

    lower_kept = check_list(top / "scripts" / "layer_exceptions.txt", list(violations(src)), args.prune,
                            "folder layering")
    upper_kept = check_list(top / "scripts" / "upper_layer_exceptions.txt", list(upper_violations(src)),
                            args.prune, "order of the upper folders")
    unplaced = unplaced_folders(src)
    for folder in unplaced:
        print(f"check_layers: src/{folder}/ has no place in the layering (scripts/check_layers.py)",
              file=sys.stderr)
    return 0 if lower_kept and upper_kept and not unplaced else 1


if __name__ == "__main__":
    sys.exit(main())
