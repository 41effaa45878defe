# One static library per source room, one test binary per room, one benchmark
# binary per room. Sources are picked up by folder so that adding a class
# family never needs an edit here.

# Precompiled headers. Nine tenths of what a file of this engine hands the
# compiler is the standard library, and googletest or Google Benchmark in the
# suites and benchmarks, parsed again for every file. ENGINE_PCH:
#   tests - the suites and benchmarks only (the default): the engine's own
#           files still name every header they use, or fail to build;
#   all   - the rooms too: for the trees that are always built from cold (the
#           sanitizer trees of scripts/test.sh);
#   off   - none.
set(ENGINE_PCH "tests" CACHE STRING "Precompiled headers: 'tests', 'all' or 'off'")
if(NOT ENGINE_PCH MATCHES "^(tests|all|off)$")
  message(FATAL_ERROR "ENGINE_PCH must be 'tests', 'all' or 'off'")
endif()
set(ENGINE_PCH_HEADERS <algorithm> <array> <atomic> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib>
    <cstring> <deque> <functional> <map> <memory> <mutex> <set> <stdexcept> <string> <string_view>
    <unordered_map> <utility> <vector>)

# engine_pch(<target> ROOM|TESTS|BENCH)
#   Gives a room's library, a suite (with googletest's headers) or a
#   benchmark binary (with Google Benchmark's) the precompiled headers that
#   ENGINE_PCH asks for.
function(engine_pch target kind)
  if(ENGINE_PCH STREQUAL "off" OR (kind STREQUAL "ROOM" AND NOT ENGINE_PCH STREQUAL "all"))
    return()
  endif()
  set(headers ${ENGINE_PCH_HEADERS})
  if(kind STREQUAL "TESTS")
    list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
  elseif(kind STREQUAL "BENCH")
    list(APPEND headers <benchmark/benchmark.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# engine_fuzzing_speed(<target>)
#   A Debug fuzzing tree (scripts/test.sh's ASan tree, which replays the
#   harnesses and fuzzes each a few seconds) still compiles the engine and the
#   harnesses as an optimised fuzzing tree does: at -O0 they run a third to a
#   fifth of the inputs in the same seconds. The suites' own code, half of
#   that tree's compiling, stays at -O0.
function(engine_fuzzing_speed target)
  if(ENGINE_SANITIZE STREQUAL "fuzzer")
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O2>)
  endif()
endfunction()

# engine_room(<target> DEPS <targets...>)
#   Builds every .cpp below the current source folder into a static library.
function(engine_room target)
  cmake_parse_arguments(ER "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  add_library(${target} STATIC ${sources})
  # A room may keep its families in subfolders; their headers are included
  # by bare name, as everywhere else.
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(include_dirs ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(header ${headers})
    get_filename_component(dir ${header} DIRECTORY)
    list(APPEND include_dirs ${dir})
  endforeach()
  list(REMOVE_DUPLICATES include_dirs)
  target_include_directories(${target} PUBLIC ${include_dirs})
  target_link_libraries(${target} PUBLIC ${ER_DEPS} PRIVATE ${ER_PRIVATE_DEPS})
  engine_pch(${target} ROOM)
  engine_fuzzing_speed(${target})
endfunction()

# engine_tests(<room folder name> LIBS <targets...>)
#   Builds tests/<room>/*.cpp into bin/test_<room> and registers every
#   GoogleTest case with CTest.
function(engine_tests room)
  cmake_parse_arguments(ET "" "" "LIBS;LABELS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${room}/*.cpp)
  # The thread-checking tree runs only the threaded tests of the rooms past
  # the core (tests/CMakeLists.txt filters them by name): it compiles only
  # the files that hold one, not the whole suite. A room without any keeps
  # its whole suite (scripts/test.sh does not build it there).
  if(ENGINE_SANITIZE STREQUAL "thread" AND NOT room STREQUAL "CorvaneCore")
    set(threaded)
    set(support)
    foreach(source IN LISTS sources)
      file(STRINGS ${source} found REGEX "^TEST(_F|_P)?\\(.*Threaded" LIMIT_COUNT 1)
      file(STRINGS ${source} cases REGEX "^TEST(_F|_P)?\\(" LIMIT_COUNT 1)
      if(found)
        list(APPEND threaded ${source})
      elseif(NOT cases)
        # Fixtures and helpers the suite's files share.
        list(APPEND support ${source})
      endif()
    endforeach()
    if(threaded)
      set(sources ${threaded} ${support})
    endif()
  endif()
  if(NOT sources)
    return()
  endif()
  set(target test_${room})
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
  target_link_libraries(${target} PRIVATE ${ET_LIBS} engine_test_support GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  engine_pch(${target} TESTS)
  # The suites' own code is compiled for speed of building, not of running:
  # what they test, the rooms, keeps its build type's optimisation. A suite
  # file at -O2 costs half as much again as at -Og, and a test's own work is
  # small.
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-Og>)
  # Inputs that once broke a parser are cases of the normal suites too.
  target_compile_definitions(${target} PRIVATE ENGINE_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${room}/data"
                             ENGINE_FUZZ_REGRESSIONS_DIR="${PROJECT_SOURCE_DIR}/fuzz/regressions")
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS "${room};${ET_LABELS}")
endfunction()

# engine_bench(<name> [OWN_MAIN] LIBS <targets...>)
#   Builds bench/<name>/*.cpp into bin/bench_<name> with the runner of
#   bench/support/ (Google Benchmark's main plus the paired rounds that
#   scripts/bench.sh runs). OWN_MAIN: the binary's main does its own set-up,
#   then calls RunBenchmarks.
function(engine_bench name)
  cmake_parse_arguments(EB "OWN_MAIN" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  # The runner is compiled once for every binary (bench/CMakeLists.txt).
  set(support engine_bench_pairs)
  if(NOT EB_OWN_MAIN)
    list(APPEND support engine_bench_main)
  endif()
  add_executable(bench_${name} ${sources})
  target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench/support)
  target_link_libraries(bench_${name} PRIVATE ${EB_LIBS} ${support} benchmark::benchmark Threads::Threads)
  set_target_properties(bench_${name} PROPERTIES ENGINE_HOT_LAYOUT ON)
  engine_pch(bench_${name} BENCH)
endfunction()
