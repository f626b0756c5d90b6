#!/usr/bin/env python3
"""Groups the library's sources into unity batches that compile together without a clash.

A unity batch is one compiler run over several sources, so the names each source keeps to itself (an
anonymous namespace, a static function or variable, a namespace-scope constant, a type, alias or enum
defined in the .cpp) meet the code of the sources after it. This reads every source under src/ and the
project headers it includes, and puts two sources in the same batch only when neither one's local names
appear anywhere in the other's code or headers, and no two different headers of theirs define the same
constant or type. A source stays on its own when it defines or undefines a macro, opens a namespace for
the whole file (`using namespace` at namespace scope) or reaches X11, Tcl, Tk, GLX or SDL's system window
header (their macros break other code). Batches are formed per folder, in sorted order, each source
joining the first batch of its folder it fits in, so a file moved or added regroups only its folders.

Usage: unity_batches.py <src folder> <output .cmake file> <batch size>
The output sets UNITY_GROUP on each batched source (CMake's group mode compiles the others alone); what
each file holds is kept beside it (<output>.scans), so a run after an edit reads only the changed files.
"""
import os
import pickle
import re
import sys

APART_INCLUDE = re.compile(r"^(X11/|tk\.h$|tcl\.h$|tkInt|tclInt|GL/glx|cairo-xlib|SDL_syswm\.h$|SDL2/SDL_syswm\.h$)")
TOKEN = re.compile(r"[A-Za-z_]\w*|\d[\w.']*|::|->|\.\.\.|\S")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
KEYWORDS = set("""alignas alignof and asm auto bool break case catch char char8_t char16_t char32_t class
concept const consteval constexpr constinit const_cast continue co_await co_return co_yield decltype default
delete do double dynamic_cast else enum explicit export extern false float for friend goto if inline int long
mutable namespace new noexcept not nullptr operator or private protected public register reinterpret_cast
requires return short signed sizeof static static_assert static_cast struct switch template this
thread_local throw true try typedef typeid typename union unsigned using virtual void volatile wchar_t while
final override""".split())
TYPE_KEYS = {"struct", "class", "union", "enum"}


def strip_code(text):
    """The text without comments, string and character literals; preprocessor lines come back apart."""
    out = []
    directives = []
    i = 0
    n = len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#" or (line_start and c in " \t" and text[i:].lstrip(" \t").startswith("#")):
            end = i
            while True:
                end = text.find("\n", end)
                if end < 0:
                    end = n
                    break
                if text[end - 1] == "\\":
                    end += 1
                    continue
                break
            directives.append(text[i:end].replace("\\\n", " "))
            out.append("\n")
            i = end + 1
            line_start = True
            continue
        if c == "/" and text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
            continue
        if c == "/" and text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
            out.append(" ")
            continue
        if c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2:open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            i = n if end < 0 else end + len(delimiter) + 2
            out.append(' "" ')
            continue
        if c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            out.append(' "" ' if c == '"' else " 0 ")
            continue
        out.append(c)
        line_start = c == "\n" or (line_start and c in " \t")
        i += 1
    return "".join(out), directives


def skip_balanced(tokens, i):
    """The index after the bracket group that opens at tokens[i]."""
    pairs = {"{": "}", "(": ")", "[": "]"}
    stack = [pairs[tokens[i]]]
    i += 1
    while i < len(tokens) and stack:
        t = tokens[i]
        if t in pairs:
            stack.append(pairs[t])
        elif t == stack[-1]:
            stack.pop()
        i += 1
    return i


def top_level(decl):
    """The declaration's tokens outside brackets and template argument lists."""
    out = []
    depth = 0
    angle = 0
    for k, t in enumerate(decl):
        if t in "([{":
            if depth == 0 and angle == 0:
                out.append(t)
            depth += 1
        elif t in ")]}":
            depth -= 1
        elif depth == 0 and t == "<" and k > 0 and (decl[k - 1] == "template" or re.match(r"\w", decl[k - 1])):
            angle += 1
        elif depth == 0 and t == ">" and angle:
            angle -= 1
        elif depth == 0 and t == ">>" and angle:
            angle = max(0, angle - 2)
        elif depth == 0 and angle == 0:
            out.append(t)
    return out


def declared_name(decl):
    """The unqualified name a namespace-scope declaration introduces, or None for a qualified one."""
    top = top_level(decl)
    for k, t in enumerate(top):
        if t in ("(", "=", "{", "[", ";", ":", ","):
            break
    else:
        k = len(top)
    # Declarations without a bracket use the last name; parentheses after a declared name end it.
    names = [j for j in range(k) if re.match(r"[A-Za-z_]\w*$", top[j]) and top[j] not in KEYWORDS]
    if "operator" in top[:k + 1]:
        at = top.index("operator")
        return None if at > 0 and top[at - 1] == "::" else "operator" + "".join(top[at + 1:k])
    if not names:
        return None
    j = names[-1]
    if j > 0 and top[j - 1] == "::":
        return None
    return top[j]


