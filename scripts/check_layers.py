#!/usr/bin/env python3
"""Checks that every #include between folders of src/ follows the folder layering.

The layers, lowest first (docs/architecture.md explains them):
  platform                                      includes nothing of ours
  document                                      includes platform
  storage, engine, render, media, recognition   include document and platform, not each other
  everything else (the shell, views, I/O, scripting, sounds, notation) includes anything

An include that breaks the rule fails the check unless it is listed in scripts/layer_exceptions.txt, the
exceptions the tree had when the rule was written. That list may only shrink: an entry that no longer
matches an include fails the check too, so a mended include also takes its line out (--prune does it).
Exit status 0 when the tree keeps the rule, 1 otherwise.

--pairs reports the mutual folder pairs instead (two folders of src/ that include each other's headers),
smallest minority side first, with that side's includes: the list to untangle next.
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

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def violations(src: pathlib.Path):
    """Yields (file, included path) for every include that breaks the layering, in a stable order."""
    folders = {p.name for p in src.iterdir() if p.is_dir()}
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        own = path.relative_to(src).parts[0]
        allowed = LOWER_LAYERS.get(own)
        if allowed is None:
            continue
        for line in path.read_text(errors="replace").splitlines():
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1).split("/")[0]
            if target != own and target in folders and target not in allowed:
                yield f"{path.relative_to(src.parent)}: {match.group(1)}"


def folder_includes(src: pathlib.Path):
    """Maps (folder, included folder) to "file -> included path" for every include between two folders."""
    folders = {p.name for p in src.iterdir() if p.is_dir()}
    edges = collections.defaultdict(list)
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        own = path.relative_to(src).parts[0]
        for line in path.read_text(errors="replace").splitlines():
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1).split("/")[0]
            if target != own and target in folders:
                edges[(own, target)].append(f"{path.relative_to(src)} -> {match.group(1)}")
    return edges


def report_pairs(src: pathlib.Path) -> int:
    """Prints every mutual folder pair, the direction with fewer includes first, and that side's includes."""
    edges = folder_includes(src)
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


def main() -> int:
    top = pathlib.Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--prune", action="store_true",
                        help="take the entries that no longer match an include out of the exceptions list")
    parser.add_argument("--pairs", action="store_true",
                        help="report the folder pairs that include each other, smallest side first")
    args = parser.parse_args()
    if args.pairs:
        return report_pairs(top / "src")

    listed_path = top / "scripts" / "layer_exceptions.txt"
    header = [l for l in listed_path.read_text().splitlines() if l.startswith("#")]
    listed = [l for l in listed_path.read_text().splitlines() if l and not l.startswith("#")]
    found = list(violations(top / "src"))
    new = [v for v in found if v not in set(listed)]
    stale = [l for l in listed if l not in set(found)]

    if args.prune and stale:
        kept = [l for l in listed if l in set(found)]
        listed_path.write_text("\n".join(header + kept) + "\n")
        print(f"check_layers: took {len(stale)} mended entries out; {len(kept)} exceptions remain")
        listed, stale = kept, []

    for v in new:
        print(f"check_layers: include against the folder layering: {v}", file=sys.stderr)
    for s in stale:
        print(f"check_layers: exception no longer needed (run with --prune): {s}", file=sys.stderr)
    if new or stale:
        return 1
    print(f"check_layers: folder layering kept; {len(listed)} listed exceptions")
    return 0


if __name__ == "__main__":
    sys.exit(main())
