#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own, or climbs out of its
folder with "../", or when a folder holds more than MOST_SOURCES sources. The build already refuses most wrong-way includes (a layer sees only the
folders of the layers it links); this also catches those that would slip through a shared
include path, and shows the rule in one place.

Each layer may include its own headers and those of the layers listed for it."""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BELOW = {
    "base": [],
    "encoding": ["base"],
    "text": ["base", "encoding"],
    "io": ["base", "encoding", "text"],
    "removal": ["base", "encoding", "text", "io"],
    "book": ["base", "encoding", "text", "io"],
    "conversion": ["base", "encoding", "text", "io"],
    "rules": ["base", "encoding", "text", "io"],
    "chapters": ["base", "encoding", "text", "io", "rules"],
    "merge": ["base", "encoding", "text", "io", "conversion", "removal", "rules", "book",
              "chapters"],
    "settings": ["base"],
    "shell": [],
    "filelist": ["base", "encoding", "text", "io", "shell"],
    "dialogs": ["base", "encoding", "text", "conversion", "io", "removal", "rules", "book",
                "chapters", "merge", "settings"],
    "app": ["base", "encoding", "text", "conversion", "io", "removal", "rules", "book", "chapters",
            "merge", "settings", "shell", "filelist", "dialogs"],
}
# No folder holds more sources than this: past it, a folder holds more than one job.
MOST_SOURCES = 16
# The command line sits beside the window, on the same layers below it.
FOLDERS = {os.path.join("src", layer): layer for layer in BELOW}
FOLDERS[os.path.join("tools", "txtmerge-cli")] = "cli"
BELOW["cli"] = ["base", "encoding", "text", "conversion", "io", "removal", "rules", "book",
                "chapters", "merge", "settings"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def main():
    problems = []
    for folder, layer in FOLDERS.items():
        allowed = set(BELOW[layer]) | {layer}
        sources = [n for n in os.listdir(os.path.join(ROOT, folder)) if n.endswith(".cpp")]
        if len(sources) > MOST_SOURCES:
            problems.append(f"{folder}: {len(sources)} sources, more than {MOST_SOURCES}")
        for dirpath, _, names in os.walk(os.path.join(ROOT, folder)):
            for name in names:
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8") as source:
                    text = source.read()
                for match in INCLUDE.finditer(text):
                    header = match.group(1)
                    line = text.count("\n", 0, match.start()) + 1
                    where = f"{os.path.relpath(path, ROOT)}:{line}"
                    if header.startswith("../") or "/../" in header:
                        problems.append(f'{where}: "{header}" climbs out of its folder')
                        continue
                    first = header.split("/")[0] if "/" in header else None
                    if first in BELOW and first not in allowed:
                        problems.append(f'{where}: {layer} may not include "{header}"')
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        return 1
    print(f"layers: every include points down ({len(FOLDERS)} folders checked)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