def enumerators(tokens, start, end):
    """The names an enum body between tokens[start] ('{') and tokens[end - 1] ('}') declares."""
    out = []
    depth = 0
    expect = True
    for t in tokens[start + 1:end - 1]:
        if t in "([{":
            depth += 1
        elif t in ")]}":
            depth -= 1
        elif depth == 0 and t == ",":
            expect = True
        elif depth == 0 and expect and re.match(r"[A-Za-z_]\w*$", t):
            out.append(t)
            expect = False
    return out


class FileScan:
    """What one file defines for itself and what its code refers to."""

    def __init__(self, path):
        with open(path, encoding="utf-8", errors="replace") as f:
            code, directives = strip_code(f.read())
        self.includes = []
        self.apart = []
        for d in directives:
            m = INCLUDE.match(d)
            if m:
                self.includes.append((m.group(1), m.group(2).strip()))
                if APART_INCLUDE.match(m.group(2).strip()):
                    self.apart.append("includes " + m.group(2).strip())
            elif re.match(r"\s*#\s*(define|undef)\b", d):
                self.apart.append(d.strip().split("(")[0][:60])
        tokens = TOKEN.findall(code)
        self.used = set()
        for k, t in enumerate(tokens):
            if re.match(r"[A-Za-z_]", t) and t not in KEYWORDS:
                before = tokens[k - 1] if k else ""
                if before in (".", "->") or (before == "::" and k > 1 and tokens[k - 2] == "std"):
                    continue
                self.used.add(t)
        # Names with internal linkage or defined in this file at namespace scope, and (for headers) the
        # qualified names of its namespace-scope types and constants.
        self.local = set()
        self.qualified = set()
        self.scan(tokens)

    def scan(self, tokens):
        scopes = []  # for each open namespace: its name, "" for an anonymous one
        decl = []
        i = 0
        n = len(tokens)
        while i < n:
            t = tokens[i]
            if t == "}" and not decl:
                if scopes:
                    scopes.pop()
                i += 1
                continue
            if t == ";":
                self.declaration(decl, scopes, None)
                decl = []
                i += 1
                continue
            if t == "{":
                if decl and (decl[0] == "namespace" or decl[:2] == ["inline", "namespace"]):
                    names = [x for x in decl if x not in ("inline", "namespace", "::")]
                    scopes.append("::".join(names))
                    decl = []
                    i += 1
                    continue
                if decl[:2] == ["extern", '""']:
                    scopes.append(None)  # a linkage block, no scope of its own
                    decl = []
                    i += 1
                    continue
                end = skip_balanced(tokens, i)
                body = (i, end)
                decl_before = list(decl)
                decl.extend(["{", "}"])
                i = end
                top = top_level(decl_before)
                if "=" in top or (top and top[0] in TYPE_KEYS | {"template"} and self.is_type_head(top)):
                    if top and self.is_type_head(top) and "=" not in top:
                        self.type_body(decl_before, tokens, body, scopes)
                    continue  # a type or an initializer: the declaration ends at its ';'
                if "(" in top or not top:
                    self.declaration(decl_before, scopes, "function")
                    decl = []
                continue
            if t == "(" or t == "[":
                end = skip_balanced(tokens, i)
                decl.extend(tokens[i:end])
                i = end
                continue
            decl.append(t)
            i += 1

    @staticmethod
    def is_type_head(top):
        words = [x for x in top if x not in ("template",)]
        return bool(words) and any(w in TYPE_KEYS for w in words[:3]) and "(" not in top

    def type_body(self, decl, tokens, body, scopes):
        top = top_level(decl)
        if "enum" in top and "class" not in top and "struct" not in top:
            for name in enumerators(tokens, *body):
                self.add(name, scopes, constant=True)

    def add(self, name, scopes, constant):
        if not name:
            return
        self.local.add(name)
        if constant and "" not in scopes:
            self.qualified.add("::".join([s for s in scopes if s] + [name]))

    def declaration(self, decl, scopes, kind):
        if not decl:
            return
        top = top_level(decl)
        if not top:
            return
        if top[0] in ("public", "private", "protected"):
            return
        if top[:2] == ["using", "namespace"]:
            self.apart.append("using namespace " + "".join(top[2:]))
            return
        if top[0] == "using":
            if "=" in top:
                self.add(top[1], scopes, constant=True)
            else:
                self.add(top[-1], scopes, constant=False)
            return
        if top[0] == "namespace":  # an alias
            self.add(top[1], scopes, constant=True)
            return
        if top[0] == "typedef":
            self.add(declared_name(decl[1:]), scopes, constant=True)
            return
        if top[0] in ("static_assert", "friend", "extern") or top[0] == '""':
            return
        words = set(top)
        head = top[1:] if top[0] == "template" else top
        if head and head[0] in TYPE_KEYS:
            if "{" not in top:
                return  # a declaration only: the type is defined elsewhere
            name = [x for x in head[1:] if re.match(r"[A-Za-z_]\w*$", x) and x not in KEYWORDS]
            if name and "::" not in head[:head.index(name[0]) + 2]:
                self.add(name[0], scopes, constant=True)
            return
        name = declared_name(decl)
        if name is None:
            return
        internal = "" in scopes or "static" in words
        is_function = kind == "function" or ("(" in top and "=" not in top[:top.index("(")])
        if is_function:
            if internal or words & {"inline", "constexpr", "consteval", "template"}:
                self.local.add(name)
            return
        if internal or words & {"const", "constexpr", "constinit", "template"}:
            self.add(name, scopes, constant=not internal)


