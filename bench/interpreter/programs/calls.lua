-- 30 million calls of a two-argument function.
local function add(a, b) return a + b end
local function run()
  local total = 0
  for i = 0, 30000000 - 1 do total = add(total, i) end
  return total
end
local best, result = math.huge, nil
for _ = 1, 3 do
  local t0 = os.clock()
  result = run()
  best = math.min(best, os.clock() - t0)
end
print(string.format("%.6f %.17g", best, result))
