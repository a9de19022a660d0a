#pragma once
// The headless engine the fuzz targets share: every type registered, one
// engine for the whole run.
#include <memory>

#include "engine/core/Engine.h"
#include "shell/app/ShellTypes.h"

namespace skiff::fuzz {

inline Engine& SharedEngine() {
  static std::unique_ptr<Engine> engine = [] {
    shell::RegisterShell();
    EngineOptions o;
    o.persistentDataPath = "/tmp";
    return std::make_unique<Engine>(o);
  }();
  return *engine;
}

}  // namespace skiff::fuzz
