-- LÖVE without a window: the game loop's first step, then the end.
function love.update()
  love.event.quit()
end
