#!/usr/bin/env python3
"""Writes the .bin of raw 2352-byte MODE1 sectors (sync, header, the 2048 bytes of user
data, error fields left zero) holding an ISO image's sectors, then as many audio sectors as
asked for (a mixed-mode disc), and its cue sheet.

    python3 bench/raw_cue.py disc.iso disc.bin disc.cue [AUDIO_SECTORS]
"""

import os
import sys


def bcd(value):
    return (value // 10) << 4 | value % 10


def main():
    iso, bin_path, cue_path = sys.argv[1:4]
    audio = int(sys.argv[4]) if len(sys.argv) > 4 else 0
    sync = b"\x00" + b"\xff" * 10 + b"\x00"
    sectors = 0
    with open(iso, "rb") as source, open(bin_path, "wb") as target:
        while True:
            data = source.read(2048)
            if len(data) < 2048:
                break
            address = sectors + 150  # the first two seconds are the lead-in's
            header = bytes([bcd(address // 4500), bcd(address // 75 % 60), bcd(address % 75), 1])
            target.write(sync + header + data + bytes(288))
            sectors += 1
        target.write(b"\x55" * 2352 * audio)
    sheet = 'FILE "%s" BINARY\r\n  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n' % os.path.basename(bin_path)
    if audio:
        sheet += "  TRACK 02 AUDIO\r\n    INDEX 01 %02d:%02d:%02d\r\n" % (sectors // 4500, sectors // 75 % 60, sectors % 75)
    with open(cue_path, "w") as cue:
        cue.write(sheet)


if __name__ == "__main__":
    main()
