# The check of the engine's module order, run on small engine trees made here:
#   cmake -DRULES=<cmake/EngineModules.cmake> -DWORK=<a scratch folder> -P EngineModulesTest.cmake
cmake_minimum_required(VERSION 3.25)

set(failed "")

# Runs the check on a tree of files ("<path>|<text>": "\n" in the text breaks a line, "<semicolon>" stands
# for ; which would split the argument list) and compares.
function(expect_check name expected_result expected_message)
  set(root "${WORK}/${name}/engine")
  file(REMOVE_RECURSE "${WORK}/${name}")
  foreach(entry IN LISTS ARGN)
    string(FIND "${entry}" "|" bar)
    string(SUBSTRING "${entry}" 0 ${bar} path)
    math(EXPR start "${bar} + 1")
    string(SUBSTRING "${entry}" ${start} -1 text)
    string(REPLACE "\\n" "\n" text "${text}")
    string(REPLACE "<semicolon>" ";" text "${text}")
    file(WRITE "${root}/${path}" "${text}\n")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DENGINE_DIR=${root} -P ${RULES}
                  RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_VARIABLE output_out)
  # The message comes wrapped at word boundaries: compare with the spaces and line breaks folded.
  string(REGEX REPLACE "[ \n]+" " " folded "${output}")
  set(problem "")
  if(expected_result STREQUAL "pass" AND NOT result EQUAL 0)
    set(problem "should pass but failed:\n${output}")
  elseif(expected_result STREQUAL "fail" AND result EQUAL 0)
    set(problem "should fail but passed")
  elseif(expected_message AND NOT folded MATCHES "${expected_message}")
    set(problem "failed without '${expected_message}':\n${output}")
  endif()
  if(problem)
    set(failed "${failed}${name}: ${problem}\n" PARENT_SCOPE)
  endif()
endfunction()

expect_check(downward_includes pass ""
  "core/Math.h|#pragma once"
  "scene/Node.h|#include \"engine/core/Math.h\""
  "ui/Canvas.cpp|#include <vector>\\n#include \"engine/ui/Canvas.h\"\\n#include \"engine/render/RenderWorld.h\""
  "render/gl/GlDevice.cpp|#include \"engine/core/Math.h\""
  "Engine.cpp|#include \"engine/ui/Canvas.h\"\\n#include \"engine/Engine.h\"")

expect_check(one_tier_sees_itself pass ""
  "routine/RoutineScheduler.h|#include \"engine/scene/World.h\""
  "scene/Behaviour.h|#include \"engine/routine/Routine.h\"")

# A physics file reaching up into the UI: named with its line and the rule.
expect_check(upward_include fail
  "engine/physics/Collider.cpp:3: includes engine/ui/Canvas.h, but engine/physics may not include engine/ui, which stands above it: an engine module includes only the modules below it \\(core < time"
  "physics/Collider.cpp|#include \"engine/physics/Collider.h\"\\n\\n#include \"engine/ui/Canvas.h\""
  "ui/Canvas.h|#pragma once")

expect_check(module_includes_the_engine fail
  "engine/tween/Tween.cpp:2: includes engine/Engine.h, but engine/tween may not include the engine itself"
  "tween/Tween.cpp|#include <memory>\\n  #  include \"engine/Engine.h\""
  "Engine.h|#pragma once")

expect_check(folder_without_a_place fail
  "engine/gizmo/Gizmo.h: engine/gizmo has no place in the order"
  "gizmo/Gizmo.h|#pragma once")

# Brackets and semicolons, which CMake lists treat specially, do not shift the line numbers.
expect_check(line_numbers_hold fail "engine/core/Event.h:4: includes engine/time/Time.h"
  "core/Event.h|int a[2] = {1, 2}<semicolon>\\nauto f = [] { return 0<semicolon> }<semicolon> // \\\\\\n\\n#include \"engine/time/Time.h\"")

if(failed)
  message(FATAL_ERROR "${failed}")
endif()
