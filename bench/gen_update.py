#!/usr/bin/env python3
"""gen_update.py OUT: a game server and shipped folder for the update run.

OUT/streaming/Setting.xml.in: "@PORT@" stands for the server's port, filled
in once it is known (run.sh writes OUT/server/cfg/1.0/config.txt).
OUT/server/res/android/version.txt: 1000 files of 4 to 64 KiB, all present
under res/android/. OUT/server/res/data/xversion.txt: empty.
OUT/urls.txt: the names, one a line. Same seed, same files.
"""
import hashlib
import os
import random
import sys

SEED = 20240603
COUNT = 1000
MIN_SIZE, MAX_SIZE = 4 << 10, 64 << 10


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: gen_update.py OUT")
    out = sys.argv[1]
    server = os.path.join(out, "server")
    rng = random.Random(SEED)
    folders = ["ui", "ui/atlas", "maps", "maps/world1", "audio", "config", "effects"]
    lines, names = [], []
    for i in range(COUNT):
        name = f"{folders[i % len(folders)]}/b{i:04d}.ab"
        data = rng.randbytes(rng.randrange(MIN_SIZE, MAX_SIZE + 1))
        write(os.path.join(server, "res", "android", name), data)
        lines.append(f"{name}|{hashlib.md5(data).hexdigest()}|{len(data)}\n")
        names.append(name + "\n")
    write(os.path.join(server, "res", "android", "version.txt"), "".join(lines).encode())
    write(os.path.join(server, "res", "data", "xversion.txt"), b"")
    write(os.path.join(out, "streaming", "Setting.xml.in"),
          b'<setting version="1.0" server="http://127.0.0.1:@PORT@/cfg" appid="x" channel="dev" build="1"/>\n')
    with open(os.path.join(out, "urls.txt"), "w") as f:
        f.writelines(names)
    print(f"gen_update: {COUNT} files in {server}/res/android")


if __name__ == "__main__":
    main()
