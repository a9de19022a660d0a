-- The Skiff side of bench d, run by bench_pb_decode: pb.decode of the
-- message COUNT times.  arg: SCHEMA MESSAGE COUNT
local pb = require "pb"
local schema, message, count = arg[1], arg[2], tonumber(arg[3])
assert(pb.loadfile(schema))
local f = assert(io.open(message, "rb"))
local data = f:read("*a")
f:close()
local decode = pb.decode
local t
for _ = 1, count do
  t = decode("bench.Entity", data)
end
print(string.format("skiff pb; last message: %s, %d path points", t.name, #t.path))
