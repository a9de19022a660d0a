/*
 * Words the log line for a failed hook and sends such lines to the console as errors.
 */
#include "engine/core/Guard.h"

#include "engine/core/Console.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace skiff::detail {

void LogGuardFailure(const std::string& line) { Console::Error(line); }

std::string HookFailure(const Object* who, const char* hook, const char* what) {
  if (!what) return std::string("Unknown exception in hook ") + hook;
  // An owner without type info appears as "component", no owner as "hook".
  const TypeInfo* t = who ? who->GetTypeInfo() : nullptr;
  return std::string("Exception in ") + (t ? t->name : who ? "component" : "hook") + "." + hook + ": " + what;
}

}  // namespace skiff::detail
