#!/usr/bin/env python3
"""Writes the benchmark corpora, the same bytes for the same seed and scale.

A  100 UTF-8 files of about 10 MiB each (1 GiB): lines of 20 to 120 characters, mostly ASCII,
   about 10 % of lines holding Chinese, about 30 % of lines drawn from a pool shared by all
   files (so they repeat across files), LF line ends.
B  the text of A encoded as GBK.
C  50 UTF-8 files of 20 to 200 KiB, built like A (the everyday case).
D  one UTF-8 file of 2,000,000 short lines (5 to 24 characters), about a quarter of them
   repeating an earlier line: the cost of removal per line.

--scale multiplies the file sizes of A and B and the line count of D. The file counts stay as
they are at every scale, so a small run still opens 100 files; C is the same at every scale.
"""

import argparse
import os
import random
import sys
from multiprocessing import Pool

A_FILES = 100
A_FILE_BYTES = 10 << 20
C_FILES = 50
C_MIN_BYTES, C_MAX_BYTES = 20 << 10, 200 << 10
D_LINES = 2_000_000
SHARED_FRACTION = 0.30
CHINESE_FRACTION = 0.10
# Each shared line appears about this many times over the corpus.
SHARED_REPEATS = 4
# Written beside the corpus; a corpus whose stamp differs is built again.
FORMAT_VERSION = 1


def make_vocabulary(seed):
    rng = random.Random(f"{seed}-vocabulary")
    letters = "abcdefghijklmnopqrstuvwxyz"
    words = set()
    while len(words) < 6000:
        length = rng.choice((1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 7, 8, 9, 10, 12))
        word = "".join(rng.choices(letters, k=length))
        if rng.random() < 0.08:
            word = word.capitalize()
        words.add(word)
    words = sorted(words)
    words += ["0", "1", "42", "2016", "3.14", "-", "--", "(x)", "[1]", "a,", "b.", "ok;", "#", "@"]
    # Chinese words from the first level of GB 2312, so every one of them exists in GBK.
    hanzi = []
    for lead in range(0xB0, 0xD8):
        for trail in range(0xA1, 0xFF):
            if lead == 0xD7 and trail > 0xF9:
                break
            hanzi.append(bytes((lead, trail)).decode("gb2312"))
    chinese = sorted({"".join(rng.choices(hanzi, k=rng.randint(1, 4))) for _ in range(4000)})
    chinese += ["，", "。", "：", "（注）", "“引文”"]
    return words, chinese


