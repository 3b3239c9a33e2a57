#!/usr/bin/env python3
"""A catalogue of the same layout as another, its letters and digits drawn from a few characters.

    few_letters.py CATALOGUE CHARACTERS SEED > OUTPUT

Every letter and digit but those of ".MOD" is replaced by a character of CHARACTERS drawn at
random, so that a guess of which characters are rare fails on it.
"""
import random
import re
import sys

source, characters, seed = sys.argv[1], sys.argv[2].encode("latin-1"), int(sys.argv[3])
draw = random.Random(seed)
data = open(source, "rb").read()
out = bytearray()
for part in re.split(rb"(\.MOD)", data):
    if part == b".MOD":
        out += part
        continue
    out += bytes(draw.choice(characters) if chr(b).isalnum() and b < 128 else b for b in part)
sys.stdout.buffer.write(out)
