-- A 1000 x 1000 two-dimensional array filled and summed 50 times.
local function run()
  local grid = {}
  for i = 0, 999 do grid[i] = {} end
  local total = 0
  for pass = 0, 49 do
    for i = 0, 999 do
      local row = grid[i]
      for j = 0, 999 do
        row[j] = i + j + pass
      end
    end
    for i = 0, 999 do
      local row = grid[i]
      for j = 0, 999 do
        total = total + row[j]
      end
    end
  end
  return total
end
local best, result = math.huge, nil
for _ = 1, 3 do
  local t0 = os.clock()
  result = run()
  best = math.min(best, os.clock() - t0)
end
print(string.format("%.6f %.17g", best, result))
