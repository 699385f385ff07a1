"""The chapter check's section of bench/run: a novel of chapter files of 10 KiB each (3,000 at
scale 1, fewer below), made in bench/out on first use with four problems planted, in UTF-8 and
again in GBK, each checked by `txtmerge-cli -r --check-chapters`; then a merge of the UTF-8
files with its warnings against one with -q, which checks nothing, to show what the check adds
to a merge."""

import os
import random
import statistics
import subprocess
import time

FILE_BYTES = 10 * 1024
GOAL_SECONDS = 1.0  # 3,000 files at scale 1
# Common characters, so that the text reads as Chinese to detection.
CHARACTERS = ("的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可也你"
              "说年道那得里后自之过还没天看起心只去把前想动开手面走眼声")


def file_count(scale):
    return max(200, round(3000 * min(scale, 1.0)))


def chapter_text(rng, number):
    lines = [f"第{number}章 风起{number}", ""]
    size = len(lines[0].encode()) + 2
    while size < FILE_BYTES:
        line = "　　" + "".join(rng.choice(CHARACTERS) for _ in range(rng.randint(30, 90))) + "。"
        lines.append(line)
        size += len(line.encode()) + 1
    return "\n".join(lines).encode()[:FILE_BYTES].decode(errors="ignore").encode()


def build(folder, count, seed):
    """The files 0001.txt ... with chapters 100 and 101 left out and 1500 (or the last but one)
    a copy of the chapter before it. Returns the problems expected, as (kind, numbers...,
    names...) tuples."""
    copied = min(1500, count - 1)
    expected = {("missing", "100", "101", "0099.txt"),
                ("missing", str(copied), str(copied), f"{copied - 1:04}.txt"),
                ("repeated", str(copied - 1), f"{copied - 1:04}.txt", f"{copied:04}.txt"),
                ("same", f"{copied - 1:04}.txt", f"{copied:04}.txt")}
    stamp = os.path.join(folder, ".complete")
    if os.path.exists(stamp):
        return expected
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(seed)
    previous = b""
    for number in range(1, count + 1):
        text = previous if number == copied else chapter_text(rng, number)
        previous = text
        if number in (100, 101):
            continue
        with open(os.path.join(folder, f"{number:04}.txt"), "wb") as out:
            out.write(text)
    open(stamp, "w").close()
    return expected


def transcoded(source, folder, encoding):
    """The files of source in encoding, in folder, made on first use."""
    stamp = os.path.join(folder, ".complete")
    if not os.path.exists(stamp):
        os.makedirs(folder, exist_ok=True)
        for name in os.listdir(source):
            if name.endswith(".txt"):
                with open(os.path.join(source, name), "rb") as f:
                    text = f.read().decode()
                with open(os.path.join(folder, name), "wb") as out:
                    out.write(text.encode(encoding))
        open(stamp, "w").close()
    return folder


def found_problems(stdout):
    problems = set()
    for line in stdout.decode().splitlines():
        fields = line.split("\t")
        kind = fields[0]
        if kind == "missing":
            problems.add((kind, fields[1], fields[2], os.path.basename(fields[3])))
        elif kind in ("repeated", "order"):
            problems.add((kind, fields[1], os.path.basename(fields[2]), os.path.basename(fields[3])))
        else:
            problems.add((kind,) + tuple(os.path.basename(f) for f in fields[1:]))
    return problems


def timed(argv, runs):
    """Runs argv runs times; returns (median wall seconds, last completed process)."""
    walls = []
    for _ in range(runs):
        start = time.perf_counter()
        finished = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        walls.append(time.perf_counter() - start)
    return statistics.median(walls), finished


def run(cli, work, scale, runs, seed):
    """Prints the section; returns a failure's text, or None."""
    count = file_count(scale)
    folder = os.path.join(work, f"chapters-{count}")
    expected = build(folder, count, seed)
    files = sorted(n for n in os.listdir(folder) if n.endswith(".txt"))
    size = sum(os.path.getsize(os.path.join(folder, n)) for n in files)
    for name in files:  # warm: the check is timed, not the disk
        with open(os.path.join(folder, name), "rb") as f:
            f.read()
    print()
    print(f"chapter check: {len(files)} chapter files of 10 KiB ({size / 1048576:.1f} MiB), "
          f"{max(3, runs)} run(s), medians")
    failures = []
    for label, checked in (("UTF-8", folder),
                           ("GBK", transcoded(folder, folder + "-gbk", "gbk"))):
        check, finished = timed([cli, "-r", "--check-chapters", checked], max(3, runs))
        found = found_problems(finished.stdout)
        print(f"  {label:<6}txtmerge-cli -r --check-chapters {os.path.relpath(checked)}: "
              f"{check:.3f} s (goal at 3,000 files: under {GOAL_SECONDS:g} s), status "
              f"{finished.returncode}, the {len(expected)} planted problems "
              f"{'found' if found == expected else 'NOT found'}")
        if finished.returncode != 3 or found != expected:
            failures.append(f"chapter check ({label}): status {finished.returncode}, problems "
                            f"{sorted(found)}, expected {sorted(expected)}")
    out = os.path.join(work, "results", "chapters.txt")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    merge = [cli, "-r", "-e", "UTF-8", "-o", out, folder]
    warned, merged = timed(merge, max(3, runs))
    quiet, _ = timed(merge[:1] + ["-q"] + merge[1:], max(3, runs))
    warnings = merged.stderr.decode().count("warning:")
    print(f"  merge of the UTF-8 files: {warned:.3f} s with its {warnings} warnings, "
          f"{quiet:.3f} s with -q (no check)")
    os.remove(out)
    return "; ".join(failures) or None
