-- A 50-million-step loop with arithmetic, mod and a branch.
local function run()
  local total = 0
  for i = 0, 50000000 - 1 do
    if i % 3 == 0 then total = total + i * 2 else total = total - 1 end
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
