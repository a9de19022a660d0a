# skiff_embed_resources(OUT <cpp> FUNCTION <name> FILES <json>...)
# Generates a C++ file whose function registers every file with Resources:
# "scene<N>.json" as scene N, any other "<Name>.json" as template <Name>.
function(skiff_embed_resources)
  cmake_parse_arguments(E "" "OUT;FUNCTION" "FILES" ${ARGN})
  set(body "")
  foreach(f ${E_FILES})
    get_filename_component(name ${f} NAME_WE)
    file(READ ${f} text)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${f})
    if(name MATCHES "^scene([0-9]+)$")
      string(APPEND body "  Resources::AddScene(${CMAKE_MATCH_1}, R\"SKIFFRES(${text})SKIFFRES\");\n")
    else()
      string(APPEND body "  Resources::AddTemplate(\"${name}\", R\"SKIFFRES(${text})SKIFFRES\");\n")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${E_OUT} CONTENT
"// Generated from the resource files; do not edit.
#include \"engine/core/Resources.h\"

namespace skiff {
void ${E_FUNCTION}() {
${body}}
}  // namespace skiff
" @ONLY)
endfunction()

# skiff_embed_scripts(OUT <cpp> FILES <lua>...): a C++ file whose
# BuiltinScripts() lists every file's name and text, in the given order.
function(skiff_embed_scripts)
  cmake_parse_arguments(E "" "OUT" "FILES" ${ARGN})
  set(body "")
  foreach(f ${E_FILES})
    get_filename_component(name ${f} NAME)
    file(READ ${f} text)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${f})
    string(APPEND body "      {\"${name}\", R\"SKIFFLUA(${text})SKIFFLUA\"},\n")
  endforeach()
  file(CONFIGURE OUTPUT ${E_OUT} CONTENT
"// Generated from engine/lua/scripts; do not edit.
#include \"engine/lua/LuaBuiltinScripts.h\"

namespace skiff {
const std::vector<std::pair<std::string, std::string>>& BuiltinScripts() {
  static const std::vector<std::pair<std::string, std::string>> scripts = {
${body}  };
  return scripts;
}
}  // namespace skiff
" @ONLY)
endfunction()
