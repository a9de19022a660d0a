-- The demo's inventory screen: a bag of 10,000 items in a scrolling grid
-- (a pool of item views re-bound as it scrolls, each view tapped through
-- its LuaListener), a pager of three pockets, a sort order chosen in a
-- dropdown and a line typed out by a typewriter. The key I opens it over
-- the world screen.
local inventory = {}

local COUNT = 10000
local POCKETS = 3
local SORTS = {"By number", "Last first"}

local view

function inventory.Show()
  if view then return view end
  local template = LuaHelper.GetAssetManager():LoadAsset("ui/inventory/InventoryView.prefab")
  view = Object.Instantiate(template, LuaHelper.GetLayerManager().UIRoot)
  local t = view.transform
  local reversed = false

  local grid = t:Find("Grid/Content"):GetComponent(UILayoutVerticalTiled)
  grid.onCreate = function(item)
    LuaListener.Get(item).onClick = function(go, number)
      Util.Log("Demo: item " .. number .. " tapped")
    end
  end
  grid.onUpdate = function(item, index)
    local number = reversed and COUNT + 1 - index or index
    LuaListener.Get(item, number)  -- the number the view shows goes with its taps
    item.transform:Find("Label"):GetComponent(Text).text = tostring(number)
  end
  grid.ItemRenderer = t:Find("ItemTemplate").gameObject
  grid:SetDataCount(COUNT)

  local pager = t:Find("Pager"):GetComponent(UIScrollPage)
  pager.onFinish = function(page)
    Util.Log("Demo: inventory page " .. page .. " of " .. POCKETS)
  end

  local sort = t:Find("Sort"):GetComponent(UIDropdown)
  for _, name in ipairs(SORTS) do sort:AddOption(name, nil) end
  sort:Refresh()
  sort:AddEvent(function(index)
    reversed = index == 1
    grid:Refresh()  -- the views shown take the new order where they are
    Util.Log("Demo: inventory sorted " .. SORTS[index + 1])
  end, nil)

  Util.Log("Demo: inventory shown, " .. COUNT .. " items in " .. POCKETS .. " pockets")
  return view
end

-- Opens the inventory on the key I; `hide` is hidden when it opens (the
-- world below would take the taps meant for the inventory).
function inventory.OpenOnKey(hide)
  local watcher = {}
  UpdateBeat:Add(function()
    if view == nil and Input.GetKeyDown(KeyCode.I) then
      if hide then hide:SetActive(false) end
      inventory.Show()
    end
  end, watcher)
end

return inventory
