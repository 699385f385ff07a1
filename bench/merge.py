#!/usr/bin/env python3
# The merge job as a short Python script: merge.py OUT ENCODING DEDUP FILE...
# ENCODING is "utf-8" or "gbk"; DEDUP is 0 or 1.
import os, sys

out, encoding, dedup, files = sys.argv[1], sys.argv[2], sys.argv[3] == "1", sys.argv[4:]
upper_to_lower = str.maketrans("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz")
codec = "utf-8-sig" if encoding == "utf-8" else encoding  # the mark is skipped and written


def lines():
    for path in files:
        name = os.path.basename(path).translate(upper_to_lower)
        yield name.replace(".txt", "", 1).replace(".rtf", "", 1)
        with open(path, encoding=codec, errors="replace") as f:  # CR LF, CR and LF end a line
            for line in f:
                yield line[:-1] if line.endswith("\n") else line
        yield "  "


seen = set()
with open(out, "w", encoding=codec, errors="replace", newline="\r\n") as f:
    for line in lines():
        if dedup:
            if line in seen:
                continue
            seen.add(line)
        f.write(line + "\n")
