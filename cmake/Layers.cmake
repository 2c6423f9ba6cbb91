# Every layer is a library whose headers are reachable only through the layer's own include root:
# build/layers/<layer>/<layer> is a link to the source folder, so `#include "game/..."` compiles only in
# targets that link wb_game. A wrong-way include is a build error, not a convention.

function(wb_warnings target)
  # Designated initialisers that leave defaulted fields out are how settings structs are meant to be used.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  if(WB_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(WB_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# wb_layer(NAME folder DEPS ...) : a static library of every .cpp below the folder.
function(wb_layer target folder)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  set(root ${CMAKE_BINARY_DIR}/layers/${folder})
  get_filename_component(link_parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${link_parent})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${root})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    wb_warnings(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${root})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# wb_test(NAME folder DEPS ...) : one GoogleTest binary of every .cpp below tests/<folder>.
function(wb_test target folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} wb_testsupport GTest::gtest GTest::gmock)
  wb_warnings(${target})
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "WB_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# wb_module_order(target folder) : inside the engine the modules keep an order too (cmake/EngineModules.cmake):
# a module includes only those below it. Checked before `target` builds, again whenever one of its files
# changes; a wrong-way include fails the build with its file and line.
function(wb_module_order target folder)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  set(rules ${CMAKE_SOURCE_DIR}/cmake/EngineModules.cmake)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_module_order.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DENGINE_DIR=${CMAKE_SOURCE_DIR}/${folder} -DSTAMP=${stamp} -P ${rules}
    DEPENDS ${files} ${rules}
    COMMENT "Checking the order of the modules in ${folder}/"
    VERBATIM)
  add_custom_target(${target}_module_order DEPENDS ${stamp})
  add_dependencies(${target} ${target}_module_order)
endfunction()
