# tenmori_library(<layer> [DEPS targets...])
# Makes the static library tenmori_<layer> from every .cpp of the current
# folder (and its sub-folders), with src/ on the include path. A folder
# without sources yet gives an interface library with the same name.
# A sub-folder with a CMakeLists.txt of its own is its own target and is left out.
function(tenmori_library layer)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list_file ${own_lists})
    get_filename_component(own_dir ${list_file} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${own_dir}/")
  endforeach()
  if(sources)
    add_library(tenmori_${layer} STATIC ${sources})
    target_include_directories(tenmori_${layer} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(tenmori_${layer} PUBLIC ${ARG_DEPS})
  else()
    add_library(tenmori_${layer} INTERFACE)
    target_include_directories(tenmori_${layer} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(tenmori_${layer} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# How many processes each test program is split into by default (gtest's
# sharding); a suite may ask for more with SHARDS.
set(TENMORI_TEST_SHARDS 1 CACHE STRING "Processes per test program unless a suite names its own count")
# Where every test process leaves its gtest XML report (one per shard).
set(TENMORI_TEST_REPORTS ${CMAKE_BINARY_DIR}/test-reports CACHE PATH "Folder of the per-case XML reports")

# tenmori_add_test_program(<target> LABEL <label> [SHARDS n])
# Registers a GoogleTest program with CTest as a few processes instead of
# one process per case: shard i of n runs every n-th case
# (GTEST_TOTAL_SHARDS/GTEST_SHARD_INDEX) and writes its per-case report to
# ${TENMORI_TEST_REPORTS}/<target>-<i>.xml. A single case still runs
# directly: <target> --gtest_filter=Suite.Case.
function(tenmori_add_test_program target)
  cmake_parse_arguments(ARG "" "LABEL;SHARDS" "" ${ARGN})
  set(shards ${TENMORI_TEST_SHARDS})
  if(ARG_SHARDS)
    set(shards ${ARG_SHARDS})
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    set(name ${target})
    if(shards GREATER 1)
      set(name ${target}/${index})
    endif()
    add_test(NAME ${name}
      COMMAND ${target} --gtest_output=xml:${TENMORI_TEST_REPORTS}/${target}-${index}.xml)
    set_tests_properties(${name} PROPERTIES
      LABELS ${ARG_LABEL}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}"
      TIMEOUT 1800)
    # ctest -j starts the longest processes first (tenmori_test_seconds).
    if(DEFINED tenmori_test_seconds_${target})
      math(EXPR cost "${tenmori_test_seconds_${target}} / ${shards}")
      set_tests_properties(${name} PROPERTIES COST ${cost})
    endif()
  endforeach()
endfunction()

# tenmori_test_suite(<layer> [DEPS targets...] [OWN_MAIN] [EXTRA_SOURCES files...] [SHARDS n])
# Makes the test program tenmori_<layer>_tests from every *_test.cpp of the
# current folder and registers it with CTest under the label <layer>
# (tenmori_add_test_program: one process per shard, not per case).
# OWN_MAIN: the suite brings its own main (Qt) and calls setUpTestRoot itself.
function(tenmori_test_suite layer)
  cmake_parse_arguments(ARG "OWN_MAIN" "SHARDS" "DEPS;EXTRA_SOURCES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(tenmori_${layer}_tests ${sources} ${ARG_EXTRA_SOURCES})
  if(ARG_OWN_MAIN)
    target_link_libraries(tenmori_${layer}_tests PRIVATE ${ARG_DEPS} tenmori_testenv)
  else()
    target_link_libraries(tenmori_${layer}_tests PRIVATE ${ARG_DEPS} tenmori_testmain)
  endif()
  set(shards)
  if(ARG_SHARDS)
    set(shards SHARDS ${ARG_SHARDS})
  endif()
  tenmori_add_test_program(tenmori_${layer}_tests LABEL ${layer} ${shards})
endfunction()
