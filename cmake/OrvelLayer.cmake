# One static library per layer; its sources are every .cpp under src/<layer>/.
function(orvel_layer name)
  cmake_parse_arguments(LAYER "" "" "DEPS;PCH" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.h)
  add_library(orvel_${name} STATIC ${sources})
  target_include_directories(orvel_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(orvel_${name} PUBLIC ${LAYER_DEPS})
  if(LAYER_PCH)
    target_precompile_headers(orvel_${name} PRIVATE ${LAYER_PCH})
  endif()
endfunction()

# One GoogleTest executable per layer; extra ENV entries apply to every test in it.
function(orvel_layer_tests name)
  cmake_parse_arguments(TESTS "" "" "DEPS;ENV" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.h)
  # Files under a helpers/ folder are small executables of their own (second processes).
  list(FILTER sources EXCLUDE REGEX "/helpers/")
  add_executable(orvel_${name}_tests ${sources})
  target_include_directories(orvel_${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(orvel_${name}_tests PRIVATE orvel_${name} ${TESTS_DEPS}
                        GTest::gtest GTest::gmock GTest::gtest_main)
  target_precompile_headers(orvel_${name}_tests PRIVATE <gtest/gtest.h> <QString>)
  gtest_discover_tests(orvel_${name}_tests
                       DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "${TESTS_ENV}")
endfunction()
