#!/usr/bin/env python3
"""Makes books with the command line and checks each with Debian's epubcheck (no error, no
warning), reads it back with pandoc (its paragraphs in order) and reads its navigation document
(every chapter and section, in order, by title).

Usage: check_books.py TXTMERGE_CLI BENCH_FOLDER
A build for another processor runs the program through $TXTMERGE_TEST_EMULATOR."""

import os
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile
import zlib

CLI = os.path.abspath(sys.argv[1])
sys.path.insert(0, sys.argv[2])
import gen_corpus  # noqa: E402

EMULATOR = os.environ.get("TXTMERGE_TEST_EMULATOR", "").split()
BLANKS = " \t\u3000"
failures = []


def fail(what):
    print("FAIL: " + what, file=sys.stderr)
    failures.append(what)


def merge(folder, files, output, *options, environment=None):
    command = EMULATOR + [CLI, "-o", output, *options, *files]
    run = subprocess.run(command, cwd=folder, capture_output=True, env=environment)
    if run.returncode != 0:
        fail(f"{' '.join(command)}: status {run.returncode}: {run.stderr.decode(errors='replace')}")
    return run


def epubcheck(book):
    run = subprocess.run(["java", "-jar", "/usr/share/java/epubcheck.jar", book],
                         capture_output=True, text=True)
    report = run.stdout + run.stderr
    if run.returncode != 0 or "No errors or warnings detected." not in report:
        fail(f"epubcheck {book}:\n{report}")


def paragraphs(book):
    """The book's blocks as pandoc reads them: headings and paragraphs, one string each, after
    the cover (pandoc shows the cover image, then the cover page's image, by their alt texts)."""
    run = subprocess.run(["pandoc", "-f", "epub", "-t", "plain", "--wrap=none", book],
                         capture_output=True, text=True)
    if run.returncode != 0:
        fail(f"pandoc {book}: {run.stderr}")
    blocks = [block.strip() for block in run.stdout.split("\n\n") if block.strip()]
    cover = 0
    while cover < min(2, len(blocks)) and blocks[cover].startswith("[") and \
            blocks[cover].endswith("]"):
        cover += 1
    if cover != 2:
        fail(f"{book}: pandoc shows no cover before the text: {blocks[:2]!r}")
    return blocks[cover:]


def cover_of(book):
    """The cover image's name and bytes, as the package marks it."""
    with zipfile.ZipFile(book) as archive:
        opf = archive.read("EPUB/content.opf").decode()
        item = ET.fromstring(opf).find(".//{http://www.idpf.org/2007/opf}item[@properties='cover-image']")
        if item is None:
            fail(f"{book}: no cover image in the manifest")
            return None, b""
        return item.get("href"), archive.read("EPUB/" + item.get("href"))


def contents(book):
    """The table of contents: (level, title) of every entry, in order."""
    with zipfile.ZipFile(book) as archive:
        names = archive.namelist()
        if names[0] != "mimetype" or archive.getinfo("mimetype").compress_type != 0:
            fail(f"{book}: the mimetype does not come first and stored")
        nav = ET.fromstring(archive.read("EPUB/nav.xhtml"))
    ns = {"h": "http://www.w3.org/1999/xhtml"}
    entries = []

    def walk(ol, level):
        for li in ol.findall("h:li", ns):
            entries.append((level, "".join(li.find("h:a", ns).itertext())))
            for inner in li.findall("h:ol", ns):
                walk(inner, level + 1)

    walk(nav.find(".//h:nav/h:ol", ns), 1)
    return entries


def expected_blocks(texts, titles, is_heading):
    """What a book of these file texts holds: per file its title (the first non-empty line when
    it is a heading, else the given one), then its non-empty lines, trimmed."""
    blocks, toc = [], []
    for text, title in zip(texts, titles):
        lines = [line.strip(BLANKS) for line in text.splitlines() if line.strip(BLANKS)]
        if lines and is_heading(lines[0]):
            title = lines.pop(0)
        blocks.append(title)
        toc.append((1, title))
        for line in lines:
            blocks.append(line)
            if is_heading(line):
                toc.append((2, line))
    return blocks, toc


