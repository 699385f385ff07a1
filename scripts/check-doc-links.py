#!/usr/bin/env python3
"""Fails when a relative link of README.md or of a Markdown file under docs/ points nowhere: a
link [text](path) must name a file or folder of the tree, relative to the page it stands in,
and a link with #anchor (alone, for the same page) must name a heading of that page as GitHub
spells its anchors. Links with a scheme (https:, mailto:) are left alone."""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LINK = re.compile(r"\]\(([^)\s]+)\)")
CODE_SPAN = re.compile(r"`[^`\n]*`")
HEADING = re.compile(r"^#{1,6}\s+(.+?)\s*#*\s*$")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")


def pages():
    yield os.path.join(ROOT, "README.md")
    docs = os.path.join(ROOT, "docs")
    for name in sorted(os.listdir(docs)):
        if name.endswith(".md"):
            yield os.path.join(docs, name)


def prose_lines(text):
    """The page's lines outside fenced and indented code, with code spans blanked."""
    fenced = False
    for number, line in enumerate(text.split("\n"), 1):
        if line.lstrip().startswith("```"):
            fenced = not fenced
            continue
        if fenced or line.startswith("    ") and not line.lstrip().startswith(("-", "*")):
            continue
        yield number, CODE_SPAN.sub("", line)


def anchors(path):
    """The anchors GitHub gives the page's headings: lower case, punctuation out, spaces to
    hyphens, a repeated one numbered."""
    seen = {}
    result = set()
    with open(path, encoding="utf-8") as page:
        for _, line in prose_lines(page.read()):
            match = HEADING.match(line)
            if not match:
                continue
            title = re.sub(r"[*_]{1,2}([^*_]+)[*_]{1,2}", r"\1", match.group(1))
            slug = re.sub(r"[^\w\- ]", "", title.lower()).replace(" ", "-")
            count = seen.get(slug, 0)
            seen[slug] = count + 1
            result.add(slug if count == 0 else f"{slug}-{count}")
    return result


def main():
    problems = []
    checked = 0
    for page in pages():
        with open(page, encoding="utf-8") as source:
            text = source.read()
        where = os.path.relpath(page, ROOT)
        for number, line in prose_lines(text):
            for match in LINK.finditer(line):
                target = match.group(1)
                if SCHEME.match(target):
                    continue
                checked += 1
                path, _, anchor = target.partition("#")
                resolved = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
                if not os.path.exists(resolved):
                    problems.append(f"{where}:{number}: {target}: no such file")
                    continue
                if not anchor:
                    continue
                if not resolved.endswith(".md"):
                    problems.append(f"{where}:{number}: {target}: an anchor in a file not Markdown")
                elif anchor not in anchors(resolved):
                    problems.append(f"{where}:{number}: {target}: no such heading")
                if not os.path.realpath(resolved).startswith(ROOT + os.sep):
                    problems.append(f"{where}:{number}: {target}: outside the tree")
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        return 1
    print(f"documentation links: {checked} relative links, each to a file and heading")
    return 0


if __name__ == "__main__":
    sys.exit(main())
