-- LÖVE's empty project for the start-up benchmark: the default window and
-- modules, nothing drawn; it ends once its first frame is on the screen
-- (the quit event is handled at the top of the next frame).
function love.draw()
  love.event.quit()
end
