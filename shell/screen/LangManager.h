#pragma once
#include "shell/core/Manager.h"

namespace skiff::shell {

// The language manager; not built yet: it gets the current language, font groups and currency signs.
class LangManager : public Manager {
  SKIFF_OBJECT(LangManager)
};

}  // namespace skiff::shell
