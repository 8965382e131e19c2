# Precompiled headers for builds from scratch: nearly every file parses the
# same standard headers and <wx/string.h>, and every test file
# <gtest/gtest.h>. One header is precompiled for the headless libraries, one
# for the programs and one for the test executables, and every such target
# reuses it. Targets of the desktop program (wx GUI) build without.
#
# Off by default: everyday builds should still catch a file that forgets one
# of its own includes, and GCC 12 reports -Warray-bounds false positives in
# the standard library's inlined code once it comes from a precompiled
# header (std::string concatenation in a few test files).
option(FOLIOSET_PRECOMPILE_HEADERS "Precompile the headers common to the headless libraries and the tests" OFF)

set(_folioset_pch_common
  <algorithm> <atomic> <chrono> <cstdint> <cstdio> <cstdlib> <filesystem> <functional>
  <map> <memory> <mutex> <optional> <set> <string> <thread> <vector>
  <wx/string.h>)

# Every target linked into target, following interface links.
function(_folioset_link_closure target out)
  set(seen "")
  get_target_property(todo ${target} LINK_LIBRARIES)
  while(todo)
    list(POP_FRONT todo item)
    if(NOT TARGET "${item}" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(more ${item} INTERFACE_LINK_LIBRARIES)
    if(more)
      list(APPEND todo ${more})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(_folioset_targets_below dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _folioset_targets_below(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# A target that only carries a precompiled header for others. Static
# libraries compile position-independent code, executables position-
# independent executables, and a header precompiled for one is refused by
# the other: each host compiles like its users.
function(_folioset_pch_host name kind link)
  set(source ${CMAKE_BINARY_DIR}/folioset_pch.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Carries the precompiled headers shared by the other targets.\n")
  endif()
  add_library(${name} OBJECT ${source})
  if(kind STREQUAL "EXECUTABLE")
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${name} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
  endif()
  target_link_libraries(${name} PRIVATE ${link})
  target_precompile_headers(${name} PRIVATE ${_folioset_pch_common} ${ARGN})
endfunction()

# Called once every target exists.
function(folioset_precompile_common_headers)
  if(NOT FOLIOSET_PRECOMPILE_HEADERS)
    return()
  endif()
  _folioset_targets_below(${CMAKE_SOURCE_DIR} targets)
  _folioset_pch_host(folioset_pch_libraries STATIC_LIBRARY wx::base)
  _folioset_pch_host(folioset_pch_programs EXECUTABLE wx::base)
  if(TARGET test_support)
    _folioset_pch_host(folioset_pch_tests EXECUTABLE test_support <gtest/gtest.h>)
  endif()
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(gui ${target} FOLIOSET_WX_GUI)
    if(gui OR NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    _folioset_link_closure(${target} linked)
    if(NOT "wx::base" IN_LIST linked OR "wx::gui" IN_LIST linked)
      continue()
    endif()
    if(type STREQUAL "STATIC_LIBRARY")
      target_precompile_headers(${target} REUSE_FROM folioset_pch_libraries)
    elseif("GTest::gtest" IN_LIST linked)
      target_precompile_headers(${target} REUSE_FROM folioset_pch_tests)
    else()
      target_precompile_headers(${target} REUSE_FROM folioset_pch_programs)
    endif()
  endforeach()
endfunction()

# ccache caches files that use a precompiled header only when told that
# macros and __TIME__ in it do not vary.
if(FOLIOSET_PRECOMPILE_HEADERS AND CCACHE_PROGRAM AND CMAKE_CXX_COMPILER_LAUNCHER STREQUAL CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${CCACHE_PROGRAM})
endif()
