-- The demo game's entry script: the host calls main() once per start-up.
local hello = require "game.hello"
local items = require "database.items"  -- a data script of the update
local language = require "game.language"  -- before any bundle opens: it picks the language
local world = require "game.world"
local inventory = require "game.inventory"

-- Builds the main screen from its template in the ui_main bundle.
local function ShowMainView()
  local template = LuaHelper.GetAssetManager():LoadAsset("ui/main/MainView.prefab")
  return Object.Instantiate(template, LuaHelper.GetLayerManager().UIRoot)
end

function main()
  Util.Log(hello.greeting("Skiff"))
  Util.Log("Demo: " .. #items .. " items in the shop table")
  local view = ShowMainView()
  Util.Log("Demo: " .. view.name .. " shown with " .. view.transform.childCount .. " parts")
  language.ShowButton(view)

  -- Two themes one after the other, and a click once the audio manager is
  -- initialised (after main returns).
  local audio = LuaHelper.GetAudioManager()
  audio:PlayMusicSet("sound/music/theme_a.mp3|sound/music/theme_b.mp3")
  StartCoroutine(function()
    WaitForSeconds(1)
    audio:PlaySound("sound/click.wav", 1)
    Util.Log("Demo: music set playing (music " .. (audio.MEnable and "on" or "off") .. "), click sound played")
  end)

  -- An object kept across the scene reload tells the restarted scripts
  -- that they already restarted once.
  if SceneObject.Find("DemoRestarted") then
    Util.Log("Demo: scripts running again after ExitGame")
    -- The world screen takes the presses from here on.
    view:SetActive(false)
    -- The key I opens the inventory in place of the world.
    inventory.OpenOnKey(world.Show())
    return
  end
  Object.DontDestroyOnLoad(SceneObject.Create("DemoRestarted"))
  StartCoroutine(function()
    WaitForSeconds(2)
    Util.Log("Demo: restarting the game from the scripts")
    LuaHelper.GetGameManager():ExitGame()
  end)
end
