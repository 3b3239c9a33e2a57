#!/usr/bin/env python3
"""The catalogues and texts of the DOS scan test, and what a line-by-line scan finds in them.

    scan_catalogues.py DEMO_CATALOGUE FOLDER

writes into FOLDER the catalogues (DEMO.DAT, a copy of the demo's; EVERY.DAT, a character
on every line; ENDS.DAT, every kind of line end across the 4 KB reads; MARK.DAT, a Ctrl-Z
behind a hit; QZ.DAT, the demo's layout in the letters q and z; MISLED.DAT, the demo's first
4 KB and then lines that mislead the way chosen from them; NOISE.DAT, random bytes),
FILES.TXT and TEXTS.TXT as SCANTEST.EXE reads them,
and EXPECTED.TXT, the lines it must write, found here one line at a time: a line ends at CR,
an LF right after it belongs to the line end, Ctrl-Z ends the data, a line keeps its first
255 characters, and only a-z match their capitals.
"""
import random
import re
import sys

TEXTS = [b"zzqqxx", b" qzx", b"  zq", b"eqzx", b"aqzx", b"\x82\x8a\x90", b"e e e", b"oe  ", b"dome", b"qj",
         b"kivel", b"mod", b"e", b"ee", b"eee", b"e e", b"E", b"q", b"\x82", b" ", b"  ", b"\\", b"ab",
         b"e\x1ae", b"qq", b"zq", b"e  e", b"   u", b"a ", b"qzqzqzqx", b"zqzqzq", b"qqzzqqz", b"zqzqzqzq",
         b"\\zz q", b"qxjwvzkb", b"qxjwvzk", b"xjwvzkb", b"qxjwv"]


def lines_of(data):
    mark = data.find(b"\x1a")
    if mark >= 0:
        data = data[:mark]
    lines, at = [], 0
    while at < len(data):
        end = data.find(b"\r", at)
        if end < 0:
            lines.append(data[at:])
            break
        lines.append(data[at:end])
        at = end + 1
        if at < len(data) and data[at] == 0x0A:
            at += 1
    return lines


def upper(data):
    return bytes(b - 32 if 0x61 <= b <= 0x7A else b for b in data)


def scan(data, text):
    hits, value = 0, 2166136261
    lines = lines_of(data)
    wanted = upper(text)
    for number, line in enumerate(lines, 1):
        kept = line[:255]
        if wanted not in upper(kept):
            continue
        hits += 1
        for byte in number.to_bytes(4, "little") + bytes([len(kept)]) + kept:
            value = ((value ^ byte) * 16777619) & 0xFFFFFFFF
    return f"hits {hits} lines {len(lines)} hash {value}"


def every_line(rng):
    """A line of a few words, each of them holding an e."""
    words = ["".join(rng.choice("abcdeeqz ") for _ in range(rng.randint(0, 9))) + "e" for _ in range(rng.randint(1, 8))]
    return " ".join(words).encode()


def line_ends(rng):
    """Lines of every length round the 4 KB reads and round 255, ended by CR LF, CR alone or
    nothing (an LF alone is an ordinary character), some of them holding the texts."""
    parts = []
    size = 0
    while size < 300_000:
        length = rng.choice([0, 1, 2, 3, 254, 255, 256, 4093, 4095, 4096, 4097, 9000, rng.randint(0, 120)])
        body = bytes(rng.choice(b"abe qz\n\x82\x8a\x90kivelDOME") for _ in range(length))
        if rng.random() < 0.2:
            at = rng.randint(0, length)
            body = body[:at] + rng.choice(TEXTS[:12]) + body[at:]
        end = rng.choice([b"\r\n", b"\r\n", b"\r", b"\r\r\n"])
        parts.append(body + end)
        size += len(body) + len(end)
    return b"".join(parts)


def misled(data, rng):
    """The demo's lines up to 4 KB, the bytes a scan chooses its way from; after them, lines
    whose every place holds runs and pairs of the bytes of "qxjwvzkb" (but not the text), in
    either case, and now and then the text itself at any offset: the way chosen from the first
    bytes stops at every place, and must give way to one that does not."""
    pattern = b"QXJWVZK XJWVZKB Q#JWVZKB qxjwvzk Xjwvzkb "
    lines, size = [], 0
    for line in data.split(b"\r\n"):
        if size >= 4096 and len(line) > 38:
            rest = len(line) - 38
            body = (pattern * (rest // len(pattern) + 1))[:rest]
            if rng.random() < 0.02:
                at = rng.randint(0, max(0, rest - 8))
                body = body[:at] + rng.choice([b"qxjwvzkb", b"QxJwVzKb", b"qXjWvZkB"]) + body[at + 8:]
            line = line[:38] + body
        lines.append(line)
        size += len(line) + 2
    return b"\r\n".join(lines)


def few_letters(data, rng):
    """The catalogue's layout with every letter and digit but those of ".MOD" drawn from q and
    z: texts of those letters stand on most lines, and their bytes on every other one."""
    out = bytearray()
    for part in re.split(rb"(\.MOD)", data):
        out += part if part == b".MOD" else bytes(rng.choice(b"qz") if chr(b).isalnum() and b < 128 else b for b in part)
    return bytes(out)


def main():
    demo, folder = sys.argv[1], sys.argv[2]
    rng = random.Random(28)
    catalogues = {
        "DEMO.DAT": open(demo, "rb").read(),
        "EVERY.DAT": b"\r\n".join(every_line(rng) for _ in range(20_000)) + b"\r\n",
        "ENDS.DAT": line_ends(rng),
        "MARK.DAT": b"kivel one\r\nkivel two, then the mark\x1akivel hidden\r\nkivel after\r\n",
        "QZ.DAT": few_letters(open(demo, "rb").read(), rng),
        "MISLED.DAT": misled(open(demo, "rb").read(), rng),
        "NOISE.DAT": bytes(rng.choice(b"eEqQzZ \r\n\x82abd\x90\x8a") for _ in range(200_000)) + b"\x1a" + b"e\r\n" * 9,
    }
    for name, data in catalogues.items():
        open(f"{folder}/{name}", "wb").write(data)
    open(f"{folder}/FILES.TXT", "wb").write(b"".join(b"C:\\" + name.encode() + b"\n" for name in catalogues))
    open(f"{folder}/TEXTS.TXT", "wb").write(b"".join(text + b"\n" for text in TEXTS))
    with open(f"{folder}/EXPECTED.TXT", "w") as expected:
        for name, data in catalogues.items():
            for number, text in enumerate(TEXTS):
                expected.write(f"C:\\{name} {number} {scan(data, text)}\n")


main()
