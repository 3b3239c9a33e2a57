#!/usr/bin/env python3
"""Crafts an ISO image: every folder record in the folder PARENT (its path of plain names
from the root, "MODULES/AUTHORS.A-F") whose plain name begins with PREFIX is made to point
at the folder TARGET of the same folder, as if all of them were that folder. Prints how
many records it changed.

    python3 bench/point_folders_at.py disc.iso PARENT PREFIX TARGET
"""

import struct
import sys


def records(image, sector, size):
    """The offsets of the folder records of the extent."""
    for index in range((size + 2047) // 2048):
        at = (sector + index) * 2048
        end = at + 2048
        while at < end and image[at] != 0:
            yield at
            at += image[at]


def extent(image, at):
    return struct.unpack_from("<I", image, at + 2)[0], struct.unpack_from("<I", image, at + 10)[0]


def main():
    path, parent, prefix, target = sys.argv[1:5]
    prefix, target = prefix.encode(), target.encode()
    with open(path, "r+b") as file:
        image = bytearray(file.read())
        name = lambda at: bytes(image[at + 33 : at + 33 + image[at + 32]])

        def child(sector, size, wanted):
            for at in records(image, sector, size):
                if name(at) == wanted:
                    return extent(image, at)
            sys.exit(f"no folder {wanted.decode()} in {path}")

        sector, size = extent(image, 16 * 2048 + 156)  # the root's record, in the volume descriptor
        for folder in parent.split("/"):
            sector, size = child(sector, size, folder.encode())
        target_sector, target_size = child(sector, size, target)
        changed = 0
        for at in records(image, sector, size):
            if image[at + 25] & 2 and name(at).startswith(prefix):
                for offset, value in ((2, target_sector), (10, target_size)):
                    struct.pack_into("<I", image, at + offset, value)
                    struct.pack_into(">I", image, at + offset + 4, value)
                changed += 1
        file.seek(0)
        file.write(image)
    print(changed)


if __name__ == "__main__":
    main()
