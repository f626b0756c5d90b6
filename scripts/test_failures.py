#!/usr/bin/env python3
"""Lists every failed test case of the last CTest run, with the program, its shard and the shuffle seed.

Each CTest test is one shard of a test program run in shuffled order (cmake/TestPrograms.cmake); its
GoogleTest XML report in <build>/test-reports/ names the failed cases and the seed. A shard that ended
without a report (a crash, an abort or the time-out) is read from CTest's log instead: its seed and the
case that was running when it ended. Prints how to run the shard again in the same order.
Usage: test_failures.py <build folder>. Exits 1 when some shard failed, else 0.
"""
import os
import re
import sys
import xml.etree.ElementTree as ElementTree

SHARD_NAME = re.compile(r"^(?P<program>\w+)\.(?P<index>\d+)of(?P<count>\d+)$")
LOG_BLOCK = re.compile(
    r'^\d+/\d+ Test: (?P<name>\S+)\nCommand: "(?P<program>[^"]+)".*?^Output:\n-+\n(?P<output>.*?)<end of output>\n'
    r'Test time =[^\n]*\n(?:-+\n)?(?P<result>[^\n]*)\n', re.M | re.S)
SEED = re.compile(r"Randomizing tests' orders with a seed of (\d+)")
STARTED = re.compile(r"^\[ RUN      \] (\S+)", re.M)
ENDED = re.compile(r"^\[ +(?:OK|FAILED|SKIPPED) +\] (\S+) \(", re.M)
FAILED = re.compile(r"^\[  FAILED  \] (\S+) \(", re.M)


def log_blocks(build):
    """CTest's record of each test of the last run: name -> (program path, output, passed)."""
    path = os.path.join(build, "Testing", "Temporary", "LastTest.log")
    if not os.path.exists(path):
        return {}
    with open(path, errors="replace") as handle:
        text = handle.read()
    return {m["name"]: (m["program"], m["output"], m["result"].startswith("Test Passed"))
            for m in LOG_BLOCK.finditer(text)}


def report_failures(path):
    """The seed and the failed cases from a shard's XML report, or None when it has none."""
    if not os.path.exists(path):
        return None
    try:
        root = ElementTree.parse(path).getroot()
    except ElementTree.ParseError:
        return None
    failed = []
    for case in root.iter("testcase"):
        if case.find("failure") is not None:
            failed.append(f'{case.get("classname")}.{case.get("name")}')
    return root.get("random_seed"), failed


def main():
    build = sys.argv[1]
    reports = os.path.join(build, "test-reports")
    lines = []
    for name, (path, output, passed) in sorted(log_blocks(build).items()):
        if passed:
            continue
        shard = SHARD_NAME.match(name)
        if not shard:
            lines.append(f"{name}: failed (a program run case by case)")
            continue
        program, index, count = shard["program"], shard["index"], shard["count"]
        seed_match = SEED.search(output)
        seed = seed_match.group(1) if seed_match else None
        from_report = report_failures(os.path.join(reports, f"{name}.xml"))
        if from_report is not None:
            seed = from_report[0] or seed
            cases = from_report[1] or ["(no failed case: the program failed after its tests)"]
        else:
            started = STARTED.findall(output)
            ended = set(ENDED.findall(output))
            running = [case for case in started if case not in ended]
            cases = FAILED.findall(output)
            cases += [f"{case} (running when the shard ended without a report)" for case in running]
            if not cases:
                cases = ["(ended without a report before any case ran)"]
        lines.append(f"{program} shard {index} of {count}, seed {seed or '?'}:")
        lines += [f"    {case}" for case in cases]
        lines.append(f"    again: GTEST_TOTAL_SHARDS={count} GTEST_SHARD_INDEX={index} "
                     f"{path} --gtest_shuffle --gtest_random_seed={seed or '?'}")
    if lines:
        print("Failed test cases:")
        print("\n".join(lines))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
