#!/usr/bin/env python3
"""gen_sprites.py CONTENT: a content folder of 10 sprite folders with 100
64x64 PNG pictures each, packed one bundle per folder ("sprites|3"), all
shipped inside the application."""
import os
import struct
import sys
import zlib

BUNDLES, SPRITES, SIZE = 10, 100, 64


def png(w, h, seed):
    rows = []
    for y in range(h):
        row = bytearray([0])
        for x in range(w):
            # A gradient with some noise, so the images do not compress away.
            n = (x * 73856093 ^ y * 19349663 ^ seed * 83492791) & 0xFF
            row += bytes(((x * 4 + n) & 0xFF, (y * 4 + seed) & 0xFF, n, 255))
        rows.append(bytes(row))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b""))


def main():
    root = sys.argv[1]
    for b in range(BUNDLES):
        folder = os.path.join(root, "assets", "sprites", f"b{b}")
        os.makedirs(folder, exist_ok=True)
        for s in range(SPRITES):
            with open(os.path.join(folder, f"s{s}.png"), "wb") as f:
                f.write(png(SIZE, SIZE, b * SPRITES + s))
    files = {
        "rules.txt": "sprites|3\n",
        "ship.txt": "*|app\n",
        "Setting.xml": '<setting version="1.0" server="${SERVER}/cfg" build="1"/>\n',
        "config.txt": "ASSET#${SERVER}/res/\n",
    }
    for name, text in files.items():
        with open(os.path.join(root, name), "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
