# Helpers shared by the layer, test, fuzz and bench folders.
#
# Build time: every layer library gets the precompiled headers below; the test
# programs and the fuzz replay programs share one precompiled header (made
# once, for the test main), and test code is compiled without optimisation,
# whatever the build type: the code under test lives in the layer libraries,
# which keep the build type's flags. All of it applies to any layer that uses
# mirelo_layer and mirelo_tests, so a new layer gets it by itself.

option(MIRELO_PCH "Precompiled headers for the layer libraries and test programs" ON)

# Headers nearly every source file of every layer reads (no Qt GUI header:
# only the platform's backends may use those).
set(MIRELO_PCH_HEADERS
  <QByteArray> <QHash> <QString> <QStringList>
  <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <limits> <memory> <optional> <string>
  <utility> <vector>)
# Test programs also read GoogleTest and may use Qt's GUI types.
set(MIRELO_TEST_PCH_HEADERS ${MIRELO_PCH_HEADERS} <gmock/gmock.h> <gtest/gtest.h> <QImage>)
# A precompiled header costs a few compiles of its own: libraries with fewer
# sources than this go without.
set(MIRELO_PCH_MIN_SOURCES 4)

# mirelo_precompile(<target> <source count> <headers...>)
function(mirelo_precompile target count)
  if(MIRELO_PCH AND count GREATER_EQUAL MIRELO_PCH_MIN_SOURCES)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# mirelo_test_code(<target> [<pch owner>]): test code is compiled for a quick
# build, not for speed (the libraries it tests keep their optimisation); with
# an owner, it reuses the owner's precompiled header (the test main's for the
# test programs, the replay main's for the fuzz replay programs), whose flags
# it shares.
function(mirelo_test_code target)
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O0>)
  if(MIRELO_PCH AND ARGC GREATER 1)
    target_precompile_headers(${target} REUSE_FROM ${ARGV1})
  endif()
endfunction()

# mirelo_layer(<name> LINKS ...): a static library target mirelo_<name> made of
# every .cpp file in the current folder and its subfolders. Its include root is
# src/, so headers are included as "base/general_types.h".
function(mirelo_layer name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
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
  list(LENGTH sources count)
  mirelo_precompile(mirelo_${name} ${count} ${MIRELO_PCH_HEADERS})
endfunction()

# The environment every test runs in.
set(MIRELO_TEST_ENV
  QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime)

# mirelo_tests(<layer> LINKS ...): one test program per layer made of every .cpp
# file in the current folder but for programs/. Each GoogleTest suite of it is
# one CTest test, "<layer>.<Suite>", whose cases run in one process
# (cmake/MireloTestSuites.cmake); a single case runs with the program's
# --gtest_filter.
function(mirelo_tests layer)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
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
