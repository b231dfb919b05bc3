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

# tenmori_test_suite(<layer> [DEPS targets...] [OWN_MAIN] [EXTRA_SOURCES files...])
# Makes the test program tenmori_<layer>_tests from every *_test.cpp of the
# current folder and registers its cases with CTest under the label <layer>.
# OWN_MAIN: the suite brings its own main (Qt) and calls setUpTestRoot itself.
function(tenmori_test_suite layer)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "DEPS;EXTRA_SOURCES" ${ARGN})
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
  gtest_discover_tests(tenmori_${layer}_tests
    PROPERTIES LABELS ${layer}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60)
endfunction()
