# skiff_module(NAME lib SOURCES ... DEPS ...)
# One folder, one module: an object library whose objects end up in the
# layer's static library (skiff_engine or skiff_shell). DEPS names every
# module whose headers the folder includes (directly, even when another
# dependency brings it along) and the libraries it links; the include check
# (skiff_check_includes) holds the folder to it.
function(skiff_module name)
  cmake_parse_arguments(M "" "LAYER" "SOURCES;DEPS" ${ARGN})
  add_library(${name} OBJECT ${M_SOURCES})
  target_include_directories(${name} PUBLIC ${SKIFF_ROOT})
  if(M_DEPS)
    target_link_libraries(${name} PUBLIC ${M_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY SKIFF_${M_LAYER}_MODULES ${name})
  # name <TAB> folder from the root <TAB> deps separated by commas
  file(RELATIVE_PATH dir ${SKIFF_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE ";" "," deps "${M_DEPS}")
  set_property(GLOBAL APPEND PROPERTY SKIFF_MODULE_RECORDS "${name}\t${dir}\t${deps}")
  set_property(GLOBAL APPEND PROPERTY SKIFF_MODULE_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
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

# skiff_check_includes(): after every module is declared. Writes the modules
# and their DEPS to <build>/skiff_modules.txt and adds the target
# skiff_include_check (part of ALL), which fails the build when a module's
# folder includes "engine/..." or "shell/..." headers of a module its DEPS
# do not name (cmake/CheckIncludes.py).
function(skiff_check_includes)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  get_property(records GLOBAL PROPERTY SKIFF_MODULE_RECORDS)
  get_property(dirs GLOBAL PROPERTY SKIFF_MODULE_DIRS)
  string(JOIN "\n" text ${records})
  set(list_file ${CMAKE_BINARY_DIR}/skiff_modules.txt)
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${text}\n" @ONLY)
  set(sources)
  foreach(d ${dirs})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${d}/*.h ${d}/*.hpp ${d}/*.cpp ${d}/*.c)
    list(APPEND sources ${found})
  endforeach()
  set(stamp ${CMAKE_BINARY_DIR}/skiff_include_check.stamp)
  set(script ${SKIFF_ROOT}/cmake/CheckIncludes.py)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${Python3_EXECUTABLE} ${script} ${SKIFF_ROOT} ${list_file}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${script} ${list_file} ${sources}
    COMMENT "Checking that modules include only what their DEPS name"
    VERBATIM)
  add_custom_target(skiff_include_check ALL DEPENDS ${stamp})
endfunction()
