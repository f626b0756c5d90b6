#!/usr/bin/env python3
"""Writes src/scripting/events/keysym_name_table.cpp, the table of X11 keysym names that bind sequences
accept and key events report, from Debian's x11proto-dev header /usr/include/X11/keysymdef.h.

Run by hand when the table's rules change; the build never runs it (the written file is committed).

Rules of the table:
  - the Latin-1 keys 32..126 and 160..255, then twelve older character sets, each within its bounds;
  - one name per value: where X11 gives a value two names, the older spelling, which the header lists
    last and marks deprecated ("quoteright", "Ukranian_je", "kappa");
  - keysyms added to those sets after the older table was fixed are left out (NEWER_KEYSYMS);
  - the keyboard set as the application knows it, written out below in full ("L1" and "L2" name F11
    and F12: there are no names "F11" and "F12");
  - strictly ascending keysyms, 889 entries in all.
"""
import pathlib
import re
import sys

HEADER = pathlib.Path("/usr/include/X11/keysymdef.h")
OUTPUT = pathlib.Path(__file__).resolve().parent.parent / "src/scripting/events/keysym_name_table.cpp"

# (set, first keysym, last keysym, entries the set must give)
CHARACTER_SETS = [
    ("Latin-1", 32, 126, 95),
    ("Latin-1", 160, 255, 96),
    ("Latin-2", 417, 511, 53),
    ("Latin-3", 673, 766, 22),
    ("Latin-4", 930, 1022, 35),
    ("Katakana", 1150, 1247, 64),
    ("Arabic", 1452, 1522, 48),
    ("Cyrillic", 1697, 1791, 93),
    ("Greek", 1953, 2041, 71),
    ("Technical", 2209, 2302, 49),
    ("Special", 2527, 2552, 24),
    ("Publishing", 2721, 2815, 83),
    ("APL", 2979, 3068, 19),
    ("Hebrew", 3296, 3322, 27),
]

# Keysyms of these sets that the header holds today but the older table did not.
NEWER_KEYSYMS = {
    "breve", "ogonek", "caron", "doubleacute",                 # Latin-2 spacing accents
    "Ukrainian_ghe_with_upturn", "Ukrainian_GHE_WITH_UPTURN",  # Cyrillic
    "marker",                                                  # Publishing
}

KEYBOARD_SET = [
    (65288, "BackSpace"), (65289, "Tab"), (65290, "Linefeed"), (65291, "Clear"), (65293, "Return"),
    (65299, "Pause"), (65300, "Scroll_Lock"), (65301, "Sys_Req"), (65307, "Escape"), (65312, "Multi_key"),
    (65313, "Kanji"), (65360, "Home"), (65361, "Left"), (65362, "Up"), (65363, "Right"), (65364, "Down"),
    (65365, "Prior"), (65366, "Next"), (65367, "End"), (65368, "Begin"), (65371, "Win_L"), (65372, "Win_R"),
    (65373, "App"), (65376, "Select"), (65377, "Print"), (65378, "Execute"), (65379, "Insert"),
    (65381, "Undo"), (65382, "Redo"), (65383, "Menu"), (65384, "Find"), (65385, "Cancel"), (65386, "Help"),
    (65387, "Break"), (65406, "Hebrew_switch"), (65407, "Num_Lock"), (65408, "KP_Space"), (65417, "KP_Tab"),
    (65421, "KP_Enter"),
] + [(65425 + i, "KP_F%d" % (i + 1)) for i in range(4)] + [
    (65450, "KP_Multiply"), (65451, "KP_Add"), (65452, "KP_Separator"), (65453, "KP_Subtract"),
    (65454, "KP_Decimal"), (65455, "KP_Divide"),
] + [(65456 + i, "KP_%d" % i) for i in range(10)] + [(65469, "KP_Equal")] + [
    (65470 + i, "F%d" % (i + 1)) for i in range(10)] + [(65480 + i, "L%d" % (i + 1)) for i in range(10)] + [
    (65490 + i, "R%d" % (i + 1)) for i in range(12)] + [
    (65502, "F33"), (65503, "R14"), (65504, "R15"), (65505, "Shift_L"), (65506, "Shift_R"),
    (65507, "Control_L"), (65508, "Control_R"), (65509, "Caps_Lock"), (65510, "Shift_Lock"),
    (65511, "Meta_L"), (65512, "Meta_R"), (65513, "Alt_L"), (65514, "Alt_R"), (65515, "Super_L"),
    (65516, "Super_R"), (65517, "Hyper_L"), (65518, "Hyper_R"), (65535, "Delete"),
]

DEFINE = re.compile(r"#define XK_(\w+)\s+0x([0-9a-fA-F]+)")


def main():
    names = {}
    for line in HEADER.read_text(encoding="utf-8").splitlines():
        match = DEFINE.match(line)
        if match and match.group(1) not in NEWER_KEYSYMS:
            names[int(match.group(2), 16)] = match.group(1)  # a later name for a value wins
    table = []
    for name, first, last, expected in CHARACTER_SETS:
        rows = [(value, names[value]) for value in sorted(names) if first <= value <= last]
        if len(rows) != expected:
            sys.exit("%s %d..%d gives %d names, not %d" % (name, first, last, len(rows), expected))
        table += rows
    if len(KEYBOARD_SET) != 110:
        sys.exit("the keyboard set has %d names, not 110" % len(KEYBOARD_SET))
    table += KEYBOARD_SET
    values = [value for value, _ in table]
    if values != sorted(set(values)) or len({n for _, n in table}) != len(table) or len(table) != 889:
        sys.exit("the table is not 889 distinct names in ascending keysym order")
    lines = [
        "// The X11 keysym names that bind sequences accept and key events report: one name per keysym, in",
        "// ascending keysym order. Written by scripts/make_keysym_name_table.py from X11's keysymdef.h; do not",
        "// edit by hand. Constant data; any thread.",
        '#include "scripting/events/keysym_names.h"',
        "",
        "const KeysymName KeysymNameTable[kKeysymNameCount] = {",
    ]
    lines += ['    {%d, "%s"},' % row for row in table]
    lines += ["};", ""]
    OUTPUT.write_text("\n".join(lines), encoding="utf-8")


if __name__ == "__main__":
    main()
