-- Cold start of a minimal game: "first" quits after the first frame is
-- drawn, "main" as soon as the game's code runs (love.load).
local stop = arg[2] or "first"

function love.load()
  print("Bench: main")
  if stop == "main" then love.event.quit() end
end

function love.draw()
  love.graphics.print("Bench", 10, 10)
end

function love.run()
  if love.load then love.load(arg) end
  return function()
    love.event.pump()
    for name in love.event.poll() do
      if name == "quit" then return 0 end
    end
    love.graphics.origin()
    love.graphics.clear(0, 0, 0)
    love.draw()
    love.graphics.present()
    if stop == "first" then return 0 end
  end
end
