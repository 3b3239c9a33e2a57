#!/usr/bin/env python3
"""A catalogue whose first bytes are another's and whose later lines mislead a search for one text.

    misleading_sample.py CATALOGUE TEXT > OUTPUT

The lines within the first 4 KB (the bytes both builds choose their way from) stay as they are.
Every later line keeps its first 38 columns; the rest of its characters become a pattern that
holds every run and every pair of the text's bytes at every distance, so that a scan stops at
each place whatever bytes it chose to look for, but never the text itself: the text's first
bytes, its last bytes, and the text with its second byte changed, each between separators.
"""
import sys

source, text = sys.argv[1], sys.argv[2].upper().encode("latin-1")
if len(text) < 3:
    sys.exit("misleading_sample.py: a text of at least 3 characters")
separator = next(b for b in b" .-_#" if b not in text)
changed = next(b for b in b"#@!" if b != text[1])
pattern = b"%s%c%s%c%c%c%s%c" % (text[:-1], separator, text[1:], separator, text[0], changed, text[2:], separator)
data = open(source, "rb").read()
out = bytearray()
for line in data.split(b"\r\n"):
    if len(out) >= 4096 and len(line) > 38:
        rest = len(line) - 38
        line = line[:38] + (pattern * (rest // len(pattern) + 1))[:rest]
    out += line + b"\r\n"
# The last part is what follows the last line end (often nothing): it had no line end.
sys.stdout.buffer.write(bytes(out[:-2]))
