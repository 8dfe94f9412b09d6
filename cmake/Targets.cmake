# The kinds of target that the folders declare.

set(LUMAVEX_STANDARD_HEADERS <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <deque>
  <filesystem> <functional> <map> <memory> <mutex> <optional> <ranges> <set> <span> <string> <thread>
  <unordered_map> <variant> <vector>)

# The library's folders from the bottom layer up; the tests mirror them.
set(LUMAVEX_FOLDERS
  platform/base platform/ipc platform/media platform/container platform/graphics platform/playback
  platform/authoring platform/window platform/compositor platform/ui platform/oxil platform/devices
  Utilities core render movie backends/modern protocol backends/legacy
  RenderingViews hud StdMovieUI view LumavexCapture/Classes Export)

# A target that exists only to precompile some headers for others.
function(lumavex_precompile name)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/empty.cpp CONTENT "")
  add_library(${name} OBJECT ${PROJECT_BINARY_DIR}/empty.cpp)
  target_precompile_headers(${name} PRIVATE ${LUMAVEX_STANDARD_HEADERS} ${ARGN})
endfunction()
lumavex_precompile(standard_headers)

# lumavex_module(<name> SOURCES <file>... [USES <module or dep::name>...])
# One folder of liblumavex.so. It is also a static library, so that its tests and fuzz targets
# need not wait for the layers above it.
function(lumavex_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;USES")
  if(NOT arg_SOURCES)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${arg_USES})
    return()
  endif()
  add_library(${name} STATIC ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_USES})
  target_precompile_headers(${name} REUSE_FROM standard_headers)
  set_target_properties(${name} PROPERTIES OPTIMIZE_DEPENDENCIES ON)
  target_sources(lumavex PRIVATE $<TARGET_OBJECTS:${name}>)
  list(FILTER arg_USES INCLUDE REGEX "^dep::")
  target_link_libraries(lumavex PRIVATE ${arg_USES})
endfunction()

function(lumavex_program target folder)
  add_executable(${target} ${ARGN})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${folder})
endfunction()

# lumavex_service(<name> <file>...): a child process of the library, in lib/lumavex/.
function(lumavex_service name)
  lumavex_program(${name} lib/lumavex ${ARGN})
  target_link_libraries(${name} PRIVATE lumavex)
  target_precompile_headers(${name} REUSE_FROM standard_headers)
  add_dependencies(services ${name})
endfunction()
add_custom_target(services)

# lumavex_service_library(<name> SOURCES <file>...): code of a service that other programs link too.
function(lumavex_service_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES")
  add_library(${name} STATIC ${arg_SOURCES})
  target_link_libraries(${name} PUBLIC lumavex)
  target_precompile_headers(${name} REUSE_FROM standard_headers)
  set_target_properties(${name} PROPERTIES OPTIMIZE_DEPENDENCIES ON)
endfunction()

# lumavex_example(<name> <file>...): the program bin/lumavex-<name>. An example is built as a user
# would build it, without the tree's precompiled headers, so that it can't lean on what they bring.
function(lumavex_example name)
  lumavex_program(lumavex-${name} bin ${ARGN})
  target_link_libraries(lumavex-${name} PRIVATE lumavex)
  add_dependencies(lumavex-${name} services)
  add_dependencies(examples lumavex-${name})
endfunction()
add_custom_target(examples)

# Links a test, fuzz target or benchmark with the named modules, or else with the whole library.
function(lumavex_link_subject target)
  if(ARGN)
    target_link_libraries(${target} PRIVATE test_support ${ARGN})
  else()
    target_link_libraries(${target} PRIVATE test_support lumavex)
    add_dependencies(${target} services)
  endif()
endfunction()

# lumavex_tests(<name> [THREADED] SOURCES <file>... [USES <module>...] [RUNS <program>...]
#               [ALONE_WHEN_SANITIZED <Suite.Test>...])
# The program tests/<name>_tests. THREADED ones also run under the thread sanitizer.
# ALONE_WHEN_SANITIZED names tests that need the whole machine in a sanitized build: ctest runs
# each of them with no other test beside it there.
# The programs that hold the tests, which is all that ./test must build to list or run some of them.
add_custom_target(test_programs)

function(lumavex_tests name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "THREADED" "" "SOURCES;USES;RUNS;ALONE_WHEN_SANITIZED")
  set(target ${name}_tests)
  lumavex_program(${target} tests ${arg_SOURCES})
  lumavex_link_subject(${target} ${arg_USES})
  target_link_libraries(${target} PRIVATE GTest::gmock GTest::gtest GTest::gtest_main)
  target_compile_options(${target} PRIVATE -O0)
  target_precompile_headers(${target} REUSE_FROM test_headers)
  if(arg_RUNS)
    add_dependencies(${target} ${arg_RUNS})
  endif()
  if(LUMAVEX_SANITIZE STREQUAL "thread" AND NOT arg_THREADED)
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
  else()
    add_dependencies(test_programs ${target})
    set(filter)
    if(LUMAVEX_SANITIZE AND arg_ALONE_WHEN_SANITIZED)
      list(JOIN arg_ALONE_WHEN_SANITIZED ":" alone)
      set(filter TEST_FILTER "-${alone}")
      foreach(test IN LISTS arg_ALONE_WHEN_SANITIZED)
        add_test(NAME ${name}.${test} COMMAND ${target} --gtest_filter=${test})
        set_tests_properties(${name}.${test} PROPERTIES RUN_SERIAL ON TIMEOUT 240)
      endforeach()
    endif()
    gtest_discover_tests(${target} TEST_PREFIX ${name}. DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      NO_PRETTY_VALUES ${filter} PROPERTIES TIMEOUT 240)
  endif()
endfunction()

# lumavex_fuzzer(<name> SOURCES <file>... [USES <module>...]): the program fuzzers/<name>_fuzzer.
# Without libFuzzer it is a test that replays the inputs kept in fuzz/corpus/<name>/.
function(lumavex_fuzzer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;USES")
  set(target ${name}_fuzzer)
  lumavex_program(${target} fuzzers ${arg_SOURCES})
  lumavex_link_subject(${target} ${arg_USES})
  target_precompile_headers(${target} REUSE_FROM standard_headers)
  if(LUMAVEX_FUZZ)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${target} PRIVATE fuzz_leaks)
  else()
    target_link_libraries(${target} PRIVATE fuzz_replay)
    add_dependencies(test_programs ${target})
    add_test(NAME fuzz.${name} COMMAND ${target} ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  endif()
endfunction()

# lumavex_benchmark(<name> SOURCES <file>... [USES <module>...] [RUNS <program>...])
# The program benchmarks/<name>_bench, in builds without sanitizers.
function(lumavex_benchmark name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;USES;RUNS")
  if(LUMAVEX_SANITIZE)
    return()
  endif()
  set(target ${name}_bench)
  lumavex_program(${target} benchmarks ${arg_SOURCES})
  lumavex_link_subject(${target} ${arg_USES})
  target_precompile_headers(${target} REUSE_FROM standard_headers)
  target_link_libraries(${target} PRIVATE bench_support)
  add_dependencies(benchmarks ${target})
  if(arg_RUNS)
    add_dependencies(${target} ${arg_RUNS})
  endif()
endfunction()
add_custom_target(benchmarks)
