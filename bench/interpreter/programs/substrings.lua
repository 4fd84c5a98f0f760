-- Two million string.sub / # / string.find calls on short substrings of a
-- long string.
local function run()
  local text = string.rep("the quick brown fox jumps over the lazy dog ", 100)
  local total = 0
  for i = 0, 2000000 - 1 do
    local piece = string.sub(text, 1 + i % 4000, i % 4000 + 12)
    total = total + #piece + (string.find(piece, "o", 1, true) or 0)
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
