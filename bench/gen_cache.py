#!/usr/bin/env python3
"""gen_cache.py OUT: a filled update cache for bench_hash.

Writes 2000 files of 1 KiB to 4 MiB (about 1 GiB in all) under
OUT/cache/1.0/, the manifest OUT/xversion.txt ("name|md5|size", every entry
current, so nothing is stale) and OUT/files.list (the same names, NUL
separated, relative to the cache folder) for md5sum. Same seed, same bytes.
"""
import hashlib
import os
import random
import sys

SEED = 20240601
COUNT = 2000
MIN_SIZE, MAX_SIZE = 1 << 10, 4 << 20
TOTAL = 1 << 30


def sizes(rng):
    # Log-uniform, so small files dominate by count and large ones by bytes,
    # then scaled to the wanted total.
    raw = [MIN_SIZE * (MAX_SIZE / MIN_SIZE) ** rng.random() for _ in range(COUNT)]
    scale = TOTAL / sum(raw)
    return [max(MIN_SIZE, min(MAX_SIZE, int(s * scale))) for s in raw]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: gen_cache.py OUT")
    out = sys.argv[1]
    cache = os.path.join(out, "cache", "1.0")
    rng = random.Random(SEED)
    kinds = ["ui", "maps", "audio", "models", "config", "fonts", "effects", "scenes"]
    exts = [".ab", ".bytes", ".txt", ".json", ".png"]
    manifest, names = [], []
    for i, size in enumerate(sizes(rng)):
        name = f"{kinds[i % len(kinds)]}/{rng.randrange(16):02d}/f{i:04d}{exts[rng.randrange(len(exts))]}"
        data = rng.randbytes(size)
        path = os.path.join(cache, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        manifest.append(f"{name}|{hashlib.md5(data).hexdigest()}|{size}\n")
        names.append(name)
    with open(os.path.join(out, "xversion.txt"), "w") as f:
        f.writelines(manifest)
    with open(os.path.join(out, "files.list"), "wb") as f:
        f.write(b"".join(n.encode() + b"\0" for n in names))
    total = sum(int(line.rsplit("|", 1)[1]) for line in manifest)
    print(f"gen_cache: {len(names)} files, {total / 2**30:.2f} GiB in {cache}")


if __name__ == "__main__":
    main()
