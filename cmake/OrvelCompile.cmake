# How our targets are compiled. Included before any target is made, so every layer
# library, test executable, helper and benchmark gets the same set-up without copying.
#
# Where a clean build spends its time (gcc's -ftime-report on the heaviest files): a third
# in parsing the same Qt, STL and JSON headers again in every file, a quarter in
# instantiating the same templates again, and a fifth in writing full debug information.
# Unity batches parse and instantiate once per batch; the Checked build type drops the
# full debug information.
#
# Timing a clean build the way the figures in the history were taken (two cores, no
# compiler cache, a fresh clone), from the clone's root:
#   CCACHE_DISABLE=1 taskset -c 0,1 cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Checked \
#     -DORVEL_UNITY_BUILD=ON -DORVEL_BUILD_BENCH=OFF
#   time CCACHE_DISABLE=1 taskset -c 0,1 cmake --build build --parallel 2

# Optimised like a release, assertions kept, line tables only (enough for a backtrace):
# what scripts/test builds. Developers' and scripts/run's builds keep their own type.
# A plain variable: project() has already put an empty cache entry of this name in place.
set(CMAKE_CXX_FLAGS_CHECKED "-O2 -g1")
# Libraries found on the system come in their release form under the Checked type.
set(CMAKE_MAP_IMPORTED_CONFIG_CHECKED RelWithDebInfo Release None "")

# Unity batches: every target compiles its sources a batch at a time. Names in anonymous
# namespaces and file-static names must therefore be unique within a target, whatever
# batch a file lands in as files come and go. Batches of 8 and of 16 built the whole tree
# in the same time on two cores (194 s and 188 s); 8 keeps the rebuild after one edit small.
option(ORVEL_UNITY_BUILD "Compile each target's sources in unity batches" OFF)
set(ORVEL_UNITY_BATCH_SIZE 8 CACHE STRING "Source files per unity batch")
if(ORVEL_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${ORVEL_UNITY_BATCH_SIZE})
endif()

# Qt's moc runs only for targets that have a class with Q_OBJECT or Q_GADGET: an autogen
# step on every other target costs build time for nothing. Decided once every target exists.
set(CMAKE_AUTOMOC OFF)
function(orvel_targets_below directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory ${subdirectories})
    orvel_targets_below(${subdirectory} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(orvel_automoc_where_needed)
  orvel_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(directory ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    get_target_property(headers ${target} HEADER_SET)
    foreach(file ${sources} ${headers})
      if(file MATCHES "^\\$<" OR NOT file MATCHES "\\.(h|cpp)$")
        continue()
      endif()
      if(NOT IS_ABSOLUTE ${file})
        set(file ${directory}/${file})
      endif()
      file(STRINGS ${file} meta REGEX "^[ \t]*Q_(OBJECT|GADGET)[ \t]*$" LIMIT_COUNT 1)
      if(meta)
        set_target_properties(${target} PROPERTIES AUTOMOC ON)
        break()
      endif()
    endforeach()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL orvel_automoc_where_needed)

# AddressSanitizer and UndefinedBehaviorSanitizer for every target (scripts/sanitize).
option(ORVEL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ORVEL_SANITIZE)
  # GCC's address instrumentation makes -Wmaybe-uninitialized fire on Qt's string copies
  # that the plain build proves initialised; the plain build keeps the warning.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
                      -Wno-maybe-uninitialized)
  add_link_options(-fsanitize=address,undefined)
endif()
