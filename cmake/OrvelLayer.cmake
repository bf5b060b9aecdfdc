# One static library per layer; its sources are every .cpp under src/<layer>/.
# PCH names the layer's precompiled headers; PCH_FROM <layer> takes that layer's precompiled
# header instead of compiling one more (the two must compile with the same definitions and
# flags, or gcc's -Winvalid-pch says so and every file parses the headers again).
function(orvel_layer name)
  cmake_parse_arguments(LAYER "" "PCH_FROM" "DEPS;PCH;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.h)
  foreach(pattern ${LAYER_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  set(headers ${sources})
  list(FILTER headers INCLUDE REGEX "\\.h$")
  list(FILTER sources EXCLUDE REGEX "\\.h$")
  add_library(orvel_${name} STATIC ${sources})
  target_include_directories(orvel_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  # Every header also compiles on its own, without the precompiled header that could
  # hide a missing include (target all_verify_interface_header_sets).
  target_sources(orvel_${name} PUBLIC FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR}/src FILES ${headers})
  set_target_properties(orvel_${name} PROPERTIES VERIFY_INTERFACE_HEADER_SETS ON)
  target_link_libraries(orvel_${name} PUBLIC ${LAYER_DEPS})
  if(LAYER_PCH)
    target_precompile_headers(orvel_${name} PRIVATE ${LAYER_PCH})
  elseif(LAYER_PCH_FROM)
    target_precompile_headers(orvel_${name} REUSE_FROM orvel_${LAYER_PCH_FROM})
  endif()
endfunction()

# One GoogleTest executable per layer, from tests/<layer>/; SOURCES adds files from the top of
# tests/ that several layers share, and extra ENV entries apply to every test in it.
# ZONES (instead of ENV) runs every test once per time zone (TZ): under the first zone with its plain
# name, under each further zone with "@<zone>" appended.
function(orvel_layer_tests name)
  cmake_parse_arguments(TESTS "" "" "SOURCES;DEPS;ENV;ZONES" ${ARGN})
  if(TESTS_ENV AND TESTS_ZONES)
    message(FATAL_ERROR "orvel_layer_tests: give ENV or ZONES, not both")
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.h)
  # Files under a helpers/ folder are small executables of their own (second processes).
  list(FILTER sources EXCLUDE REGEX "/helpers/")
  foreach(shared ${TESTS_SOURCES})
    list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/${shared})
  endforeach()
  add_executable(orvel_${name}_tests ${sources})
  target_include_directories(orvel_${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(orvel_${name}_tests PRIVATE orvel_${name} ${TESTS_DEPS}
                        GTest::gtest GTest::gmock GTest::gtest_main)
  # One test executable (ORVEL_TESTS_PCH_HOST, one without definitions of its own: gcc takes a
  # precompiled header only where every macro defined for it is defined alike) compiles the
  # precompiled header that every other one takes; theirs differ only in macros it never reads.
  if(orvel_${name}_tests STREQUAL ORVEL_TESTS_PCH_HOST)
    target_precompile_headers(orvel_${name}_tests PRIVATE <gtest/gtest.h> <QString>)
  else()
    target_precompile_headers(orvel_${name}_tests REUSE_FROM ${ORVEL_TESTS_PCH_HOST})
  endif()
  if(NOT TESTS_ZONES)
    gtest_discover_tests(orvel_${name}_tests
                         DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "${TESTS_ENV}")
    return()
  endif()
  list(GET TESTS_ZONES 0 first_zone)
  foreach(zone ${TESTS_ZONES})
    set(suffix "")
    if(NOT zone STREQUAL first_zone)
      string(REGEX REPLACE "^.*/" "@" suffix ${zone})
    endif()
    gtest_discover_tests(orvel_${name}_tests
                         DISCOVERY_TIMEOUT 60
                         TEST_SUFFIX "${suffix}"
                         PROPERTIES ENVIRONMENT "TZ=${zone}")
  endforeach()
endfunction()
