-- The window the empty Vendrel game opens (a room's default size).
function love.conf(t)
  t.window.title = "bench_startup"
  t.window.width = 640
  t.window.height = 480
end
