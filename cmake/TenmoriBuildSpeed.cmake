# Keeps the clean build cheap: precompiled headers and unity builds for every
# library and program of the project, applied once at the end of the top-level
# CMakeLists.txt by tenmori_speed_up_build(). Targets added later by any
# folder get them without a line of their own.
#
# TENMORI_PCH         precompile the standard, Qt and GoogleTest headers.
# TENMORI_UNITY_BUILD compile the sources of a target in batches of
#                     TENMORI_UNITY_BATCH files, TENMORI_UNITY_BATCH_TESTS for
#                     a test program (on by default in the sanitizer
#                     build, which CI builds from scratch; off in the everyday
#                     build, where a touched file rebuilds alone). A file that
#                     cannot share a batch (it defines a macro before its
#                     includes, say) sets the source property
#                     SKIP_UNITY_BUILD_INCLUSION.
option(TENMORI_PCH "Precompile the common headers" ON)
option(TENMORI_UNITY_BUILD "Compile each target's sources in batches" ${TENMORI_SANITIZE})
set(TENMORI_UNITY_BATCH 8 CACHE STRING "Source files per unity batch")
# The test programs' files share their heavy fixtures and GoogleTest, and
# most of what such a batch compiles is the inline and template code they
# instantiate, once per batch: larger batches compile it fewer times.
set(TENMORI_UNITY_BATCH_TESTS 32 CACHE STRING "Source files per unity batch of a test program")

# Targets whose files keep helpers of the same name in their anonymous
# namespaces (each dialog's kWidth, each route's handler, each operation
# table's enumerators) get batches of files that share no file-local name
# (cmake/unity-groups.py sorts them at configure time), so that a file added
# to a folder never brings two of them into one batch. Without Python they
# are compiled file by file.
set(tenmori_unity_grouped
  tenmori_scan tenmori_protocol tenmori_ui tenmori_shell tenmori_browser
  tenmori_backup tenmori_mynumber tenmori_autodelete tenmori_syncfolder
  tenmori_fakeservice)
set(tenmori_unity_exclude)
if(TENMORI_UNITY_BUILD)
  find_package(Python3 COMPONENTS Interpreter)
  if(NOT Python3_Interpreter_FOUND)
    set(tenmori_unity_exclude ${tenmori_unity_grouped})
    set(tenmori_unity_grouped)
  endif()
endif()

# Seconds each test program ran in a sanitizer build on 2 cores (all its
# shards together). tenmori_add_test_program turns them into ctest's COST, so
# ctest -j starts the long programs first instead of leaving the last
# registered ones (the screen libraries' suites, the working day) to run alone
# at the end. A program missing here runs after these.
set(tenmori_test_seconds_tenmori_protocol_tests 60)
set(tenmori_test_seconds_tenmori_browser_tests 52)
set(tenmori_test_seconds_tenmori_mynumber_tests 35)
set(tenmori_test_seconds_tenmori_shell_tests 32)
set(tenmori_test_seconds_tenmori_e2e-gui_tests 26)
set(tenmori_test_seconds_tenmori_api_tests 21)
set(tenmori_test_seconds_tenmori_autodelete_tests 14)
set(tenmori_test_seconds_tenmori_backup_tests 14)
set(tenmori_test_seconds_tenmori_e2e_tests 13)
set(tenmori_test_seconds_tenmori_ui_tests 10)
set(tenmori_test_seconds_tenmori_syncfolder_tests 10)
set(tenmori_test_seconds_tenmori_core_tests 9)

