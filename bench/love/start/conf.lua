-- The love side of the cold-start comparison: a window, no audio.
function love.conf(t)
  t.window.width = 720
  t.window.height = 1280
  t.modules.audio = false
  t.modules.sound = false
end
