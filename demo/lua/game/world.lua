-- The demo's world screen: the Tiled level "village" with the player's
-- character on it. A press on the map asks the level for a path to the
-- pressed cell and walks it; the walk's step and stop messages and the
-- arrival are logged as the game would send them to its server.
local world = {}

local START = Vector3(2, 5, 0)
local SPEED = 4       -- cells per second
local CAMERA = 6      -- half the visible height, in cells

local function Point(p)
  return string.format("(%g, %g)", p.x, p.y)
end

function world.Show()
  local assets = LuaHelper.GetAssetManager()
  local level = Object.Instantiate(assets:LoadAsset("levels/village.tmj"))
  local hero = Object.Instantiate(assets:LoadAsset("world/Hero.prefab"), level.transform)
  local walker = hero:GetComponent(MainCharacterAnimation)
  local body = walker.anim
  walker:InitData(hero:GetComponent(CharacterData))
  walker.Position = START
  body:Stop()

  local scene = level:GetComponent(SceneController)
  local target
  scene.mainCharacter = walker
  scene.speed = SPEED
  scene:AddChr(hero.transform)

  walker.onNextStep = function(from, to, time, mode)
    if not body.isPlay then body:Play() end
    Util.Log("Demo: step from " .. Point(from) .. " to " .. Point(to))
  end
  walker.onStopStep = function(direction, position, time)
    -- Standing still shows the facing's first frame.
    body:Stop()
    body:RebuildSprite()
    Util.Log("Demo: stop at " .. Point(position) .. " facing " .. direction)
    if target and position.x == target.x and position.y == target.y then
      Util.Log("Demo: arrived at " .. target.x .. " " .. target.y)
      target = nil
    end
  end
  walker.onEnterTrigger = function(kind, id)
    Util.Log("Demo: entered " .. kind .. " " .. id)
  end

  scene.onReady = function()
    scene:SetCameraSize(CAMERA)
    Util.Log("Demo: world shown, " .. level.name .. " of " .. scene.size.x .. " x " .. scene.size.y .. " cells, the hero at " ..
             Point(walker.Position))
  end
  scene.onClickScene = function(x, y)
    Util.Log("Demo: cell " .. x .. " " .. y .. " pressed")
    local path = scene:FindPath(x, y)
    if #path == 0 then
      Util.Log("Demo: no way to " .. x .. " " .. y)
      return
    end
    Util.Log("Demo: walking " .. #path .. " points to " .. x .. " " .. y)
    target = Vector3(x, y, 0)
    scene:MovePath(path)
  end
  return level
end

return world