def default_heading(line):
    import re
    return len(line) <= 40 and re.match(
        r"^(第\s*[0-9０-９零〇一二两兩三四五六七八九十百千万萬]+\s*[章回节節卷部篇集]"
        r"|(Chapter|CHAPTER)\s+([0-9]+|[IVXLCDMivxlcdm]+)\b|序章|楔子|番外|后记|後記|尾声|尾聲)",
        line) is not None


def check(name, folder, files, texts, titles, *options, heading=default_heading,
          environment=None):
    book = os.path.join(folder, name + ".epub")
    merge(folder, files, book, *options, environment=environment)
    if not os.path.exists(book):
        return
    epubcheck(book)
    blocks, toc = expected_blocks(texts, titles, heading)
    got = paragraphs(book)
    if got != blocks:
        first = next((i for i, (a, b) in enumerate(zip(got, blocks)) if a != b),
                     min(len(got), len(blocks)))
        fail(f"{name}: pandoc reads {len(got)} blocks, expected {len(blocks)}; first "
             f"difference at {first}: {got[first:first + 2]!r} against {blocks[first:first + 2]!r}")
    if contents(book) != toc:
        fail(f"{name}: the contents are {contents(book)[:5]!r}..., expected {toc[:5]!r}...")
    print(f"{name}: {len(blocks)} blocks, {len(toc)} entries in the contents, "
          f"{os.path.getsize(book)} bytes: in order")


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def write(folder, name, text, encoding="utf-8"):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(text.encode(encoding))


