# Helpers shared by the layer, test, fuzz and bench folders.

# mirelo_layer(<name> SOURCES ... LINKS ...): a static library target mirelo_<name>
# whose include root is src/, so headers are included as "base/general_types.h".
function(mirelo_layer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(mirelo_${name} STATIC ${ARG_SOURCES})
  target_include_directories(mirelo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(mirelo_${name} PUBLIC ${ARG_LINKS})
  set_target_properties(mirelo_${name} PROPERTIES AUTOMOC ON)
endfunction()

# mirelo_tests(<layer> SOURCES ... LINKS ...): one test program per layer; every
# test is registered with CTest as "<layer>.<Suite>.<Case>".
function(mirelo_tests layer)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(mirelo_${layer}_tests ${ARG_SOURCES})
  target_link_libraries(mirelo_${layer}_tests PRIVATE mirelo_testmain ${ARG_LINKS})
  gtest_discover_tests(mirelo_${layer}_tests
    TEST_PREFIX "${layer}."
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SDL_AUDIODRIVER=dummy"
               LABELS ${layer})
endfunction()
