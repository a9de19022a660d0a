#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace skiff::shell {

// Asks the scripts for the text of its label in the current language, once,
// when it starts: METHOD_NAME(module, index) gives the text; anything but a
// string leaves the label as it is.
class UILanguageSelector : public Behaviour {
  SKIFF_OBJECT(UILanguageSelector)
 public:
  static constexpr const char* METHOD_NAME = "lang_mgr.get_one";
  std::string module;  // text group passed to the scripts
  int32_t index = 0;   // entry number passed to the scripts

  void OnStart() override;

 protected:
  ObjectRef<Text> m_text;
};

}  // namespace skiff::shell
