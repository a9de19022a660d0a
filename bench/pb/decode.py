"""The peer of bench d: python3-protobuf decodes the message COUNT times.

decode.py PYOUT MESSAGE COUNT
"""
import sys

sys.path.insert(0, sys.argv[1])
import entity_pb2  # noqa: E402
from google.protobuf.internal import api_implementation  # noqa: E402

data = open(sys.argv[2], "rb").read()
parse = entity_pb2.Entity.FromString
m = None
for _ in range(int(sys.argv[3])):
    m = parse(data)
print("python protobuf implementation: %s; last message: %s, %d path points" %
      (api_implementation.Type(), m.name, len(m.path)))
