-- Four arrays of 10,000 entries (positions and speeds) updated 1,000 times:
-- every entry moves and bounces off the edges.
local function run()
  local px, py, vx, vy = {}, {}, {}, {}
  for i = 0, 9999 do
    px[i] = i % 640
    py[i] = (i * 7) % 480
    vx[i] = (i % 5) - 2
    vy[i] = (i % 7) - 3
  end
  for step = 0, 999 do
    for i = 0, 9999 do
      px[i] = px[i] + vx[i]
      py[i] = py[i] + vy[i]
      if px[i] < 0 or px[i] > 640 then vx[i] = -vx[i] end
      if py[i] < 0 or py[i] > 480 then vy[i] = -vy[i] end
    end
  end
  local total = 0
  for i = 0, 9999 do total = total + px[i] + py[i] end
  return total
end
local best, result = math.huge, nil
for _ = 1, 3 do
  local t0 = os.clock()
  result = run()
  best = math.min(best, os.clock() - t0)
end
print(string.format("%.6f %.17g", best, result))
