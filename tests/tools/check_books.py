#!/usr/bin/env python3
"""Makes books with the command line and checks each with Debian's epubcheck (no error, no
warning), reads it back with pandoc (its paragraphs in order) and reads its navigation document
(every chapter and section, in order, by title).

Usage: check_books.py TXTMERGE_CLI BENCH_FOLDER
A build for another processor runs the program through $TXTMERGE_TEST_EMULATOR."""

import os
import shutil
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


def jpeg_size(image):
    """A JPEG image's width and height from its frame header; None for anything else."""
    if not image.startswith(b"\xff\xd8"):
        return None
    at = 2
    while at + 9 < len(image) and image[at] == 0xFF:
        marker, length = image[at + 1], struct.unpack(">H", image[at + 2:at + 4])[0]
        if marker in (0xC0, 0xC1, 0xC2):
            height, width = struct.unpack(">HH", image[at + 5:at + 9])
            return width, height
        at += 2 + length
    return None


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


def ncx_contents(book):
    """The NCX's points: (level, title) of every one, in order."""
    with zipfile.ZipFile(book) as archive:
        ncx = ET.fromstring(archive.read("EPUB/toc.ncx"))
    ns = {"n": "http://www.daisy.org/z3986/2005/ncx/"}
    entries = []

    def walk(parent, level):
        for point in parent.findall("n:navPoint", ns):
            entries.append((level, point.find("n:navLabel/n:text", ns).text))
            walk(point, level + 1)

    walk(ncx.find("n:navMap", ns), 1)
    return entries


LONGEST_PART = 50_000


def expected_blocks(texts, titles, kind_of):
    """What a book of these file texts holds: its headings (kind_of tells a line's kind: volume,
    chapter or section, or None), each file's text before its first heading under the file's
    title, its non-empty lines trimmed, and a part of its own after each 50,000 characters with no
    heading, titled "title (2)"... Levels come from the kinds: a volume at 1 holds the chapters
    after it, a section sits one below the entry before it, and is one only where the book has
    chapters."""
    all_lines = [[line.strip(BLANKS) for line in text.splitlines() if line.strip(BLANKS)]
                 for text in texts]
    has_chapters = any(kind_of(line) == "chapter" and line.startswith("第")
                       for lines in all_lines for line in lines)
    blocks, toc = [], []
    state = {"volume": False, "chapter": False, "last": 0}

    def place(kind, title, own=True):
        if kind == "section" and ((not has_chapters and not state["chapter"]) or not state["last"]):
            kind, own = "chapter", False
        if kind == "volume":
            state["volume"], level = True, 1
            state["last"] = 1
        elif kind == "chapter":
            state["chapter"] = state["chapter"] or own
            level = 2 if state["volume"] else 1
            state["last"] = level
        else:
            level = state["last"] + 1
        blocks.append(title)
        toc.append((level, title))
        return level

    for lines, title in zip(all_lines, titles):
        pending, last, part, characters = True, None, 1, 0
        for line in lines:
            kind = kind_of(line)
            if kind:
                last, part, characters = (place(kind, line), line), 1, 0
                pending = False
                continue
            if pending:
                seen = state["chapter"]
                last = (place("chapter", title), title)
                state["chapter"] = seen
                pending = False
            elif characters > LONGEST_PART:
                part += 1
                blocks.append(f"{last[1]} ({part})")
                toc.append((last[0], f"{last[1]} ({part})"))
                characters = 0
            blocks.append(line)
            characters += len(line)
        if pending:
            seen = state["chapter"]
            place("chapter", title)
            state["chapter"] = seen
    return blocks, toc


NUMBER = "[0-9０-９〇零一二两兩三四五六七八九十百千万萬]"