# lld links the large test programs (sanitizer runtime, line tables) in a
# fraction of the time of the default linker; scripts/deps installs it.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" TENMORI_HAVE_LLD)
if(TENMORI_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# The headers that are precompiled, by kind of target. The plain C++ layers
# get the standard library; the Qt layers add the widgets; the test programs
# add GoogleTest (and the Qt suites Qt Test). A header that changes often
# (the project's own) never goes here.
set(tenmori_pch_std
  <algorithm> <array> <atomic> <chrono> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <map> <memory>
  <mutex> <optional> <set> <string> <string_view> <thread> <unordered_map> <utility> <vector>)
set(tenmori_pch_qt
  <QApplication> <QCheckBox> <QLabel> <QLineEdit> <QMenu> <QMouseEvent> <QPainter> <QPixmap> <QPointer>
  <QPushButton> <QString> <QTimer> <QWidget>)
set(tenmori_pch_test <filesystem> <regex> <gtest/gtest.h>)

# _tenmori_links(<target> <regex> <out-var>): whether <target> links a
# library matching <regex>, directly or through the project's libraries.
function(_tenmori_links target regex out)
  set(result OFF)
  get_target_property(type ${target} TYPE)
  set(libs)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(libs ${target} LINK_LIBRARIES)
  endif()
  get_target_property(interface_libs ${target} INTERFACE_LINK_LIBRARIES)
  foreach(lib IN LISTS libs interface_libs)
    if(lib MATCHES "${regex}")
      set(result ON)
    elseif(lib MATCHES "^tenmori" AND TARGET ${lib})
      _tenmori_links(${lib} "${regex}" result)
    endif()
    if(result)
      break()
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# _tenmori_targets(<dir> <out-var>): the library and program targets of
# <dir> and its sub-folders, in the order the folders were added.
function(_tenmori_targets dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _tenmori_targets(${subdir} sub_found)
    list(APPEND found ${sub_found})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# tenmori_speed_up_build(): gives every compiled target of the project its
# precompiled headers and, when asked, its unity batches.
#
# Targets built with the same flags share one precompiled header (REUSE_FROM
# the first library of the kind): the plain C++ layers, the Qt layers and the
# plain test programs. Each Qt test program precompiles its own, since Qt Test
# reads a macro that names the program's own folder.
function(tenmori_speed_up_build)
  _tenmori_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(target_dir ${target} SOURCE_DIR)
    _tenmori_links(${target} "^Qt6::" qt)
    _tenmori_links(${target} "^GTest::" gtest)
    set(headers ${tenmori_pch_std})
    if(qt)
      list(APPEND headers ${tenmori_pch_qt})
      set(kind qt)
    else()
      set(kind std)
    endif()
    if(gtest)
      list(APPEND headers ${tenmori_pch_test})
      string(APPEND kind "_test")
      if(qt)
        list(APPEND headers <QTest>)
      endif()
    endif()
    # The test programs, the stand-in and the benchmarks have flags of their own.
    if(target_dir MATCHES "^${CMAKE_SOURCE_DIR}/(tests|bench)(/|$)")
      string(APPEND kind "_${CMAKE_MATCH_1}")
    endif()

    # Under the sanitizers the test programs' own code (cases, fixtures) is
    # compiled without optimisation: it is about half of what CI compiles and
    # -O0 compiles it in half the time; the code under test and the stand-in
    # keep -O1. Every target of a test kind gets it, so the kind's shared
    # precompiled header keeps matching.
    if(TENMORI_SANITIZE AND gtest AND kind MATCHES "_tests$")
      target_compile_options(${target} PRIVATE -O0)
    endif()

    # A test program's large batches are sorted as the grouped targets'
    # (its files keep their own helpers in anonymous namespaces).
    set(batch ${TENMORI_UNITY_BATCH})
    set(grouped OFF)
    if(target IN_LIST tenmori_unity_grouped)
      set(grouped ON)
    endif()
    if(type STREQUAL "EXECUTABLE" AND target_dir MATCHES "^${CMAKE_SOURCE_DIR}/tests(/|$)")
      set(batch ${TENMORI_UNITY_BATCH_TESTS})
      if(Python3_Interpreter_FOUND)
        set(grouped ON)
      endif()
    endif()

    if(TENMORI_PCH)
      get_property(donor GLOBAL PROPERTY tenmori_pch_donor_${kind})
      # Compilations of the target: a program with a header of its own
      # needs a few of them to earn the header back. In batches, its
      # files are still compiled one by one with the header by the check
      # that each compiles on its own (scripts/check-includes).
      get_target_property(sources ${target} SOURCES)
      list(FILTER sources INCLUDE REGEX "\\.(cpp|cxx|cc)$")
      list(LENGTH sources units)
      if(NOT donor AND (type STREQUAL "EXECUTABLE" OR kind MATCHES "^qt_test") AND units LESS 3)
        # No header: it would cost more than it saves.
      elseif(donor)
        target_precompile_headers(${target} REUSE_FROM ${donor})
      else()
        target_precompile_headers(${target} PRIVATE ${headers})
        # A library lends its header to the later targets of its kind (a
        # program would make them wait for its link).
        if(NOT type STREQUAL "EXECUTABLE" AND NOT kind MATCHES "^qt_test")
          set_property(GLOBAL PROPERTY tenmori_pch_donor_${kind} ${target})
        endif()
      endif()
    endif()

    # In a unity batch g++ takes every included source for a header and warns
    # about a class that holds a file-local type; the build without batches
    # still reports it for the real headers.
    if(TENMORI_UNITY_BUILD AND NOT target IN_LIST tenmori_unity_exclude AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    if(TENMORI_UNITY_BUILD AND grouped)
      _tenmori_unity_groups(${target} ${batch})
    elseif(TENMORI_UNITY_BUILD AND NOT target IN_LIST tenmori_unity_exclude)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
    endif()
  endforeach()
endfunction()

# _tenmori_unity_groups(<target> <batch>): unity batches of at most <batch>
# files of <target> in which no two files define the same file-local name.
# A file that gains such a name later needs a new cmake run to move (a
# compile error about a redefinition in a unity_*.cxx says so).
function(_tenmori_unity_groups target batch)
  get_target_property(target_dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(files)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(cpp|cxx|cc)$")
      continue()
    endif()
    get_source_file_property(skip ${source} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${source})
      set(source ${target_dir}/${source})
    endif()
    list(APPEND files ${source})
  endforeach()
  if(NOT files)
    return()
  endif()
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/unity-groups.py ${batch} ${files}
    OUTPUT_VARIABLE groups RESULT_VARIABLE failed)
  if(failed)
    message(WARNING "unity-groups.py failed for ${target}: its files are compiled one by one")
    return()
  endif()
  string(REPLACE "\n" ";" groups "${groups}")
  foreach(line IN LISTS groups)
    if(line MATCHES "^([0-9]+) (.+)$")
      set_source_files_properties(${CMAKE_MATCH_2} TARGET_DIRECTORY ${target}
        PROPERTIES UNITY_GROUP ${target}_${CMAKE_MATCH_1})
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
