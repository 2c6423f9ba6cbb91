# The order of the engine's own modules, and the check that keeps it.
#
#   cmake -DENGINE_DIR=<the engine folder> [-DSTAMP=<file written when the check passes>] -P EngineModules.cmake
#
# Every engine/<module>/... file may include its own module and the modules listed before it, never one
# after it. Engine.h and Engine.cpp, at the top of the folder, build the engine out of all of them; no module
# includes them. A wrong-way include fails with its file, its line and the rule it breaks.
#
# Modules on one line form one tier and may include each other.
set(WB_ENGINE_MODULES
  core            # math, logging, asserts, events, singletons, the system interface
  time            # the clocks and real-time timers
  prefs           # the preference store and the data folder
  net             # HTTP requests
  input           # the input of a frame
  platform        # window or headless: events into input, the screen, the clock
  "routine scene" # nodes, components, behaviours and the routines they run: each needs the other
  tween           # tweens of nodes
  physics         # bodies, colliders, contacts, ray casts
  audio           # sources, the mixer, the output device
  render          # render components, the render world and the renderer
  ui              # canvases, widgets and the event system, which draws over the render world
  anim            # animators (UI rectangles among what they animate) and rigs
)

if(NOT CMAKE_SCRIPT_MODE_FILE)
  return()
endif()
cmake_minimum_required(VERSION 3.25)  # lists keep their empty lines, so that line numbers hold
if(NOT ENGINE_DIR OR NOT IS_DIRECTORY "${ENGINE_DIR}")
  message(FATAL_ERROR "EngineModules.cmake: ENGINE_DIR must name the engine folder (got '${ENGINE_DIR}')")
endif()

# The rank of every module: its tier's place in the order.
set(order_text "")
set(rank 0)
foreach(tier IN LISTS WB_ENGINE_MODULES)
  separate_arguments(modules UNIX_COMMAND "${tier}")
  foreach(module IN LISTS modules)
    set(rank_${module} ${rank})
  endforeach()
  string(REPLACE ";" " = " tier_text "${modules}")
  if(order_text)
    string(APPEND order_text " < ")
  endif()
  string(APPEND order_text "${tier_text}")
  math(EXPR rank "${rank} + 1")
endforeach()
set(top_rank ${rank})
string(APPEND order_text " < Engine.h")

# "core/Math.h" -> core; "Engine.h" (a file at the top of the folder) -> the top.
function(wb_module_of path out)
  if(path MATCHES "^([^/]+)/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(failures "")
file(GLOB_RECURSE files RELATIVE "${ENGINE_DIR}" "${ENGINE_DIR}/*.h" "${ENGINE_DIR}/*.cpp")
list(SORT files)
foreach(file IN LISTS files)
  wb_module_of("${file}" module)
  if(module STREQUAL "")
    continue()  # Engine.h and Engine.cpp see everything
  endif()
  if(NOT DEFINED rank_${module})
    string(APPEND failures "engine/${file}: engine/${module} has no place in the order of the engine's modules: "
           "add it to WB_ENGINE_MODULES in cmake/EngineModules.cmake above what it includes\n")
    continue()
  endif()
  file(READ "${ENGINE_DIR}/${file}" text)
  # One list element a line: the characters that CMake lists treat specially cannot be part of an include.
  string(REGEX REPLACE "[][;\\\\]" " " text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]engine/([^\">]+)[\">]")
      continue()
    endif()
    set(included "${CMAKE_MATCH_1}")
    wb_module_of("${included}" target)
    if(target STREQUAL "")
      set(target_rank ${top_rank})
      set(target_name "the engine itself (engine/${included})")
    elseif(DEFINED rank_${target})
      set(target_rank ${rank_${target}})
      set(target_name "engine/${target}")
    else()
      continue()  # a folder that is no module fails on its own files above
    endif()
    if(target_rank LESS_EQUAL rank_${module})
      continue()
    endif()
    string(APPEND failures "engine/${file}:${number}: includes engine/${included}, but engine/${module} may not "
           "include ${target_name}, which stands above it: an engine module includes only the modules below "
           "it (${order_text})\n")
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Wrong-way includes between the engine's modules:\n${failures}")
endif()
if(STAMP)
  file(WRITE "${STAMP}" "the engine's modules include only downward\n")
endif()
