# skiff_module(NAME lib SOURCES ... DEPS ...)
# One folder, one module: an object library whose objects end up in the
# layer's static library (skiff_engine or skiff_shell). Object libraries let
# the shell's subsystems refer to each other without link-order cycles.
function(skiff_module name)
  cmake_parse_arguments(M "" "LAYER" "SOURCES;DEPS" ${ARGN})
  add_library(${name} OBJECT ${M_SOURCES})
  target_include_directories(${name} PUBLIC ${SKIFF_ROOT})
  if(M_DEPS)
    target_link_libraries(${name} PUBLIC ${M_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY SKIFF_${M_LAYER}_MODULES ${name})
endfunction()

# skiff_layer(NAME LAYER): the static library made of a layer's modules.
function(skiff_layer name layer)
  get_property(mods GLOBAL PROPERTY SKIFF_${layer}_MODULES)
  set(objs)
  foreach(m ${mods})
    list(APPEND objs $<TARGET_OBJECTS:${m}>)
  endforeach()
  add_library(${name} STATIC ${objs})
  target_link_libraries(${name} PUBLIC ${mods})
endfunction()
