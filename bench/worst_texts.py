#!/usr/bin/env python3
"""The texts a search of a catalogue finds hardest: none is in it, and the bytes the search
looks for first stand in it as often as they can.

    worst_texts.py CATALOGUE [COUNT]

The search looks first for the three bytes of the text side by side (all of a shorter text)
that the first 2 KB it reads hold least often; every place where they stand is a candidate
it compares whole. Here every text of 2 to 5 of the catalogue's commonest bytes is weighed
so, and the COUNT (default 3) with the most candidates and no hit are printed, one a line,
as the program's key scripts write them (\\xHH for a byte outside ASCII's printable ones,
\\\\ and \\{ for those two).
"""
import collections
import itertools
import re
import sys

SAMPLE = 2048


def places(data, part):
    """How many places of data hold part, overlapping ones too."""
    return len(re.findall(b"(?=" + re.escape(part) + b")", data))


def folded(data):
    return bytes(b | 0x20 if 0x41 <= b <= 0x5A else b for b in data)


def script_of(text):
    out = ""
    for b in text:
        if b in (0x5C, 0x7B):
            out += "\\" + chr(b)
        elif 0x20 <= b < 0x7F:
            out += chr(b)
        else:
            out += "\\x%02X" % b
    return out


def main():
    data = open(sys.argv[1], "rb").read()
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    end = data.find(b"\x1a")
    data = folded(data if end < 0 else data[:end])
    sample = data[:SAMPLE]
    common = [b for b, _ in collections.Counter(data).most_common() if b not in (0x0D, 0x0A)][:5]
    in_sample, in_all = {}, {}
    weighed = []
    for length in range(2, 6):
        for text in itertools.product(common, repeat=length):
            text = bytes(text)
            run = min(length, 3)
            windows = [text[at:at + run] for at in range(length - run + 1)]
            for window in windows:
                if window not in in_sample:
                    in_sample[window] = places(sample, window)
                    in_all[window] = places(data, window)
            chosen = min(windows, key=lambda window: in_sample[window])
            weighed.append((in_all[chosen], text))
    weighed.sort(key=lambda pair: -pair[0])
    found = 0
    for candidates, text in weighed:
        if text in data:
            continue
        print(script_of(text))
        found += 1
        if found == count:
            break


main()
