-- 10,000 sprites of 32 x 32 pixels bouncing in the window, each moved and
-- drawn every frame, as bench_draw does in Skiff. Prints the process CPU
-- time per frame over FRAMES frames (the first argument, default 300)
-- after 30 warm-up frames, then quits.
local SPRITES, WIDTH, HEIGHT = 10000, 800, 600
local frames = tonumber(arg[2]) or 300
local image, sprites = nil, {}
local frame, start = 0, 0

function love.load()
  local data = love.image.newImageData(32, 32)
  data:mapPixel(function(x, y) return x * 8 / 255, y * 8 / 255, 200 / 255, 1 end)
  image = love.graphics.newImage(data)
  local seed = 12345
  local function next()
    seed = (seed * 1103515245 + 12345) % 4294967296
    return math.floor(seed / 65536) % 32768 / 32767
  end
  for i = 1, SPRITES do
    local x, y = next() * WIDTH, next() * HEIGHT
    sprites[i] = {x = x, y = y, vx = next() * 200 - 100, vy = next() * 200 - 100}
  end
end

function love.update()
  for i = 1, SPRITES do
    local s = sprites[i]
    s.x = s.x + s.vx / 60
    s.y = s.y + s.vy / 60
    if s.x < 0 or s.x > WIDTH then s.vx = -s.vx end
    if s.y < 0 or s.y > HEIGHT then s.vy = -s.vy end
  end
end

function love.draw()
  -- The origin at the picture's centre, as a sprite's pivot.
  for i = 1, SPRITES do
    local s = sprites[i]
    love.graphics.draw(image, s.x, HEIGHT - s.y, 0, 1, 1, 16, 16)
  end
  frame = frame + 1
  if frame == 30 then start = os.clock() end
  if frame == 30 + frames then
    io.write(string.format("cpu_ms_per_frame %.4f\n", (os.clock() - start) / frames * 1000))
    io.flush()
    love.event.quit()
  end
end
