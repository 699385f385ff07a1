#!/usr/bin/env python3
"""Fails when a source outside src/io opens a file, lists a folder or makes a temporary file by a
way of its own. Every file the program reads comes through the guarded reader in src/io (opened
without waiting, regular files only, paths as bytes, reads bounded): a way around it is how a
FIFO, a device or a planted file once reached the merge. The few other ways that stay are listed
below, each reviewed, with why it may stay."""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCANNED = ["src", "tools"]
GUARDED = os.path.join("src", "io")

# The calls that open, list or make files: POSIX and C, the C++ streams, Qt's file classes, and
# the libraries' own loaders by path (OpenCC's configuration, Qt's images and fonts, HarfBuzz).
# A device's own open(QIODevice::...) opens no file.
OPENERS = re.compile(
    r"(?<![\w.>:])(?:::)?(?:open|openat|creat|fopen|fdopen|freopen|opendir|fdopendir|"
    r"mkstemp|mkostemp|mkdtemp|tmpfile)\s*\((?!\s*QIODevice(?:Base)?::)"
    r"|\bstd::[io]?fstream\b"
    r"|\bQ(?:Save|Temporary)?File\s+\w+\s*[({;]|\bnew\s+Q(?:Save|Temporary)?File\b"
    r"|\bQ(?:Save|Temporary)?File\s*\("
    r"|\bQDirIterator\b|\.entry(?:Info)?List\s*\("
    r"|(?<![:\w])\w+\.NewFromFile\s*\(|\bQImageReader\b|\baddApplicationFont\s*\("
    r"|\bhb_blob_create_from_file\w*\s*\(")

REVIEWED = {
    os.path.join("src", "base", "KernelFile.cpp"):
        "the kernel's own files under /proc and /sys, opened without waiting, regular files "
        "only, bounded",
    os.path.join("src", "base", "NativePath.cpp"):
        "lists a folder to find the entry a dialog's text stands for; reads no file",
    os.path.join("src", "settings", "IniHelper.cpp"):
        "the settings' own file, read and replaced under its lock",
    os.path.join("src", "book", "BookCover.cpp"):
        "Qt's image reader on bytes in memory (a QBuffer) that io read, never on a path",
    os.path.join("src", "removal", "RepeatedLineSpill.cpp"):
        "lists /proc/self/fd to size the spill's files open at once",
    os.path.join("src", "removal", "SpillFiles.cpp"):
        "the spill's own bucket files, made with O_EXCL in the folder it made",
}


def code_of(text):
    """The text without comments and string literals, lines kept in place."""
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)


def main():
    problems = []
    for top in SCANNED:
        for folder, _, names in os.walk(os.path.join(ROOT, top)):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                relative = os.path.relpath(path, ROOT)
                if relative.startswith(GUARDED + os.sep) or relative in REVIEWED:
                    continue
                with open(path, encoding="utf-8") as source:
                    code = code_of(source.read())
                for match in OPENERS.finditer(code):
                    line = code.count("\n", 0, match.start()) + 1
                    problems.append(f"{relative}:{line}: '{match.group(0).strip()}' reaches files "
                                    f"outside {GUARDED} (use its reader, or review it here)")
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        return 1
    print(f"file access: only {GUARDED} and {len(REVIEWED)} reviewed files open files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
