#!/usr/bin/env python3
"""The texts a search of a catalogue finds hardest: none is in it, and the two bytes the
search looks for first stand together in it as often as they can.

    worst_texts.py CATALOGUE [COUNT]

The search counts each of a text's bytes (either case of a letter) in the first 4 KB it
reads and looks for the rarest two; every place where those two stand at their distance is a
candidate it compares whole. Here every text of 2 to 5 of the catalogue's commonest bytes is
weighed so, and the COUNT (default 3) with the most candidates and no hit are printed, one a
line, as the program's key scripts write them (\\xHH for a byte outside ASCII's printable
ones, \\\\ and \\{ for those two).
"""
import collections
import itertools
import sys

SAMPLE = 4096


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
    sample = collections.Counter(data[:SAMPLE])
    common = [b for b, _ in collections.Counter(data).most_common() if b not in (0x0D, 0x0A)][:5]
    pairs = {}
    for distance in range(1, 5):
        pairs[distance] = collections.Counter(zip(data, data[distance:]))
    weighed = []
    for length in range(2, 6):
        for text in itertools.product(common, repeat=length):
            text = bytes(text)
            counts = [sample[b] for b in text]
            rarest = min(range(length), key=lambda i: counts[i])
            following = min((i for i in range(length) if i != rarest), key=lambda i: counts[i])
            low, high = min(rarest, following), max(rarest, following)
            candidates = pairs[high - low][(text[low], text[high])]
            weighed.append((candidates, text))
    weighed.sort(reverse=True)
    found = 0
    for candidates, text in weighed:
        if text in data:
            continue
        print(script_of(text))
        found += 1
        if found == count:
            break


main()
