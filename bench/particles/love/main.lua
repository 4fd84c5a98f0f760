-- The work of bench_particles with LÖVE's ParticleSystem: per N the median
-- frame time and the processor time per frame (whole process), in
-- milliseconds, of the update alone and of the update followed by clearing,
-- drawing the system and presenting:
--   "love <update|frame> <N> <median ms> <processor ms> <frames> <live>"
-- A step is 1/60 s: particles live 50 steps, N / 50 are emitted per step
-- anywhere in the window, speed 1 to 3 pixels a step in any direction,
-- gravity 0.05 pixels a step per step downwards, a random rotation turning
-- 2 degrees a step, size a quarter of the 64 by 64 disk image, colour from
-- orange to blue and alpha 1, 0.5, 0 over the life.
-- Usage: love bench/particles/love IMAGE_FILE [FRAMES] [N...]
local kStep = 1 / 60
local kLife = 50

function love.run()
  local args = love.arg.parseGameArguments(arg)
  local image_file, frames = args[1], tonumber(args[2] or "30") or 30
  local counts = {}
  for i = 3, #args do counts[#counts + 1] = tonumber(args[i]) end
  if #counts == 0 then counts = {10000, 100000} end
  local file = assert(io.open(image_file, "rb"), "cannot read " .. tostring(image_file))
  local data = love.filesystem.newFileData(file:read("*a"), "disk.png")
  file:close()
  local image = love.graphics.newImage(data)
  image:setFilter("linear", "linear")

  local function time(kind, count, system, frame)
    local times = {}
    local processor = os.clock()
    for f = 1, frames do
      local start = love.timer.getTime()
      frame()
      times[#times + 1] = (love.timer.getTime() - start) * 1000
    end
    processor = (os.clock() - processor) * 1000 / frames
    table.sort(times)
    local n = #times
    local median = n % 2 == 1 and times[(n + 1) / 2] or (times[n / 2] + times[n / 2 + 1]) / 2
    print(string.format("love %s %d %.3f %.3f %d %d", kind, count, median, processor, frames,
                        system:getCount()))
  end

  for _, count in ipairs(counts) do
    local system = love.graphics.newParticleSystem(image, count)
    system:setPosition(400, 300)
    system:setEmissionArea("uniform", 400, 300)
    system:setParticleLifetime(kLife * kStep)
    system:setEmissionRate(count / (kLife * kStep))
    system:setSpeed(1 / kStep, 3 / kStep)
    system:setSpread(2 * math.pi)
    system:setLinearAcceleration(0, 0.05 / (kStep * kStep), 0, 0.05 / (kStep * kStep))
    system:setRotation(0, 2 * math.pi)
    system:setSpin(math.rad(2) / kStep)
    system:setSizes(0.25)
    system:setColors(1, 0.5, 0, 1, 0.5, 0.375, 0.5, 0.5, 0, 0.25, 1, 0)
    system:start()
    for step = 1, kLife do system:update(kStep) end
    time("update", count, system, function() system:update(kStep) end)
    local function frame()
      system:update(kStep)
      love.graphics.origin()
      love.graphics.clear(0, 0, 0, 1)
      love.graphics.draw(system)
      love.graphics.present()
    end
    for f = 1, 5 do frame() end
    time("frame", count, system, frame)
    system:release()
  end
  return function() return 0 end
end
