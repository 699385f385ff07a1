#!/usr/bin/env python3
"""Builds a collection of Chinese chapter files, as a reader downloads a novel, from text nobody
here wrote: the prose of Debian's Chinese manual pages (manpages-zh, Simplified and Traditional)
and the poems of fortunes-zh. The packages are fetched with `apt-get download` (running
`apt-get update` once if that fails) and unpacked with `dpkg-deb -x`.

Lines that are mostly Chinese are kept, without their roff markup, and dealt out in a shuffled
order into chapters of about 12 KB: a heading line 第N章 and paragraphs indented by two
ideographic spaces. Past the distinct text the deal starts again in a new order, so repeats lie
far apart (beyond deflate's 32 KiB window, as in a real collection).

    gen_novel.py ROOT SCRIPT MEGABYTES   SCRIPT: hans (Simplified) or hant (Traditional)

writes ROOT/第00001章.txt ... in UTF-8, and ROOT.stamp; an existing collection with the same stamp
is kept.
"""

import gzip
import os
import random
import re
import subprocess
import sys

PACKAGES = ["manpages-zh", "fortunes-zh"]
CHAPTER_BYTES = 12 * 1024
ROFF = re.compile(r"\\f[BIRP]|\\f\(..|\\[-&e]|\\\(..|\\\*\(..|\\[,/]")


def fetch(work):
    debs = os.path.join(work, "debs")
    os.makedirs(debs, exist_ok=True)
    have = os.listdir(debs)
    missing = [p for p in PACKAGES if not any(f.startswith(p + "_") for f in have)]
    if missing:
        if subprocess.run(["apt-get", "download", *missing], cwd=debs).returncode != 0:
            subprocess.run(["apt-get", "update"], check=True)
            subprocess.run(["apt-get", "download", *missing], cwd=debs, check=True)
    root = os.path.join(work, "root")
    if not os.path.isdir(root):
        os.makedirs(root)
        for deb in sorted(os.listdir(debs)):
            subprocess.run(["dpkg-deb", "-x", os.path.join(debs, deb), root], check=True)
    return root


def han_share(line):
    han = sum(1 for c in line if "\u4e00" <= c <= "\u9fff")
    return han / max(1, len(line))


def source_lines(root, script):
    folder = os.path.join(root, "usr/share/man", "zh_CN" if script == "hans" else "zh_TW")
    lines = []
    for dirpath, _, names in sorted(os.walk(folder)):
        for name in sorted(names):
            path = os.path.join(dirpath, name)
            opener = gzip.open if name.endswith(".gz") else open
            with opener(path, "rb") as page:
                text = page.read().decode("utf-8", "replace")
            for line in text.splitlines():
                if line.startswith((".", "'")):
                    continue
                line = ROFF.sub("", line).strip()
                if len(line) >= 8 and han_share(line) >= 0.5:
                    lines.append(line)
    if script == "hans":
        poems = os.path.join(root, "usr/share/games/fortunes")
        for name in ("tang300", "song100", "chinese"):
            path = os.path.join(poems, name)
            if os.path.exists(path):
                with open(path, "rb") as page:
                    for line in page.read().decode("utf-8", "replace").splitlines():
                        line = line.strip()
                        if len(line) >= 8 and han_share(line) >= 0.5:
                            lines.append(line)
    return lines


def build(root, script, megabytes, work):
    stamp = f"{script} {megabytes} {CHAPTER_BYTES}\n"
    stamp_path = root.rstrip("/") + ".stamp"
    if os.path.exists(stamp_path) and open(stamp_path).read() == stamp:
        return
    lines = source_lines(fetch(work), script)
    if not lines:
        sys.exit("gen_novel: no Chinese lines found in the packages")
    os.makedirs(root, exist_ok=True)
    for name in os.listdir(root):
        os.remove(os.path.join(root, name))
    rng = random.Random(2016)
    order = []
    total = megabytes << 20
    written = 0
    chapter = 0
    while written < total:
        chapter += 1
        body = [f"第{chapter}章"]
        size = 0
        while size < CHAPTER_BYTES:
            parts = []
            for _ in range(rng.randint(1, 3)):
                if not order:
                    order = lines[:]
                    rng.shuffle(order)
                parts.append(order.pop())
            paragraph = "".join(parts)
            body.append("\u3000\u3000" + paragraph)
            size += len(paragraph.encode("utf-8")) + 8
        data = ("\n".join(body) + "\n").encode("utf-8")
        with open(os.path.join(root, f"第{chapter:05d}章.txt"), "wb") as out:
            out.write(data)
        written += len(data)
    with open(stamp_path, "w") as out:
        out.write(stamp)


def main():
    if len(sys.argv) != 4 or sys.argv[2] not in ("hans", "hant"):
        sys.exit(__doc__)
    root = sys.argv[1]
    build(root, sys.argv[2], int(sys.argv[3]), os.path.join(os.path.dirname(root), "novel-src"))


if __name__ == "__main__":
    main()
