// skiff-luadefs OUT: writes the script surface of every registered type as
// a Lua definitions file for editors (docs/skiff-api.lua in the repository).
#include <cstdio>
#include <cstring>

#include "engine/core/Files.h"
#include "engine/lua/LuaDefinitions.h"
#include "shell/app/ShellTypes.h"

int main(int argc, char** argv) {
  // An option is no file name: "--help" must not become one.
  const bool help = argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0);
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(help ? stdout : stderr, "usage: skiff-luadefs OUT\n");
    return help ? 0 : 2;
  }
  skiff::shell::RegisterShell();
  std::string why;
  if (!skiff::files::WriteAtomic(argv[1], skiff::LuaDefinitions(), &why)) {
    std::fprintf(stderr, "skiff-luadefs: %s: %s\n", argv[1], why.c_str());
    return 1;
  }
  return 0;
}
