-- The demo's languages: its texts, read by the host's UILanguageSelector
-- through lang_mgr.get_one(module, index), and a button that switches to
-- the next language and shows itself again in it.
local language = {}

local ORDER = {"zh", "en", "fr", "de", "hk"}
local TEXTS = {
  zh = {main = {"语言：简体中文"}},
  hk = {main = {"語言：繁體中文"}},
  en = {main = {"Language: English"}},
  fr = {main = {"Langue : français"}},
  de = {main = {"Sprache: Deutsch"}},
}

local lang = LuaHelper.GetLangManager()
-- On before any bundle opens, so the font bundle is read for the language's
-- font group; the host starts in "zh", the scripts pick the stored choice.
AppConst.IsMultiLanguage = true
local saved = Prefs.GetString("LANGUAGE", "")
if saved ~= "" then
  lang:Change(saved)
  Util.Log("Demo: language " .. lang:Current() .. " from the preferences")
end

lang_mgr = {}
function lang_mgr.get_one(module, index)
  local group = (TEXTS[lang:Current()] or TEXTS.en)[module]
  return group and group[index]
end

local function Next(code)
  for i, c in ipairs(ORDER) do
    if c == code then return ORDER[i % #ORDER + 1] end
  end
  return ORDER[1]
end

local button, parent

local function Show()
  if button then Object.Destroy(button) end
  local template = LuaHelper.GetAssetManager():LoadAsset("ui/main/LangButton.prefab")
  button = Object.Instantiate(template, parent)
end

function language.Switch()
  lang:Change(Next(lang:Current()))
  Show()  -- widgets localise when they start: a new button speaks the new language
  Util.Log("Demo: language switched to " .. lang:Current() .. " (font group " .. lang:Font() .. ", currency " ..
           lang:Currency() .. "): " .. lang_mgr.get_one("main", 1))
end

-- Puts the button on `view`; a tap on it switches. An unattended run (no
-- tap within a second) presses it once itself, so every run shows a switch.
function language.ShowButton(view)
  parent = view.transform
  Show()
  local pressed = false
  local watcher = {}
  UpdateBeat:Add(function()
    -- A hidden button (the world screen replaced the main one) takes no taps.
    if button == nil or not button.activeInHierarchy or not Input.GetMouseButtonDown(0) then return end
    local p = Input.mousePosition
    if RectTransformUtility.RectangleContainsScreenPoint(button.transform, Vector2(p.x, p.y), nil) then
      pressed = true
      language.Switch()
    end
  end, watcher)
  StartCoroutine(function()
    WaitForSeconds(1)
    if not pressed then
      Util.Log("Demo: nobody pressed the language button; pressing it")
      language.Switch()
    end
  end)
end

return language
