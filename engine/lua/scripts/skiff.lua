-- The script host's start-up script, run once when the state starts
-- (before main.lua). It gives the game scripts their per-frame event
-- tables and a few helpers (print and ReportError write to the host's
-- console):
--
--   UpdateBeat, LateUpdateBeat, FixedUpdateBeat: event tables.
--     UpdateBeat:Add(fn [, self])     call fn(self, deltaTime) every frame
--     UpdateBeat:Remove(fn [, self])  stop calling it
--   The host calls Update(dt, unscaledDt), LateUpdate() and
--   FixedUpdate(fixedDt), which fire the tables.
--   Event(name): a new event table of the same kind.
--   coroutine.start(fn, ...), coroutine.wait(s), coroutine.step(),
--   coroutine.stop(co): short names for StartCoroutine, WaitForSeconds,
--   Yield and StopCoroutine.

local pairs, ipairs, type, xpcall, traceback = pairs, ipairs, type, xpcall, debug.traceback

local EventMeta = {}
EventMeta.__index = EventMeta

function Event(name)
  return setmetatable({name = name, list = {}, pending = nil, firing = false}, EventMeta)
end

function EventMeta:Add(fn, obj)
  if type(fn) ~= "function" then error(self.name .. ":Add needs a function", 2) end
  local list = self.list
  list[#list + 1] = {fn = fn, obj = obj}
end

function EventMeta:Remove(fn, obj)
  -- Marked now, dropped after firing, so removing while firing is safe.
  for _, h in ipairs(self.list) do
    if h.fn == fn and h.obj == obj then h.removed = true end
  end
  if not self.firing then self:Compact() end
end

function EventMeta:Compact()
  local kept = {}
  for _, h in ipairs(self.list) do
    if not h.removed then kept[#kept + 1] = h end
  end
  self.list = kept
end

function EventMeta:Count()
  local n = 0
  for _, h in ipairs(self.list) do
    if not h.removed then n = n + 1 end
  end
  return n
end

-- One handler's error is reported and the others still run.
function EventMeta:__call(...)
  self.firing = true
  local list = self.list
  for i = 1, #list do
    local h = list[i]
    if not h.removed then
      local ok, err
      if h.obj ~= nil then
        ok, err = xpcall(h.fn, traceback, h.obj, ...)
      else
        ok, err = xpcall(h.fn, traceback, ...)
      end
      if not ok then ReportError(self.name .. ": " .. tostring(err)) end
    end
  end
  self.firing = false
  self:Compact()
end

UpdateBeat = Event("UpdateBeat")
LateUpdateBeat = Event("LateUpdateBeat")
FixedUpdateBeat = Event("FixedUpdateBeat")

function Update(deltaTime, unscaledDeltaTime)
  UpdateBeat(deltaTime, unscaledDeltaTime)
end

function LateUpdate()
  LateUpdateBeat()
end

function FixedUpdate(fixedDeltaTime)
  FixedUpdateBeat(fixedDeltaTime)
end

coroutine.start = StartCoroutine
coroutine.wait = WaitForSeconds
coroutine.step = Yield
coroutine.stop = StopCoroutine
