#!/usr/bin/env python3
"""Checks that the sources with assert() still compile without warnings when asserts are off.

The test build keeps assert() on, but scripts/run.sh builds without it: a variable read only by an
assert then becomes unused, and -Werror stops that build. This re-runs the compile command of each such
source from the build's compile_commands.json with -DNDEBUG and -fsyntax-only (the front end reports
unused variables), several at a time. The library compiles in unity batches: each source of a batch that
uses assert() is checked on its own with the batch's command. Usage: check_release_warnings.py <build
folder> [jobs].
"""
import json
import os
import re
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor


def release_command(entry):
    words = shlex.split(entry["command"])
    out = []
    skip = False
    for word in words:
        if skip:
            skip = False
            continue
        if word in ("-o", "-MF", "-MT"):
            skip = True
            continue
        if word in ("-c", "-MD") or word.endswith("ccache"):
            continue
        out.append(word)
    return out + ["-DNDEBUG", "-fsyntax-only"]


UNITY_INCLUDE = re.compile(r'^#include "([^"]+)"', re.MULTILINE)


def is_unity(entry):
    return "/Unity/unity_" in entry["file"]


def sources_of(entry):
    """The sources an entry compiles: its own file, or each file a unity batch includes."""
    if not is_unity(entry):
        return [entry["file"]]
    with open(entry["file"], encoding="utf-8") as batch:
        return UNITY_INCLUDE.findall(batch.read())


def source_entry(entry, path):
    """The entry's command, compiling the one source given in place of its unity batch."""
    if not is_unity(entry):
        return entry
    words = [path if word == entry["file"] else word for word in shlex.split(entry["command"])]
    return {"directory": entry["directory"], "file": path, "command": shlex.join(words)}


def main():
    build = sys.argv[1]
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count() or 2
    with open(os.path.join(build, "compile_commands.json")) as handle:
        entries = json.load(handle)
    asserting = re.compile(r"\bassert\s*\(")
    chosen = []
    for entry in entries:
        for path in sources_of(entry):
            if "/src/" not in path:
                continue
            with open(path, encoding="utf-8", errors="replace") as source:
                if asserting.search(source.read()):
                    chosen.append(source_entry(entry, path))

    def run(entry):
        done = subprocess.run(release_command(entry), cwd=entry["directory"], capture_output=True, text=True)
        return entry["file"], done.returncode, done.stderr

    failed = 0
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for path, code, errors in pool.map(run, chosen):
            if code != 0:
                failed += 1
                sys.stderr.write(f"{path} does not compile with asserts off:\n{errors}\n")
    print(f"release check: {len(chosen)} sources with assert(), {failed} failing")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