def default_heading(line):
    """The kind of a line by the shipped rule for 第N章 and its like, as far as these books
    need."""
    import re
    if re.search("[。！？!?…，,；;][”\"’'」』]?$", line):
        return None
    match = re.match(f"^第\\s*{NUMBER}+\\s*([章回话節节卷部集篇])(.{{0,30}})$", line)
    if match:
        if re.match("^(部[分队门]|集[合团]|节课|回[合来])", match.group(1) + match.group(2)):
            return None
        if match.group(1) in "卷部集":
            return "chapter" if re.match(f"^\\s*第{NUMBER}+[章回]", match.group(2)) else "volume"
        return "section" if match.group(1) in "节節" else "chapter"
    if re.match("^(序章|楔子|番外|后记|後記|尾声|尾聲)([ 　:：].{0,30})?$", line):
        return "chapter"
    return None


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

    # One file of thirty headings: thirty chapters, as thirty files of one each would give.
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

    # Repeated paragraphs removed across the book; headings stay, repeated or not, and so do
    # paragraphs of at most 8 characters, blanks aside, which any novel repeats.
    # An indented copy is the same paragraph: the book shows it without the indent.
    said = "这一句话说得很长，足有十几个字。"
    repeated = [f"第1章\n{said}\n嗯。\n另一句也不短，足够长了。\n第2节\n",
                f"第2章\n　　{said}\n　嗯。\n第2节\n“是。”\n“是。”\n……　……\n……　……\n"]
    write(folder, "r1.txt", repeated[0])
    write(folder, "r2.txt", repeated[1])
    kept = [repeated[0], "第2章\n嗯。\n第2节\n“是。”\n“是。”\n……　……\n……　……\n"]
    check("removal", folder, ["r1.txt", "r2.txt"], kept, ["r1", "r2"], "-e", "UTF-8",
          "--delete-repeat")
    # The same under a small memory limit: the paragraphs go on on the disk, and the chapters,
    # sections and short paragraphs still come between the right ones.
    write(folder, "r3.txt", repeated[0])
    check("removal-on-disk", folder, ["r1.txt", "r2.txt", "big.txt", "r3.txt"],
          kept + [big, "第1章\n嗯。\n第2节\n"], ["r1", "r2", "big", "r3"], "-e", "UTF-8",
          "--delete-repeat", "--memory-limit", "1M")
    # Judged by chapter: a paragraph is a repeat only of one since the last chapter (a section
    # is within its chapter) or the file's start.
    other = "另一句也不短，足够长了。"
    scoped = [f"第1章\n{said}\n{said}\n第2节\n{said}\n第2章\n{said}\n",
              f"开头一句，并不是标题。\n{said}\n{other}\n{other}\n"]
    write(folder, "s1.txt", scoped[0])
    write(folder, "s2.txt", scoped[1])
    scoped_kept = [f"第1章\n{said}\n第2节\n第2章\n{said}\n",
                   f"开头一句，并不是标题。\n{said}\n{other}\n"]
    check("removal-by-chapter", folder, ["s1.txt", "s2.txt"], scoped_kept, ["s1", "s2"],
          "-e", "UTF-8", "--delete-repeat", "--repeat-scope", "chapter")
    # A chapter too large for the memory goes on on the disk; the next starts in memory again.
    echo = "这一句在大章里重复出现，应当只留第一次。"
    # Of fewer characters than a part of a chapter holds, of more bytes than the removal's
    # budget under the limit.
    large = "".join(f"第{n}段，这一行说的是第{n}件事。\n" + ("嗯。\n" if n % 400 == 0 else "") +
                    (echo + "\n" if n % 500 == 0 else "") for n in range(2_400))
    large_kept = large.replace(echo + "\n", "").replace("第0段，这一行说的是第0件事。\n嗯。\n",
                                                     f"第0段，这一行说的是第0件事。\n嗯。\n{echo}\n", 1)
    write(folder, "large.txt", large)
    check("removal-by-chapter-on-disk", folder, ["s1.txt", "large.txt", "s2.txt", "s1.txt"],
          [scoped_kept[0], large_kept, scoped_kept[1], scoped_kept[0]],
          ["s1", "large", "s2", "s1"], "-e", "UTF-8", "--delete-repeat", "--repeat-scope",
          "chapter", "--memory-limit", "1M")

    # A novel in one file and the same novel in chapter files give the same contents: volumes
    # hold chapters, chapters their sections; body lines that look like headings stay text.
    novel = ["书名：测试\n作者：某某\n",
             "第一卷 风起\n", "第1章 开端\n　　第三部分的内容很多，需要仔细阅读。\n第1节 城门\n"
             "　　第九部队出发了。\n第2节 夜\n　　天黑了。\n",
             "第2章 相逢\n　　他们见面了。\n",
             "第二卷 云涌\n第3章 离别\n　　完。\n" + "　　长长的一段话，一直说下去。\n" * 4000,
             "后记\n　　谢谢。\n"]
    write(folder, "novel.txt", "".join(novel))
    parts = []
    for i, text in enumerate(novel):
        parts.append(f"part{i}.txt")
        write(folder, parts[-1], text)
    check("one-file", folder, ["novel.txt"], ["".join(novel)], ["novel"], "-e", "UTF-8")
    check("chapter-files", folder, parts, novel, [p[:-4] for p in parts], "-e", "UTF-8")
    for listed in (contents, ncx_contents):
        one, cut = (listed(os.path.join(folder, n + ".epub")) for n in ("one-file", "chapter-files"))
        # The text before the first heading is titled by its file's name, which differs.
        if one[1:] != cut[1:] or [level for level, _ in one][:4] != [1, 1, 2, 3]:
            fail(f"{listed.__name__}: one file and chapter files differ: {one!r} against {cut!r}")
    # An exclusion of the user's own.
    check("exclusion", folder, ["novel.txt"], ["".join(novel)], ["novel"], "-e", "UTF-8",
          "--heading-exclude", "^第[0-9]+节",
          heading=lambda line: None if line.startswith("第1节") or line.startswith("第2节")
          else default_heading(line))
    # legado's own rules, where they are at hand (not shipped with the program).
    legado = os.environ.get("TXTMERGE_LEGADO_TOC_RULES")
    if legado:
        for name, files in (("legado-one-file", ["novel.txt"]), ("legado-chapter-files", parts)):
            book = os.path.join(folder, name + ".epub")
            merge(folder, files, book, "-e", "UTF-8", "--heading-rules", legado)
            epubcheck(book)
        one, cut = (contents(os.path.join(folder, n + ".epub"))
                    for n in ("legado-one-file", "legado-chapter-files"))
        if one[1:] != cut[1:] or len(one) < 8:
            fail(f"legado's rules: one file and chapter files differ: {one!r} against {cut!r}")
        print(f"legado's rules: {len(one)} entries, the same for one file and chapter files")
    # Junk lines cleaned away before the book sees them: a watermark, a page note, pleas for
    # votes after the titles, in a heading and in a name, and each title again as its chapter's
    # first line.
    junk = ["第一章 风起（求月票）\n第一章 风起\n　　他走了。\nＵＵ看書 ｗｗw.ｕukanshu.ｃom\n"
            "　　她来了。本章未完，请点击下一页继续阅读\n",
            "第二章 雨\n　　雨下了一夜。\n"]
    write(folder, "j1.txt", junk[0])
    write(folder, "第二章 雨（加更）.txt", junk[1])
    check("cleanup", folder, ["j1.txt", "第二章 雨（加更）.txt"],
          ["第一章 风起\n他走了。\n她来了。\n", "雨下了一夜。\n"], ["j1", "第二章 雨"],
          "-e", "UTF-8", "--cleanup-rules", "watermarks", "--cleanup-rules", "title-suffixes",
          "--drop-repeated-title")

    # A pattern of the user's own, and a book to standard output.
    pattern_text = "== One ==\nfirst\n== Two ==\nsecond\n"
    write(folder, "p.txt", pattern_text)
    check("pattern", folder, ["p.txt"], [pattern_text], ["p"], "-e", "UTF-8",
          "--chapter-pattern", "^== .* ==$", heading=lambda line: "chapter" if line.startswith("==") else None)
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
            ("cover-made", ["p.txt"], ["--author", "某某"], ("images/cover.jpg", None)),
            ("vertical", [os.path.join("novel", "c1.txt")], ["--vertical"], ("images/cover.png", png))):
        book = os.path.join(folder, name + ".epub")
        merge(folder, files, book, "-e", "UTF-8", *options)
        epubcheck(book)
        paragraphs(book)
        href, image = cover_of(book)
        if href != expected[0] or (expected[1] is not None and image != expected[1]):
            fail(f"{name}: the cover is {href}, {len(image)} bytes")
        if expected[1] is None and jpeg_size(image) != (1200, 1800):
            fail(f"{name}: the made cover is no JPEG image of 1200 × 1800: {jpeg_size(image)}")
        with zipfile.ZipFile(book) as archive:
            vertical = b"vertical-rl" in archive.read("EPUB/style.css")
        if vertical != (name == "vertical"):
            fail(f"{name}: vertical layout is {vertical}")
        print(f"{name}: the cover is {href}")

    # The layout chosen, scene breaks and a stylesheet of the user's: epubcheck clean, pandoc
    # reads a rule where the blank lines were, and the user's rules come last.
    write(folder, "scenes.txt", "第1章 开始\n第一段。\n\n\n第二段。\n")
    write(folder, "mine.css", "@charset \"UTF-8\";\np { color: #333; }\n")
    book = os.path.join(folder, "layout.epub")
    merge(folder, ["scenes.txt"], book, "-e", "UTF-8", "--indent", "1.5", "--line-height", "1.8",
          "--paragraph-spacing", "0.3", "--text-align", "left", "--heading-align", "right",
          "--scene-breaks", "--css", "mine.css", "--vertical")
    epubcheck(book)
    blocks = paragraphs(book)
    if blocks[:2] != ["第1章 开始", "第一段。"] or not blocks[2].startswith("----") or \
            blocks[3] != "第二段。":
        fail(f"layout: pandoc reads {blocks!r}")
    with zipfile.ZipFile(book) as archive:
        css = archive.read("EPUB/style.css").decode()
    if not css.rstrip().endswith("p { color: #333; }") or "text-indent: 1.5em" not in css:
        fail(f"layout: the stylesheet is {css!r}")

    # An embedded font: epubcheck takes it, and the package lists it as the stylesheet uses it.
    font = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
    if os.path.exists(font):
        book = os.path.join(folder, "font.epub")
        merge(folder, [os.path.join("novel", "c1.txt")], book, "-e", "UTF-8", "--font", font,
              "--font-index", "1", "--vertical")
        epubcheck(book)
        paragraphs(book)
        with zipfile.ZipFile(book) as archive:
            opf = archive.read("EPUB/content.opf").decode()
            css = archive.read("EPUB/style.css").decode()
            size = archive.getinfo("EPUB/fonts/book.ttf").file_size
        if 'href="fonts/book.ttf" media-type="font/ttf"' not in opf or \
                "url(fonts/book.ttf)" not in css or size > 200_000:
            fail(f"font: {size} bytes, the package says {opf!r}")
        print(f"font: the subset is {size} bytes")

    # A blurb before the first chapter: the front page and the description; calibre's
    # ebook-meta reads the title, the author, the description, the subjects and a JPEG cover.
    write(folder, "blurb.txt", "斗破苍穹\n作者：天蚕土豆\n\n【内容简介】：\n　　这里是斗气的世界。\n\n"
          "第一章 陨落的天才\n正文。\n")
    book = os.path.join(folder, "blurb.epub")
    merge(folder, ["blurb.txt"], book, "-e", "UTF-8", "--title", "斗破苍穹", "--author",
          "天蚕土豆", "--subject", "玄幻", "--subject", "小说")
    epubcheck(book)
    blocks = paragraphs(book)
    if blocks[:4] != ["斗破苍穹", "作者：天蚕土豆", "内容简介", "这里是斗气的世界。"]:
        fail(f"blurb: pandoc reads {blocks!r}")
    if contents(book) != [(1, "内容简介"), (1, "第一章 陨落的天才")]:
        fail(f"blurb: the contents are {contents(book)!r}")
    if shutil.which("ebook-meta"):
        cover = os.path.join(folder, "got-cover.jpg")
        meta = subprocess.run(["ebook-meta", book, "--get-cover", cover], capture_output=True,
                              text=True).stdout
        for field, value in (("Title", "斗破苍穹"), ("Author(s)", "天蚕土豆"),
                             ("Tags", "玄幻, 小说"), ("Comments", "这里是斗气的世界。")):
            if not any(line.split(":", 1)[0].strip() == field and
                       line.split(":", 1)[1].strip() == value for line in meta.splitlines()):
                fail(f"blurb: ebook-meta reads no {field} {value}: {meta!r}")
        if not os.path.exists(cover) or jpeg_size(open(cover, "rb").read()) != (1200, 1800):
            fail("blurb: ebook-meta --get-cover gives no JPEG cover of 1200 x 1800")
        print("blurb: ebook-meta reads it back")

    # A series: a book a volume, each epubcheck clean, its series and index read by calibre.
    series = "楔子\n开头。\n" + "".join(
        f"第{v}卷 卷名\n" + "".join(f"第{c}章 回目\n正文{c}。\n" for c in range(1, 3))
        for v in ("一", "二", "三"))
    write(folder, "series.txt", series)
    merge(folder, ["series.txt"], os.path.join(folder, "渡口.epub"), "-e", "UTF-8",
          "--split", "volumes")
    for number in (1, 2, 3):
        book = os.path.join(folder, f"渡口 ({number}).epub")
        if not os.path.exists(book):
            fail(f"series: no {book}")
            continue
        epubcheck(book)
        if shutil.which("ebook-meta"):
            meta = subprocess.run(["ebook-meta", book], capture_output=True, text=True).stdout
            if f"渡口 #{number}" not in meta or f"渡口 ({number})" not in meta:
                fail(f"series: ebook-meta reads {meta!r}")
    if os.path.exists(os.path.join(folder, "渡口.epub")):
        fail("series: the output's own name was written")
    print("series: three books, epubcheck clean")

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
