-- A 64 x 64 tile level (8 tiles of 16 x 16 pixels cut from one 64 x 32
-- atlas) under 2,000 walkers, as bench_level draws it in Skiff: each walker
-- walks to one pseudo-random point after another, faces one of four
-- directions, plays that row of its 4 x 4 sheet of 32 x 32 frames at 8 fps
-- and has a shadow. The whole level fills the 600 pixels of height. Prints
-- the process CPU time per frame over FRAMES frames (the first argument,
-- default 300) after 30 warm-up frames, then quits.
local LEVEL, WALKERS, WIDTH, HEIGHT = 64, 2000, 800, 600
local frames = tonumber(arg[2]) or 300
local unit = HEIGHT / LEVEL -- pixels a tile
local left = WIDTH / 2 - LEVEL / 2 * unit
local atlas, sheet, shade
local tileQuads, frameQuads, cells, walkers = {}, {}, {}, {}
local frame, start = 0, 0

local seed = 12345
local function next()
  seed = (seed * 1103515245 + 12345) % 4294967296
  return math.floor(seed / 65536) % 32768 / 32767
end

local function image(w, h, r, g, b)
  local data = love.image.newImageData(w, h)
  data:mapPixel(function(x, y) return (r + x * 3) % 256 / 255, (g + y * 3) % 256 / 255, b / 255, 1 end)
  return love.graphics.newImage(data)
end

local function walkTo(w)
  w.tx, w.ty = next() * LEVEL, next() * LEVEL
  local dx, dy = w.tx - w.x, w.ty - w.y
  local d = math.sqrt(dx * dx + dy * dy)
  if d > 0 then dx, dy = dx / d, dy / d end
  w.dx, w.dy = dx, dy
  w.row = dx > 0.5 and 2 or dx < -0.5 and 1 or dy > 0.5 and 3 or 0
end

function love.load()
  love.graphics.setDefaultFilter("nearest", "nearest")
  atlas, sheet, shade = image(64, 32, 60, 120, 60), image(128, 128, 40, 40, 200), image(32, 16, 0, 0, 0)
  for i = 0, 7 do
    tileQuads[i + 1] = love.graphics.newQuad(i % 4 * 16, math.floor(i / 4) * 16, 16, 16, 64, 32)
  end
  for i = 0, 15 do
    frameQuads[i + 1] = love.graphics.newQuad(i % 4 * 32, math.floor(i / 4) * 32, 32, 32, 128, 128)
  end
  for i = 1, LEVEL * LEVEL do cells[i] = math.floor(next() * 7.999) + 1 end
  for i = 1, WALKERS do
    local w = {x = next() * LEVEL, y = next() * LEVEL, t = 0}
    w.speed = 1 + next() * 2
    walkTo(w)
    walkers[i] = w
  end
end

function love.update()
  local dt = 1 / 60
  for i = 1, WALKERS do
    local w = walkers[i]
    local step = w.speed * dt
    local rx, ry = w.tx - w.x, w.ty - w.y
    if rx * rx + ry * ry <= step * step then
      w.x, w.y = w.tx, w.ty
      walkTo(w)
    else
      w.x, w.y = w.x + w.dx * step, w.y + w.dy * step
    end
    w.t = w.t + dt
  end
end

function love.draw()
  local scale = unit / 16
  for y = 0, LEVEL - 1 do
    for x = 0, LEVEL - 1 do
      love.graphics.draw(atlas, tileQuads[cells[y * LEVEL + x + 1]], left + x * unit, HEIGHT - (y + 1) * unit, 0, scale, scale)
    end
  end
  local s = unit / 32
  for i = 1, WALKERS do
    local w = walkers[i]
    local px, py = left + w.x * unit, HEIGHT - w.y * unit
    love.graphics.draw(shade, px, py + 0.4 * unit, 0, s, s, 16, 8)
    local f = w.row * 4 + math.floor(w.t * 8) % 4 + 1
    love.graphics.draw(sheet, frameQuads[f], px, py, 0, s, s, 16, 16)
  end
  frame = frame + 1
  if frame == 30 then start = os.clock() end
  if frame == 30 + frames then
    io.write(string.format("cpu_ms_per_frame %.4f\n", (os.clock() - start) / frames * 1000))
    io.flush()
    love.event.quit()
  end
end
