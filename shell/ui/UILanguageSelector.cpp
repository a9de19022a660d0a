#include "shell/ui/UILanguageSelector.h"

#include <variant>

#include "engine/core/SceneObject.h"
#include "engine/lua/LuaFunction.h"
#include "shell/core/AppFacade.h"
#include "shell/script/LuaManager.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UILanguageSelector, Behaviour::StaticType()) {
  t.describe("Asks the scripts (lang_mgr.get_one(module, index)) for the text of its label when it starts.");
  t.constant("METHOD_NAME", std::string(UILanguageSelector::METHOD_NAME), "The script function asked for the text.");
  t.field("module", &UILanguageSelector::module, "The text group passed to the scripts.");
  t.field("index", &UILanguageSelector::index, "The entry number passed to the scripts.");
}

void UILanguageSelector::OnStart() {
  m_text = gameObject()->GetComponent<Text>();
  if (!m_text || module.empty()) return;
  LuaManager* lua = AppFacade::Instance()->GetManager<LuaManager>();
  if (!lua) return;
  LuaFunction get = lua->GetFunction(METHOD_NAME);
  if (!get) return;
  // The script may destroy this widget or its label: only what is held
  // here by value and by handle is used after the call.
  const ObjectRef<Text> label = m_text;
  const ScriptValue result = get.Invoke<ScriptValue>(module, index);
  get.Dispose();
  if (const auto* text = std::get_if<std::string>(&result))
    if (Text* t = label.get()) t->text = *text;
}

}  // namespace skiff::shell
