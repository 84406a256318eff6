# Helpers shared by the layer, test, fuzz and bench folders.
#
# Build time (a cold build on two cores is what CI pays): every layer library
# and test program is a unity build, its sources compiled in batches of
# MIRELO_UNITY_BATCH_SIZE, so the headers they share are read once a batch; a
# source whose file-local names (anonymous namespace, static) clash with a
# sibling's is listed as SEPARATE and compiled on its own. The layer libraries
# share one precompiled header, the test programs another and the fuzz replay
# programs a third (each made once); test code is compiled without
# optimisation and with line tables only (-g1: stack traces name files and
# lines, which is what a failing test needs), whatever the build type: the code
# under test lives in the layer libraries, which keep the build type's flags.
# All of it applies to any layer that uses mirelo_layer and mirelo_tests, so a
# new layer gets it by itself.

option(MIRELO_UNITY "Unity builds of the layer libraries and test programs" ON)
set(MIRELO_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per unity batch")

# mirelo_unity(<target> [SEPARATE <source>...]): compiles the target's sources
# in batches; the SEPARATE sources (paths relative to the current folder) on
# their own, since their file-local names clash with another source's of the
# target. Unity builds never change behaviour: a clash is either a compile
# error or, for two overloads of one name, a silent choice, so a new source
# with the same file-local name as a sibling's is listed here or renamed.
function(mirelo_unity target)
  cmake_parse_arguments(ARG "" "" "SEPARATE" ${ARGN})
  if(NOT MIRELO_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${MIRELO_UNITY_BATCH_SIZE})
  # A batch includes its sources, which GCC then takes for headers: a class
  # there that uses a file-local type is no fault in a source.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  foreach(src ${ARG_SEPARATE})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${src})
      message(FATAL_ERROR "${target}: SEPARATE names ${src}, which is not in ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
  endforeach()
  if(ARG_SEPARATE)
    list(TRANSFORM ARG_SEPARATE PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    set_source_files_properties(${ARG_SEPARATE} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

option(MIRELO_PCH "Precompiled headers for the layer libraries and test programs" ON)

# Headers nearly every source file of every layer reads (no Qt GUI header:
# only the platform's backends may use those).
set(MIRELO_PCH_HEADERS
  <QByteArray> <QHash> <QString> <QStringList>
  <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <limits> <memory> <optional> <string>
  <utility> <vector>)
# Test programs also read GoogleTest and may use Qt's GUI types.
set(MIRELO_TEST_PCH_HEADERS ${MIRELO_PCH_HEADERS} <gmock/gmock.h> <gtest/gtest.h> <QImage>)

# The layer libraries share one precompiled header, made once by a library of
# its own with the layers' flags (the build type's, Qt Core's), so that a layer
# pays only for loading it. Loading it costs each compile about a second of
# system time (it is over 100 MB), which a batch of a unity build shares, and
# saves parsing those headers, which costs more.
if(MIRELO_PCH)
  set(pch_source ${CMAKE_BINARY_DIR}/mirelo_layer_pch.cpp)
  file(CONFIGURE OUTPUT ${pch_source} CONTENT "// the layers' precompiled header is made for this file\n")
  add_library(mirelo_layer_pch STATIC ${pch_source})
  target_link_libraries(mirelo_layer_pch PRIVATE Qt6::Core)
  target_precompile_headers(mirelo_layer_pch PRIVATE ${MIRELO_PCH_HEADERS})
endif()

# mirelo_precompile(<target> [OWN]): the target's sources use the layers'
# precompiled header; with OWN, one of its own, for a target whose flags
# differ from the other layers' (GCC passes over a header made with other
# macros: -Winvalid-pch says so).
function(mirelo_precompile target)
  if(NOT MIRELO_PCH)
    return()
  endif()
  if(ARGC GREATER 1 AND ARGV1 STREQUAL "OWN")
    target_precompile_headers(${target} PRIVATE ${MIRELO_PCH_HEADERS})
  else()
    target_precompile_headers(${target} REUSE_FROM mirelo_layer_pch)
  endif()
endfunction()

# mirelo_test_code(<target> [<pch owner>]): test code is compiled for a quick
# build, not for speed, with line tables only (-g1; the libraries it tests
# keep their optimisation and debug information); with an owner, it reuses the
# owner's precompiled header (the test main's for the test programs, the replay
# main's for the fuzz replay programs), whose flags it shares.
function(mirelo_test_code target)
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O0> -g1)
  if(MIRELO_PCH AND ARGC GREATER 1)
    target_precompile_headers(${target} REUSE_FROM ${ARGV1})
  endif()
endfunction()

# mirelo_layer(<name> LINKS ... [SEPARATE <source>...] [OWN_PCH]): a static
# library target mirelo_<name> made of every .cpp file in the current folder and
# its subfolders, a unity build (SEPARATE: see mirelo_unity) with the layers'
# precompiled header (OWN_PCH: its own, see mirelo_precompile). Its include root is
# src/, so headers are included as "base/general_types.h".
function(mirelo_layer name)
  cmake_parse_arguments(ARG "OWN_PCH" "" "LINKS;SEPARATE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # a layer whose first unit has not landed yet
    add_library(mirelo_${name} INTERFACE)
    target_include_directories(mirelo_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(mirelo_${name} INTERFACE ${ARG_LINKS})
    return()
  endif()
  add_library(mirelo_${name} STATIC ${sources})
  target_include_directories(mirelo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(mirelo_${name} PUBLIC ${ARG_LINKS})
  if(ARG_OWN_PCH)
    mirelo_precompile(mirelo_${name} OWN)
  else()
    mirelo_precompile(mirelo_${name})
  endif()
  mirelo_unity(mirelo_${name} SEPARATE ${ARG_SEPARATE})
endfunction()

# The environment every test runs in.
set(MIRELO_TEST_ENV
  QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime)

# mirelo_tests(<layer> LINKS ... [SEPARATE <source>...]): one test program per
# layer made of every .cpp file in the current folder but for programs/, a
# unity build (SEPARATE: see mirelo_unity). Each GoogleTest suite of it is
# one CTest test, "<layer>.<Suite>", whose cases run in one process
# (cmake/MireloTestSuites.cmake); a single case runs with the program's
# --gtest_filter.
function(mirelo_tests layer)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;SEPARATE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # programs/ holds helper programs that tests start, each with its own main
  list(FILTER sources EXCLUDE REGEX "/programs/")
  if(NOT sources AND NOT ARG_SOURCES)
    return()
  endif()
  set(target mirelo_${layer}_tests)
  add_executable(${target} ${sources} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE mirelo_testmain ${ARG_LINKS})
  # EXPECT_* inside an unbraced if reads as a dangling else to GCC; it is not.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-else>)
  mirelo_test_code(${target} mirelo_testmain)
  mirelo_unity(${target} SEPARATE ${ARG_SEPARATE})

  # The suites are listed when CTest starts and the program is newer than its list.
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(TEST_EXECUTABLE [==[$<TARGET_FILE:${target}>]==])
set(TEST_PREFIX [==[${layer}.]==])
set(TEST_LABEL [==[${layer}]==])
set(TEST_ENV [==[${MIRELO_TEST_ENV}]==])
set(CTEST_FILE [==[${list_file}]==])
set(MIRELO_CMAKE [==[${CMAKE_COMMAND}]==])
if(NOT EXISTS \"\${TEST_EXECUTABLE}\")
  add_test([==[${layer}.NOT_BUILT]==] [==[${layer}.NOT_BUILT]==])
else()
  if(NOT EXISTS \"\${CTEST_FILE}\" OR \"\${TEST_EXECUTABLE}\" IS_NEWER_THAN \"\${CTEST_FILE}\")
    include([==[${PROJECT_SOURCE_DIR}/cmake/MireloTestSuites.cmake]==])
  endif()
  include(\"\${CTEST_FILE}\")
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