class Tree:
    """The scans of the files under src/, kept between runs in a cache keyed by each file's time and size."""

    def __init__(self, src, cache):
        self.src = os.path.abspath(src)
        self.cache = cache
        self.scans = {}
        self.stamps = {}
        self.kept = {}
        # A change to this script may change what a scan holds: its own stamp keys the whole cache.
        self.version = os.stat(__file__).st_mtime_ns
        try:
            with open(cache, "rb") as f:
                version, self.kept = pickle.load(f)
            if version != self.version:
                self.kept = {}
        except (OSError, pickle.UnpicklingError, EOFError, AttributeError, ValueError, TypeError):
            self.kept = {}

    def scan(self, path):
        if path not in self.scans:
            info = os.stat(path)
            stamp = (info.st_mtime_ns, info.st_size)
            kept = self.kept.get(path)
            self.scans[path] = kept[1] if kept and kept[0] == stamp else FileScan(path)
            self.stamps[path] = stamp
        return self.scans[path]

    def save(self):
        with open(self.cache, "wb") as f:
            pickle.dump((self.version, {p: (self.stamps[p], scan) for p, scan in self.scans.items()}), f)

    def resolve(self, including, kind, name):
        candidates = [os.path.join(self.src, name)]
        if kind == '"':
            candidates.insert(0, os.path.join(os.path.dirname(including), name))
        for c in candidates:
            if os.path.isfile(c):
                return os.path.normpath(c)
        return None

    def closure(self, path):
        """The source and every project header it reaches."""
        seen = [path]
        todo = [path]
        while todo:
            current = todo.pop()
            for kind, name in self.scan(current).includes:
                header = self.resolve(current, kind, name)
                if header and header not in seen:
                    seen.append(header)
                    todo.append(header)
        return seen


class Unit:
    """One source with what its headers add."""

    def __init__(self, tree, path):
        files = tree.closure(path)
        own = tree.scan(path)
        self.path = path
        self.local = own.local
        self.apart = list(own.apart)
        self.used = set(own.local)  # a local operator clashes with the same operator of a neighbour
        self.header_names = {}  # qualified constant or type name -> the header that defines it
        for f in files:
            scan = tree.scan(f)
            self.used |= scan.used
            if f != path:
                self.apart.extend(a for a in scan.apart if a.startswith("includes "))
                for q in scan.qualified:
                    self.header_names.setdefault(q, f)

    def clashes(self, other):
        if self.local & other.used or other.local & self.used:
            return True
        for q, header in self.header_names.items():
            theirs = other.header_names.get(q)
            if theirs and theirs != header:
                return True
        return False


def batches(src, size, cache):
    tree = Tree(src, cache)
    folders = {}
    for root, dirs, files in os.walk(tree.src):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(".cpp"):
                folders.setdefault(root, []).append(os.path.join(root, name))
    groups = {}
    apart = {}
    for folder in sorted(folders):
        label = os.path.relpath(folder, tree.src).replace(os.sep, "_").replace(".", "top")
        open_batches = []
        for path in folders[folder]:
            unit = Unit(tree, path)
            if unit.apart:
                apart[path] = unit.apart[0]
                continue
            for batch in open_batches:
                if len(batch) < size and not any(unit.clashes(member) for member in batch):
                    batch.append(unit)
                    break
            else:
                open_batches.append([unit])
        for number, batch in enumerate(open_batches):
            if len(batch) == 1:
                apart[batch[0].path] = "no batch to share"
                continue
            for unit in batch:
                groups[unit.path] = "%s_%d" % (label, number)
    tree.save()
    return groups, apart


def main():
    src, output, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
    groups, apart = batches(src, size, output + ".scans")
    lines = ["# Written by scripts/unity_batches.py at configure time; do not edit."]
    for path in sorted(groups):
        lines.append('set_source_files_properties("%s" PROPERTIES UNITY_GROUP %s)' % (path, groups[path]))
    for path in sorted(apart):
        lines.append("# apart: %s (%s)" % (os.path.relpath(path, src), apart[path]))
    text = "\n".join(lines) + "\n"
    old = None
    if os.path.exists(output):
        with open(output, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        with open(output, "w", encoding="utf-8") as f:
            f.write(text)
    print("unity_batches: %d sources in %d batches, %d apart" % (len(groups), len(set(groups.values())), len(apart)))


if __name__ == "__main__":
    main()
