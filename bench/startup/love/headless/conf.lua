-- LÖVE with no window, no drawing and no sound device: what Vendrel's
-- --headless leaves out.
function love.conf(t)
  t.window = false
  t.modules.window = false
  t.modules.graphics = false
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
end
