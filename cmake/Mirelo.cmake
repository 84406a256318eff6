# Helpers shared by the layer, test, fuzz and bench folders.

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
endfunction()

# mirelo_tests(<layer> LINKS ...): one test program per layer made of every .cpp
# file in the current folder but for programs/; every test is registered with CTest as
# "<layer>.<Suite>.<Case>".
function(mirelo_tests layer)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # programs/ holds helper programs that tests start, each with its own main
  list(FILTER sources EXCLUDE REGEX "/programs/")
  if(NOT sources AND NOT ARG_SOURCES)
    return()
  endif()
  add_executable(mirelo_${layer}_tests ${sources} ${ARG_SOURCES})
  target_link_libraries(mirelo_${layer}_tests PRIVATE mirelo_testmain ${ARG_LINKS})
  # EXPECT_* inside an unbraced if reads as a dangling else to GCC; it is not.
  target_compile_options(mirelo_${layer}_tests PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-else>)
  gtest_discover_tests(mirelo_${layer}_tests
    TEST_PREFIX "${layer}."
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SDL_AUDIODRIVER=dummy;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime"
               LABELS ${layer})
endfunction()
