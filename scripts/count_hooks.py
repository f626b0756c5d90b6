#!/usr/bin/env python3
# Counts the hook slots of src/: every function-pointer member of a struct whose name ends in Hooks or
# Services, and every Set...Hook setter (one slot each). Prints the slots per table and in all, and which
# slots answer with a built-in default when nothing is installed: their call compares the slot with
# nullptr (or tests it for truth) and goes on without it. A call through RequiredHook
# (platform/required_hook.h), which stops the program on a missing hook, is not such a default.
#
# Usage: scripts/count_hooks.py [--silent] [--root DIR]   (--silent lists each defaulting slot by name)
import argparse
import os
import re
import sys

TABLE = re.compile(r"\bstruct\s+(\w+(?:Hooks|Services))\s*\{")
POINTER_MEMBER = re.compile(r"\(\s*\*\s*(\w+)\s*\)\s*\(")
ALIAS = re.compile(r"\busing\s+(\w+)\s*=\s*[^;]*\(\s*\*\s*\)\s*\(")
TYPEDEF = re.compile(r"\btypedef\s+[^;]*\(\s*\*\s*(\w+)\s*\)\s*\(")
SETTER = re.compile(r"^\s*(?:[\w:<>*&]+\s+)+(Set\w*Hook)\s*\(", re.M)
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


def read_sources(root):
    sources = {}
    for folder, _, names in os.walk(os.path.join(root, "src")):
        for name in names:
            if name.endswith((".h", ".cpp")):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    sources[os.path.relpath(path, root)] = COMMENT.sub("", f.read())
    return sources


def body_at(text, start):
    """The text between the brace at or after start and its partner."""
    open_at = text.index("{", start)
    depth = 0
    for i in range(open_at, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return text[open_at + 1:i]
    return text[open_at + 1:]


def pointer_aliases(sources):
    aliases = set()
    for text in sources.values():
        aliases.update(ALIAS.findall(text))
        aliases.update(TYPEDEF.findall(text))
    return aliases


def table_slots(body, aliases):
    slots = POINTER_MEMBER.findall(body)
    for statement in body.split(";"):
        words = re.findall(r"\w+", statement.split("=")[0])
        if len(words) >= 2 and words[-2] in aliases and "(" not in statement.split("=")[0]:
            slots.append(words[-1])
    return slots


def defaults_in(text, name):
    """Whether text answers a default when the slot or variable `name` is null."""
    n = re.escape(name)
    patterns = [
        rf"\b{n}\s*(?:==|!=)\s*nullptr",
        rf"nullptr\s*(?:==|!=)\s*[\w.>-]*\b{n}\b",
        rf"!\s*[\w.>-]*\b{n}\b(?!\s*\()",
        rf"\bif\s*\(\s*[\w.>-]*\b{n}\s*\)",
        rf"\b{n}\s*\?",
        rf"\b{n}\s*&&",
    ]
    return any(re.search(p, text) for p in patterns)


def including(sources, header):
    return [path for path, text in sources.items() if f'"{header[len("src/"):]}"' in text or path == header]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--silent", action="store_true", help="list every slot that answers a default")
    args = parser.parse_args()
    sources = read_sources(args.root)
    aliases = pointer_aliases(sources)

    rows = []  # (table, header, slots, defaulting slots)
    for path, text in sorted(sources.items()):
        if not path.endswith(".h"):
            continue
        for match in TABLE.finditer(text):
            rest = text[match.end() - 1:]
            slots = table_slots(body_at(rest, 0), aliases)
            if not slots:
                continue
            stem = path[:-2]
            users = [p for p in including(sources, path) if not p.startswith("src/app/")] + [stem + ".cpp"]
            silent = [s for s in slots
                      if any(defaults_in(sources.get(p, ""), s) for p in users)]
            rows.append((match.group(1), path, slots, silent))
        for match in SETTER.finditer(text):
            setter = match.group(1)
            definition = None
            for other, other_text in sources.items():
                m = re.search(rf"\b{setter}\s*\([^)]*\)\s*\{{", other_text)
                if other.endswith(".cpp") and m:
                    definition = (other, other_text, m)
                    break
            silent = []
            if definition is not None:
                other, other_text, m = definition
                assigned = re.findall(r"(\w+)\s*=\s*\w+\s*;", body_at(other_text, m.end() - 1))
                variables = [v for v in assigned if v not in ("previous", "old")]
                if any(defaults_in(other_text, v) for v in variables):
                    silent = [setter]
            rows.append((setter, path, [setter], silent))

    total = sum(len(slots) for _, _, slots, _ in rows)
    total_silent = sum(len(silent) for _, _, _, silent in rows)
    tables = [r for r in rows if not r[0].startswith("Set")]
    setters = [r for r in rows if r[0].startswith("Set")]
    print(f"{'table':40} {'slots':>5} {'default':>7}  header")
    for name, path, slots, silent in sorted(rows, key=lambda r: (r[0].startswith("Set"), r[1], r[0])):
        print(f"{name:40} {len(slots):5} {len(silent):7}  {path}")
        if args.silent and silent:
            print("    answers a default: " + ", ".join(silent))
    print(f"\n{len(tables)} tables with {sum(len(r[2]) for r in tables)} slots, {len(setters)} Set...Hook setters")
    print(f"hook slots in all: {total}; answering a built-in default when not installed: {total_silent}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
