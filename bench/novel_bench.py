"""The novel sections of bench/run, on collections of Chinese chapter files made by gen_novel.py
from Debian's Chinese manual pages (fetched on first use; the sections are left out with a note
when they cannot be):

- Books: the Simplified collection (100 MB at scale 1) merged as text and as a book, taking
  turns, medians: the book's time and size against the text's.
- Headings: the same book with the program's heading rules, with none (an empty rules file) and,
  where TXTMERGE_LEGADO_TOC_RULES names legado's txtTocRule.json, with its rules, taking turns,
  medians: each against the book without rules.
- Cleanup: the same collection as a text and as a book with the cleanup rules: the presets
  watermarks and title-suffixes, the 50 rules of bench/cleanup-rules.json (30 plain, 20 regular
  expressions, as legado's users share them) and a rule built to backtrack, each against the
  merge without them; the book with the 50 rules and, where TXTMERGE_LEGADO_TOC_RULES names
  legado's txtTocRule.json, its 26 heading rules, against the book with neither (no heading
  rules: an empty rules file), taking turns, medians.
- Contents: a file of 2,000,000 heading lines (at scale 1) made a book with --chapter-pattern
  '^': the peak memory, which the table of contents must not raise.
- Fonts: the Traditional collection (11 MB at scale 1) made a book with --font, the package's
  CJK font (WenQuanYi Micro Hei's collection, 5 MB), against the same book without it, taking
  turns, medians: the time and the size each, and the font's share in the book.
- Conversion: the Traditional collection (11 MB at scale 1) merged with --convert t2s and
  --convert tw2sp, beside OpenCC's own command line (`opencc -c NAME.json`) over the same text
  and the merge without conversion, taking turns, medians: throughput in MB/s and the ratio.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen_novel  # noqa: E402

GOALS = {
    "book_time": 2.0,      # the book at most 2 x the time of the text
    "book_size": 0.50,     # the book at most half the text's size
    "headings": 1.5,       # with legado's heading rules (and cleanup rules) at most 1.5 x none
    "contents_mib": 64,    # 2 million headings: peak memory
    "conversion": 2.0,     # at least 2 x the throughput of OpenCC's command line
    "font_mb": 1.5,        # an 11 MB novel's subset of a 5 MB CJK font, in the book
    "font_seconds": 1.0,   # what embedding it adds to the book's time
}
FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"


def timed(argv, stdout=None):
    """Runs argv once; returns (wall seconds, peak RSS in KiB)."""
    with tempfile.NamedTemporaryFile("r", prefix="time-", suffix=".txt") as report:
        start = time.perf_counter()
        finished = subprocess.run(["/usr/bin/time", "-o", report.name, "-f", "%M"] + argv,
                                  stdout=stdout or subprocess.DEVNULL, stderr=subprocess.PIPE)
        wall = time.perf_counter() - start
        if finished.returncode != 0:
            raise RuntimeError(f"{' '.join(argv[:3])} failed ({finished.returncode}): "
                               f"{finished.stderr.decode(errors='replace')[-300:]}")
        return wall, int(report.read().split()[-1])


def taking_turns(commands, runs):
    """Runs each (name, argv) in turn, runs rounds, each round starting one further along;
    returns {name: (median wall, median peak KiB)}."""
    walls = {name: [] for name, _ in commands}
    peaks = {name: [] for name, _ in commands}
    for round_ in range(runs):
        for i in range(len(commands)):
            name, argv = commands[(i + round_) % len(commands)]
            wall, peak = timed(argv)
            walls[name].append(wall)
            peaks[name].append(peak)
    return {name: (statistics.median(walls[name]), statistics.median(peaks[name]))
            for name in walls}


def verdict(text, value, goal, at_most):
    met = value <= goal if at_most else value >= goal
    print(f"  {text}: {value:.2f} (goal {'<=' if at_most else '>='} {goal:g}) "
          f"{'met' if met else 'MISSED'}")


def chapters(folder):
    return sorted(os.path.join(folder, name) for name in os.listdir(folder)
                  if name.endswith(".txt"))


def run_books(cli, folder, out, runs):
    files = chapters(folder)
    text_bytes = sum(os.path.getsize(f) for f in files)
    text, book = os.path.join(out, "novel.txt"), os.path.join(out, "novel.epub")
    medians = taking_turns([("text", [cli, "-q", "-e", "UTF-8", "-o", text] + files),
                            ("book", [cli, "-q", "-e", "UTF-8", "-o", book] + files)], runs)
    print(f"\nBooks: {len(files)} Simplified chapter files, {text_bytes / 1e6:.1f} MB")
    for name, path in (("text", text), ("book", book)):
        wall, peak = medians[name]
        print(f"  {name:<5} {wall:8.3f} s {peak / 1024:7.0f} MiB {os.path.getsize(path) / 1e6:9.1f} MB")
    verdict("book / text, time", medians["book"][0] / medians["text"][0], GOALS["book_time"], True)
    verdict("book / text, size", os.path.getsize(book) / os.path.getsize(text),
            GOALS["book_size"], True)


def run_headings(cli, folder, out, runs):
    files = chapters(folder)
    book = os.path.join(out, "headings.epub")
    none = os.path.join(out, "no-heading-rules.json")
    with open(none, "w") as rules:
        rules.write("[]\n")
    commands = [("none", [cli, "-q", "-e", "UTF-8", "--heading-rules", none, "-o", book] + files),
                ("shipped", [cli, "-q", "-e", "UTF-8", "-o", book] + files)]
    legado = os.environ.get("TXTMERGE_LEGADO_TOC_RULES")
    if legado:
        commands.append(("legado", [cli, "-q", "-e", "UTF-8", "--heading-rules", legado, "-o",
                                    book] + files))
    medians = taking_turns(commands, runs)
    print(f"\nHeadings: the book of {len(files)} chapter files by its heading rules "
          "(the heading half alone: no cleanup rules)")
    for name, _ in commands:
        wall, peak = medians[name]
        print(f"  {name:<8} {wall:8.3f} s {peak / 1024:7.0f} MiB")
    verdict("shipped rules / none, time", medians["shipped"][0] / medians["none"][0],
            GOALS["headings"], True)
    if legado:
        verdict("legado's rules / none, time", medians["legado"][0] / medians["none"][0],
                GOALS["headings"], True)
    else:
        print("  legado's rules left out: TXTMERGE_LEGADO_TOC_RULES names no rules file")


def run_cleanup(cli, folder, out, runs):
    files = chapters(folder)
    rules = os.path.join(HERE, "cleanup-rules.json")
    none = os.path.join(out, "no-heading-rules.json")
    with open(none, "w") as empty:
        empty.write("[]\n")
    evil = os.path.join(out, "backtracking-rule.json")
    with open(evil, "w") as rule:
        rule.write('[{"name": "backtracks", "pattern": "(\\\\p{Han}+)+x", "replacement": ""}]\n')
    presets = ["--cleanup-rules", "watermarks", "--cleanup-rules", "title-suffixes"]
    text, book = os.path.join(out, "cleaned.txt"), os.path.join(out, "cleaned.epub")
    legado = os.environ.get("TXTMERGE_LEGADO_TOC_RULES")
    base = [cli, "-q", "-e", "UTF-8"]
    commands = [
        ("text", base + ["-o", text] + files),
        ("text, presets", base + presets + ["-o", text] + files),
        ("text, 50 rules", base + ["--cleanup-rules", rules, "-o", text] + files),
        ("text, backtracking", base + ["--cleanup-rules", evil, "-o", text] + files),
        ("book", base + ["--heading-rules", none, "-o", book] + files),
        ("book, 50 rules", base + ["--heading-rules", none, "--cleanup-rules", rules, "-o", book]
         + files),
    ]
    if legado:
        commands.append(("book, legado + 50 rules",
                         base + ["--heading-rules", legado, "--cleanup-rules", rules, "-o", book]
                         + files))
    medians = taking_turns(commands, runs)
    print(f"\nCleanup: {len(files)} Simplified chapter files, as text and as a book")
    for name, _ in commands:
        wall, peak = medians[name]
        print(f"  {name:<24} {wall:8.3f} s {peak / 1024:7.0f} MiB")
    verdict("text, 50 rules / text, time", medians["text, 50 rules"][0] / medians["text"][0],
            GOALS["headings"], True)
    verdict("book, 50 rules / book, time", medians["book, 50 rules"][0] / medians["book"][0],
            GOALS["headings"], True)
    if legado:
        verdict("book, legado's heading rules and 50 rules / book, time",
                medians["book, legado + 50 rules"][0] / medians["book"][0], GOALS["headings"], True)
    else:
        print("  legado's heading rules left out: TXTMERGE_LEGADO_TOC_RULES names no rules file")


def run_contents(cli, out, scale):
    lines = max(20_000, round(2_000_000 * min(scale, 1.0)))
    headings = os.path.join(out, f"headings-{lines}.txt")
    if not os.path.exists(headings):
        with open(headings, "w") as text:
            for i in range(lines):
                text.write(f"Heading {i} of many\n")
    wall, peak = timed([cli, "-q", "-e", "UTF-8", "--chapter-pattern", "^", "-o",
                        os.path.join(out, "headings.epub"), headings])
    print(f"\nContents: {lines} heading lines made a book in {wall:.2f} s, peak {peak / 1024:.0f} MiB")
    verdict("peak MiB", peak / 1024, GOALS["contents_mib"], True)


def run_fonts(cli, folder, out, runs):
    import zipfile
    files = chapters(folder)
    text_bytes = sum(os.path.getsize(f) for f in files)
    plain, embedded = os.path.join(out, "nofont.epub"), os.path.join(out, "font.epub")
    medians = taking_turns([
        ("without", [cli, "-q", "-e", "UTF-8", "-o", plain] + files),
        ("with", [cli, "-q", "-e", "UTF-8", "--font", FONT, "-o", embedded] + files)], runs)
    with zipfile.ZipFile(embedded) as book:
        font = book.getinfo("EPUB/fonts/book.ttf")
    print(f"\nFonts: {len(files)} Traditional chapter files, {text_bytes / 1e6:.1f} MB, made a book "
          f"with and without {os.path.basename(FONT)} ({os.path.getsize(FONT) / 1e6:.1f} MB)")
    for name, path in (("without", plain), ("with", embedded)):
        wall, peak = medians[name]
        print(f"  {name:<8} {wall:8.3f} s {peak / 1024:7.0f} MiB {os.path.getsize(path) / 1e6:9.2f} MB")
    print(f"  the subset: {font.file_size / 1e6:.2f} MB, {font.compress_size / 1e6:.2f} MB in the book")
    verdict("the book's growth, MB", (os.path.getsize(embedded) - os.path.getsize(plain)) / 1e6,
            GOALS["font_mb"], True)
    verdict("the time it adds, s", medians["with"][0] - medians["without"][0],
            GOALS["font_seconds"], True)


def run_conversion(cli, folder, out, runs):
    files = chapters(folder)
    joined = os.path.join(out, "traditional.txt")
    with open(joined, "wb") as whole:
        for name in files:
            with open(name, "rb") as part:
                whole.write(part.read())
    size = os.path.getsize(joined)
    print(f"\nConversion: {len(files)} Traditional chapter files, {size / 1e6:.1f} MB, MB/s")
    for name in ("t2s", "tw2sp"):
        medians = taking_turns([
            ("txtmerge", [cli, "-q", "-e", "UTF-8", "--convert", name, "-o",
                          os.path.join(out, f"converted-{name}.txt")] + files),
            ("opencc", ["opencc", "-c", f"{name}.json", "-i", joined, "-o",
                        os.path.join(out, f"opencc-{name}.txt")]),
            ("plain", [cli, "-q", "-e", "UTF-8", "-o", os.path.join(out, "plain.txt")] + files),
        ], runs)
        ours, theirs, plain = (size / 1e6 / medians[k][0] for k in ("txtmerge", "opencc", "plain"))
        print(f"  {name:<6} txtmerge {ours:7.1f}  opencc {theirs:7.1f}  "
              f"(no conversion {plain:7.1f}; peak {medians['txtmerge'][1] / 1024:.0f} MiB)")
        verdict(f"{name}: txtmerge / opencc", ours / theirs, GOALS["conversion"], False)


def run(cli, work, scale, runs):
    """Prints the sections; returns a failure's text, or None. Goals only print."""
    out = os.path.join(work, "results", "novel")
    os.makedirs(out, exist_ok=True)
    hans = os.path.join(work, "novel", f"hans-{scale:g}")
    hant = os.path.join(work, "novel", f"hant-{scale:g}")
    try:
        gen_novel.build(hans, "hans", max(1, round(100 * min(scale, 1.0))),
                        os.path.join(work, "novel", "src"))
        gen_novel.build(hant, "hant", max(1, round(11 * min(scale, 1.0))),
                        os.path.join(work, "novel", "src"))
    except (OSError, subprocess.CalledProcessError, SystemExit) as error:
        print(f"\nNovel sections left out: the collections cannot be made ({error})")
        return None
    try:
        run_books(cli, hans, out, runs)
        run_headings(cli, hans, out, runs)
        run_cleanup(cli, hans, out, runs)
        run_contents(cli, out, scale)
        if os.path.exists(FONT):
            run_fonts(cli, hant, out, runs)
        else:
            print(f"\nFonts left out: {FONT} (package fonts-wqy-microhei) is missing")
        if subprocess.run(["sh", "-c", "command -v opencc"], stdout=subprocess.DEVNULL).returncode:
            print("\nConversion left out: OpenCC's command line (package opencc) is missing")
        else:
            run_conversion(cli, hant, out, runs)
    except RuntimeError as error:
        return f"novel sections: {error}"
    return None
