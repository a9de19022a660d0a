"""Writes the 1 KiB Entity message of bench d (fixed seed, same bytes).

gen_message.py PYOUT OUT  (PYOUT holds entity_pb2.py from protoc --python_out)
"""
import random
import sys

sys.path.insert(0, sys.argv[1])
import entity_pb2  # noqa: E402

SIZE = 1024

rng = random.Random(20240611)
m = entity_pb2.Entity()
m.id = 9007199254740000 + rng.randrange(1000)
m.name = "Hero-%08d" % rng.randrange(10**8)
m.kind = entity_pb2.HERO
m.level = 87
m.experience = 123456789012
m.health = 4231.75
m.speed = 6.5
m.online = True
m.position.x, m.position.y, m.position.z = 12.5, -3.25, 100.0
m.skills.extend(rng.randrange(1, 5000) for _ in range(30))
m.tags.extend("tag-%s" % "".join(rng.choice("abcdefghij") for _ in range(8)) for _ in range(6))
for key in ("str", "dex", "int", "vit", "luck", "cha"):
    m.stats[key] = rng.randrange(1, 999)
m.guild = "Guild of the Long Road"
m.delta = -4096
m.flags = 0xA5A5A5A5
m.zone = 42
for _ in range(12):
    p = m.path.add()
    p.x, p.y, p.z = (rng.randrange(-4000, 4000) / 4 for _ in range(3))
m.title = "Keeper of the northern gate, slayer of the marsh drake"
m.created_at = 1718000000000
# Fill up to exactly SIZE bytes with the avatar blob.
m.avatar = b""
room = SIZE - len(m.SerializeToString()) - 3  # tag and a two-byte length
m.avatar = bytes(rng.randrange(256) for _ in range(room))
data = m.SerializeToString()
assert len(data) == SIZE, len(data)
assert len(m.ListFields()) == 20
open(sys.argv[2], "wb").write(data)
