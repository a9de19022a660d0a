#!/usr/bin/env python3
"""gen_zip.py OUT.zip: a shipped package for bench_unzip.

About 3000 deflated entries, 1 KiB to 1 MiB each (about 300 MiB unpacked)
in nested folders: half compressible text and JSON, half incompressible
bytes (as packed textures and audio are). Same seed, same archive.
"""
import json
import os
import random
import sys
import zipfile

SEED = 20240602
COUNT = 3000
MIN_SIZE, MAX_SIZE = 1 << 10, 1 << 20
TOTAL = 300 << 20

WORDS = ("hero sword shield potion level quest map tile monster gold silver bronze item skill buff "
         "fire ice wind earth light shadow name desc icon price rarity common rare epic legend "
         "attack defense speed health mana range cooldown duration target enemy ally boss stage").split()


def text_pool(rng, size):
    # JSON records and plain lines over a small vocabulary: compresses the
    # way game tables and scripts do.
    parts, n, i = [], 0, 0
    while n < size:
        if i % 3:
            rec = {"id": 10000 + i, "name": " ".join(rng.choices(WORDS, k=3)),
                   "level": rng.randrange(1, 100), "price": round(rng.random() * 1000, 2),
                   "tags": rng.choices(WORDS, k=rng.randrange(1, 5)), "enabled": rng.random() < 0.7}
            s = json.dumps(rec) + ",\n"
        else:
            s = "-- " + " ".join(rng.choices(WORDS, k=rng.randrange(4, 14))) + f" = {rng.randrange(1 << 20)}\n"
        parts.append(s)
        n += len(s)
        i += 1
    return "".join(parts).encode()


def sizes(rng):
    raw = [MIN_SIZE * (MAX_SIZE / MIN_SIZE) ** (rng.random() ** 1.5) for _ in range(COUNT)]
    scale = TOTAL / sum(raw)
    return [max(MIN_SIZE, min(MAX_SIZE, int(s * scale))) for s in raw]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: gen_zip.py OUT.zip")
    out = sys.argv[1]
    rng = random.Random(SEED)
    pool = text_pool(rng, 4 << 20)
    folders = ["ab", "ab/ui", "ab/ui/atlas", "ab/maps", "ab/maps/world1", "ab/maps/world2/zones",
               "data", "data/tables", "data/tables/items", "lua/game", "lua/game/ui/views", "audio/sfx"]
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    total = packed = 0
    with zipfile.ZipFile(out + ".tmp", "w", compression=zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        for i, size in enumerate(sizes(rng)):
            folder = folders[rng.randrange(len(folders))]
            if rng.random() < 0.5:
                start = rng.randrange(len(pool) - size)
                data, ext = pool[start:start + size], rng.choice([".json", ".txt", ".lua.bytes"])
            else:
                data, ext = rng.randbytes(size), rng.choice([".ab", ".png", ".ogg"])
            z.writestr(f"{folder}/e{i:04d}{ext}", data)
            total += size
    os.replace(out + ".tmp", out)
    packed = os.path.getsize(out)
    print(f"gen_zip: {COUNT} entries, {total / 2**20:.0f} MiB unpacked, {packed / 2**20:.0f} MiB archive: {out}")


if __name__ == "__main__":
    main()