with tempfile.TemporaryDirectory() as folder:
    # Three chapters in GBK, read as the "ANSI" code page of a Chinese locale.
    chapters = ["第一章 风起\n　　天色将晚，城门未闭。\n\n　　他回头看了一眼。\n",
                "第二章 云涌\n这一夜无人入睡。\n第三节 余波\n天亮了。\n",
                "没有标题的一章\n第二行。\n"]
    for i, text in enumerate(chapters):
        write(folder, f"gbk{i + 1}.txt", text, "gbk")
    chinese = dict(os.environ, LC_ALL="zh_CN.UTF-8")
    check("gbk", folder, [f"gbk{i + 1}.txt" for i in range(3)], chapters,
          ["gbk1", "gbk2", "gbk3"], "-e", "ANSI", environment=chinese)

    # Corpus C: 50 everyday files.
    gen_corpus.write_c(folder, 2016)
    names = sorted(os.listdir(os.path.join(folder, "C")))
    texts = [open(os.path.join(folder, "C", n), encoding="utf-8").read() for n in names]
    check("corpus-c", folder, [os.path.join("C", n) for n in names], texts,
          [n[:-4] for n in names], "-e", "UTF-8")

    # One file of thirty headings: the first names the chapter, the others are its sections.
    thirty = "".join(f"第{n}章 第{n}个标题\n正文{n}。\n\n" for n in range(1, 31))
    write(folder, "thirty.txt", thirty)
    check("thirty-headings", folder, ["thirty.txt"], [thirty], ["thirty"], "-e", "UTF-8")

    # A chapter of 10 MB: cut into many files, all in order.
    big = "".join(f"第{n}段，这一行说的是第{n}件事 & <标记> \"引号\"。\n" for n in range(170_000))
    write(folder, "big.txt", big)
    check("ten-mb-chapter", folder, ["big.txt"], [big], ["big"], "-e", "UTF-8")

    # Names that are markup.
    odd = ["a & b.txt", "<c>.txt", "\"d\" 'e'.txt"]
    for name in odd:
        write(folder, name, "Only a line.\n")
    check("names", folder, odd, ["Only a line.\n"] * 3, [n[:-4] for n in odd], "-e", "UTF-8")

    # Repeated paragraphs removed across the book; headings stay, repeated or not.
    # An indented copy is the same paragraph: the book shows it without the indent.
    repeated = ["第1章\n同一句。\n另一句。\n第2节\n", "第2章\n　　同一句。\n第2节\n新的一句。\n"]
    write(folder, "r1.txt", repeated[0])
    write(folder, "r2.txt", repeated[1])
    kept = ["第1章\n同一句。\n另一句。\n第2节\n", "第2章\n第2节\n新的一句。\n"]
    check("removal", folder, ["r1.txt", "r2.txt"], kept, ["r1", "r2"], "-e", "UTF-8",
          "--delete-repeat")
    # The same under a small memory limit: the paragraphs go on on the disk, and the chapters and
    # sections still come between the right ones.
    write(folder, "r3.txt", repeated[0])
    check("removal-on-disk", folder, ["r1.txt", "r2.txt", "big.txt", "r3.txt"],
          kept + [big, "第1章\n第2节\n"], ["r1", "r2", "big", "r3"], "-e", "UTF-8",
          "--delete-repeat", "--memory-limit", "1M")

    # A pattern of the user's own, and a book to standard output.
    pattern_text = "== One ==\nfirst\n== Two ==\nsecond\n"
    write(folder, "p.txt", pattern_text)
    check("pattern", folder, ["p.txt"], [pattern_text], ["p"], "-e", "UTF-8",
          "--chapter-pattern", "^== .* ==$", heading=lambda line: line.startswith("=="))
    stream = subprocess.run(EMULATOR + [CLI, "-o", "-", "--epub", "-e", "UTF-8", "--title", "S",
                                        "p.txt"], cwd=folder, capture_output=True)
    if stream.returncode != 0 or not stream.stdout.startswith(b"PK\x03\x04"):
        fail(f"-o - --epub: status {stream.returncode}, {stream.stderr!r}")
    else:
        write_to = os.path.join(folder, "stream.epub")
        with open(write_to, "wb") as f:
            f.write(stream.stdout)
        epubcheck(write_to)

    # Covers: an image given, one beside the first file, one made from the title; and a vertical
    # book. Each passes epubcheck, and the marked cover is the one expected.
    png = (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 3, 8, 2, 0, 0, 0)) +
           png_chunk(b"IDAT", zlib.compress((b"\x00" + b"\x90\x40\x20" * 2) * 3)) +
           png_chunk(b"IEND", b""))
    with open(os.path.join(folder, "given.png"), "wb") as f:
        f.write(png)
    os.makedirs(os.path.join(folder, "novel"), exist_ok=True)
    with open(os.path.join(folder, "novel", "cover.png"), "wb") as f:
        f.write(png)
    write(folder, os.path.join("novel", "c1.txt"), chapters[0])
    for name, files, options, expected in (
            ("cover-given", ["p.txt"], ["--cover", "given.png"], ("images/cover.png", png)),
            ("cover-beside", [os.path.join("novel", "c1.txt")], [], ("images/cover.png", png)),
            ("cover-made", ["p.txt"], ["--author", "某某"], ("images/cover.svg", None)),
            ("vertical", [os.path.join("novel", "c1.txt")], ["--vertical"], ("images/cover.png", png))):
        book = os.path.join(folder, name + ".epub")
        merge(folder, files, book, "-e", "UTF-8", *options)
        epubcheck(book)
        paragraphs(book)
        href, image = cover_of(book)
        if href != expected[0] or (expected[1] is not None and image != expected[1]):
            fail(f"{name}: the cover is {href}, {len(image)} bytes")
        if expected[1] is None and "某某".encode() not in image:
            fail(f"{name}: the made cover does not name the author")
        with zipfile.ZipFile(book) as archive:
            vertical = b"vertical-rl" in archive.read("EPUB/style.css")
        if vertical != (name == "vertical"):
            fail(f"{name}: vertical layout is {vertical}")
        print(f"{name}: the cover is {href}")

    # A name as novels are shared under gives the title and the author.
    named = os.path.join(folder, "《书名》作者：某某.epub")
    merge(folder, ["p.txt"], named, "-e", "UTF-8")
    with zipfile.ZipFile(named) as book:
        opf = book.read("EPUB/content.opf").decode()
    if "<dc:title>书名</dc:title>" not in opf or "<dc:creator>某某</dc:creator>" not in opf:
        fail(f"《书名》作者：某某.epub: the package says {opf!r}")

if failures:
    print(f"{len(failures)} check(s) failed", file=sys.stderr)
    sys.exit(1)
print("every book in order")
