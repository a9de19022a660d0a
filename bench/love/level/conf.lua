-- The love side of bench/run.sh k4: 800 x 600, no vsync, no audio.
function love.conf(t)
  t.window.width = 800
  t.window.height = 600
  t.window.vsync = 0
  t.modules.audio = false
  t.modules.sound = false
end