class LineMaker:
    def __init__(self, vocabulary):
        self.words, self.chinese = vocabulary

    def line(self, rng):
        length = rng.randint(20, 120)
        if rng.random() < CHINESE_FRACTION:
            parts = rng.choices(self.words, k=length // 6 + 2)
            for at in range(rng.randrange(3), len(parts), rng.randint(1, 3)):
                parts[at] = rng.choice(self.chinese)
            text = " ".join(parts)
            while len(text) < length:
                text += " " + rng.choice(self.chinese)
        else:
            text = " ".join(rng.choices(self.words, k=length // 4 + 4))
            while len(text) < length:
                text += " " + rng.choice(self.words)
        return text[:length]


def shared_pool(seed, maker, total_bytes):
    lines_in_corpus = total_bytes // 75
    size = max(64, int(lines_in_corpus * SHARED_FRACTION / SHARED_REPEATS))
    rng = random.Random(f"{seed}-pool-{total_bytes}")
    return [maker.line(rng) for _ in range(size)]


def file_text(rng, maker, pool, target_bytes):
    lines = []
    size = 0
    while size < target_bytes:
        line = rng.choice(pool) if rng.random() < SHARED_FRACTION else maker.line(rng)
        lines.append(line)
        size += (len(line) if line.isascii() else len(line.encode("utf-8"))) + 1
    return "\n".join(lines) + "\n"


# Workers rebuild the vocabulary and the pool once each (the same for the same seed).
_worker = {}


def _init_worker(seed, total_bytes):
    vocabulary = make_vocabulary(seed)
    maker = LineMaker(vocabulary)
    _worker["maker"] = maker
    _worker["pool"] = shared_pool(seed, maker, total_bytes)


def _write_a_b(job):
    seed, index, target_bytes, dir_a, dir_b = job
    rng = random.Random(f"{seed}-A-{index}")
    text = file_text(rng, _worker["maker"], _worker["pool"], target_bytes)
    name = f"Part{index:03d}.txt"
    with open(os.path.join(dir_a, name), "wb") as f:
        f.write(text.encode("utf-8"))
    with open(os.path.join(dir_b, name), "wb") as f:
        f.write(text.encode("gbk"))
    return index


def write_a_b(root, seed, scale, jobs):
    target = max(1024, int(A_FILE_BYTES * scale))
    dir_a, dir_b = os.path.join(root, "A"), os.path.join(root, "B")
    os.makedirs(dir_a, exist_ok=True)
    os.makedirs(dir_b, exist_ok=True)
    work = [(seed, i, target, dir_a, dir_b) for i in range(A_FILES)]
    with Pool(jobs, initializer=_init_worker, initargs=(seed, target * A_FILES)) as pool:
        for _ in pool.imap_unordered(_write_a_b, work):
            pass


def write_c(root, seed):
    directory = os.path.join(root, "C")
    os.makedirs(directory, exist_ok=True)
    maker = LineMaker(make_vocabulary(seed))
    rng = random.Random(f"{seed}-C")
    sizes = [rng.randint(C_MIN_BYTES, C_MAX_BYTES) for _ in range(C_FILES)]
    pool = shared_pool(seed, maker, sum(sizes))
    for index, size in enumerate(sizes):
        text = file_text(rng, maker, pool, size)
        with open(os.path.join(directory, f"Note{index:02d}.txt"), "wb") as f:
            f.write(text.encode("utf-8"))


def write_d(root, seed, scale):
    directory = os.path.join(root, "D")
    os.makedirs(directory, exist_ok=True)
    rng = random.Random(f"{seed}-D")
    words, _ = make_vocabulary(seed)
    count = max(1000, int(D_LINES * scale))
    lines = []
    for n in range(count):
        if n > 16 and rng.random() < 0.25:
            lines.append(lines[rng.randrange(n)])
        else:
            text = " ".join(rng.choices(words, k=4))[: rng.randint(5, 24)]
            lines.append(text)
    with open(os.path.join(directory, "Lines.txt"), "wb") as f:
        f.write(("\n".join(lines) + "\n").encode("utf-8"))


def stamp_of(seed, scale):
    return f"format {FORMAT_VERSION} seed {seed} scale {scale!r}\n"


def build(root, seed, scale, jobs=2, quiet=False):
    """Builds the corpora under root unless the stamp says they are there already."""
    stamp_path = os.path.join(root, "stamp")
    stamp = stamp_of(seed, scale)
    try:
        with open(stamp_path) as f:
            if f.read() == stamp:
                return False
    except OSError:
        pass
    os.makedirs(root, exist_ok=True)
    if os.path.exists(stamp_path):
        os.remove(stamp_path)
    if not quiet:
        print(f"building corpora in {root} (scale {scale}, seed {seed})", file=sys.stderr)
    write_a_b(root, seed, scale, jobs)
    write_c(root, seed)
    write_d(root, seed, scale)
    with open(stamp_path, "w") as f:
        f.write(stamp)
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="folder for A, B, C and D")
    parser.add_argument("--scale", type=float, default=1.0)
    parser.add_argument("--seed", type=int, default=2016)
    parser.add_argument("--jobs", type=int, default=2)
    args = parser.parse_args()
    build(args.out, args.seed, args.scale, args.jobs)


if __name__ == "__main__":
    main()
