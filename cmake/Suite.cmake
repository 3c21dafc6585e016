# Shared build rules for the five tools.

# Instrumented builds. SUITE_SANITIZE builds every object and program with
# AddressSanitizer (memory errors and leaks) and UndefinedBehaviorSanitizer;
# a report aborts the program, so the test that ran it fails. A fuzz build
# (SUITE_BUILD_FUZZERS, clang only) is sanitized the same way and adds
# libFuzzer's coverage instrumentation; it holds the core libraries, the
# command lines and the fuzz targets, without the windows, tests and
# benchmarks.
if(SUITE_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "SUITE_BUILD_FUZZERS needs clang and libFuzzer: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(SUITE_BUILD_GUI OFF)
  set(SUITE_BUILD_TESTS OFF)
  set(SUITE_BUILD_BENCHMARKS OFF)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(SUITE_SANITIZE OR SUITE_BUILD_FUZZERS)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# The hundred-odd test programs take GNU ld minutes to link on a small
# machine; lld links them several times faster, gold about twice as fast.
# Used on ELF systems whose toolchain has one.
if(SUITE_FAST_LINKER AND NOT WIN32 AND NOT APPLE)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld SUITE_HAVE_LLD)
  if(SUITE_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  else()
    check_linker_flag(CXX -fuse-ld=gold SUITE_HAVE_GOLD)
    if(SUITE_HAVE_GOLD)
      add_link_options(-fuse-ld=gold)
    endif()
  endif()
endif()

# Windows headers without their min and max macros and their rarely used parts.
if(WIN32)
  add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN)
endif()

# Test sources about what only a POSIX system has, left out of a Windows
# build: they fork child processes, read a /proc folder, make UNIX sockets,
# or run their program through `env` and `timeout`. (Single cases are skipped
# by common/test_support/windows/test_main.cpp.)
set(SUITE_POSIX_ONLY_TESTS
  tarnique/tests/cli_test.cpp
  tarnique/tests/memory_scan_test.cpp
  tarnique/tests/process_services_test.cpp
  tarnique/tests/targets_test.cpp
  tarnique/tests/value_hold_live_test.cpp
  velmora/tests/cli_backups_test.cpp
  velmora/tests/cli_crash_test.cpp
  velmora/tests/cli_readme_test.cpp
  velmora/tests/cli_search_recruit_test.cpp
  velmora/tests/cli_terminal_text_test.cpp
  velmora/tests/cli_test.cpp
  velmora/tests/crash_trials_test.cpp
  velmora/tests/data_file_test.cpp)

# Warnings on for the project's own code; errors with SUITE_WERROR (the
# project's scripts and CI turn it on, other builds only see the warnings).
# GCC 12's -Wrestrict reports overlapping copies inside std::string that
# cannot happen (e.g. for "P" + std::to_string(i) at -O3), so it is left
# out there; other compilers keep it.
function(suite_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                         -Wconversion -Wno-sign-conversion)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(SUITE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Precompiled headers. The Qt and GoogleTest headers are most of the compile
# time of a window source or a test source (two thirds of it for a page of
# Velmora), and every such source reads the same ones. Each set is compiled
# once per build, by a host library whose flags are those of the sources
# that use it, and those sources reuse it. GCC uses a precompiled header only
# where the flags and macros it depends on match; -Winvalid-pch (which CMake
# adds) reports a mismatch, and SUITE_WERROR makes it an error.
#   suite_qt_pch    the window libraries: the standard and Qt Widgets headers
#   suite_test_pch  the test programs without Qt: the standard headers and
#                   GoogleTest, unoptimised as the test sources are
#   suite_qt_test_main  the window tests: both sets (it is their main too)
# QtTest's own headers stay out: they depend on macros naming each test
# program's own folders.
set(SUITE_PCH_STANDARD <algorithm> <array> <cstdint> <cstring> <filesystem> <functional> <map> <memory>
    <optional> <span> <sstream> <string> <string_view> <vector>)
set(SUITE_PCH_QT <QAction> <QApplication> <QComboBox> <QDialog> <QFileDialog> <QFontMetrics> <QImage>
    <QKeyEvent> <QLabel> <QLineEdit> <QListView> <QListWidget> <QMenu> <QMessageBox> <QMouseEvent> <QPainter>
    <QPixmap> <QProgressBar> <QPushButton> <QString> <QTabWidget> <QTimer> <QWidget>)

# suite_core_library(NAME SOURCES...): a static library of plain C++ with the
# standard library only. It gets no Qt include path, so a Qt header in a core
# source fails the build; the test core_libraries_are_qt_free checks it too.
function(suite_core_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC suite_common)
  suite_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY SUITE_CORE_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# suite_qt_program(NAME SOURCES...): a Qt 6 Widgets program; it answers
# --help and --version before it needs a display (common/program_options.hpp).
function(suite_qt_program name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  target_link_libraries(${name} PRIVATE Qt6::Widgets suite_program_options)
  suite_warnings(${name})
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# suite_qt_library(NAME SOURCES...): the window layer as a library, so the
# program and its offscreen tests share it.
function(suite_qt_library name)
  add_library(${name} STATIC ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Widgets suite_qt_support)
  suite_warnings(${name})
  target_precompile_headers(${name} REUSE_FROM suite_qt_pch)
endfunction()

# suite_cli_program(NAME SOURCES...): a command-line program. Every one
# escapes the outside texts it prints and checks that its output arrived
# (common/terminal_output.hpp).
function(suite_cli_program name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE suite_terminal_output)
  suite_warnings(${name})
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# suite_gtest(NAME SOURCES... [QT] [LIBS libs...]): a GoogleTest binary whose
# cases CTest discovers. With QT the binary runs inside a QApplication; window
# tests run on the offscreen platform.
#
# On Windows the test sources in SUITE_POSIX_ONLY_TESTS are left out (the
# binary is still made, holding whatever cases remain, maybe none).
function(suite_gtest name)
  cmake_parse_arguments(ARG "QT" "" "LIBS" ${ARGN})
  set(sources ${ARG_UNPARSED_ARGUMENTS})
  if(WIN32)
    foreach(source IN LISTS sources)
      get_filename_component(full ${source} ABSOLUTE)
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${full})
      if(relative IN_LIST SUITE_POSIX_ONLY_TESTS)
        list(REMOVE_ITEM sources ${source})
      endif()
    endforeach()
    if(NOT sources)
      set(sources ${PROJECT_SOURCE_DIR}/common/test_support/no_cases.cpp)
    endif()
  endif()
  add_executable(${name} ${sources})
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE suite_qt_test_main Qt6::Widgets Qt6::Test GTest::gtest)
    target_precompile_headers(${name} REUSE_FROM suite_qt_test_main)
    # Its moc file is nearly always empty: loading the headers would cost
    # two seconds for nothing.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  else()
    if(WIN32)
      # Its main skips the cases that are about what only POSIX systems have.
      target_link_libraries(${name} PRIVATE suite_windows_test_main GTest::gtest)
    else()
      target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main)
    endif()
    target_precompile_headers(${name} REUSE_FROM suite_test_pch)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} suite_test_support)
  suite_warnings(${name})
  # GoogleTest's parameter-name macros shadow their own arguments.
  target_compile_options(${name} PRIVATE -Wno-shadow)
  # The test sources themselves are compiled unoptimised in every build type
  # (the code under test keeps the build's flags): optimising GoogleTest's
  # expanded macros costs a third of the build and buys nothing.
  target_compile_options(${name} PRIVATE -O0)
  # A test that waits for ever (on a FIFO, say) fails after five minutes
  # instead of holding the run up.
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 300
    DISCOVERY_TIMEOUT 60)
  # Backups that a program started by a test takes go under the build tree,
  # never into the user's data folder (the tests that look at backups point
  # the variables at their own folders). gtest_discover_tests gives each
  # property one value, so the three are set on the discovered tests by a
  # file CTest reads after the one that lists them.
  set(backup_folders
      "VELMORA_BACKUP_DIR=set:${CMAKE_BINARY_DIR}/test-backups"
      "QUILLET_BACKUP_DIR=set:${CMAKE_BINARY_DIR}/test-backups/quillet"
      "BREVANT_BACKUP_DIR=set:${CMAKE_BINARY_DIR}/test-backups/brevant")
  set(backup_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_backup_folders.cmake)
  file(WRITE ${backup_file}
       "foreach(test IN LISTS ${name}_TESTS)\n"
       "  set_tests_properties(\"\${test}\" PROPERTIES ENVIRONMENT_MODIFICATION [==[${backup_folders}]==])\n"
       "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${backup_file})
endfunction()

# suite_fuzz_targets(LIBS libs...): the fuzz targets of the tool in the
# current folder, one per fuzz/*_fuzz.cpp (fuzz/record_walk_fuzz.cpp of
# velmora becomes velmora_record_walk_fuzz), and its seed writer
# fuzz/seeds.cpp (velmora_fuzz_seeds DIR writes DIR/<target>/...).
# In a fuzz build the targets link libFuzzer. In an ordinary build with tests
# each target links a small main that replays the files it is given, and a
# test per target replays the seeds, so the targets keep compiling and their
# seeds keep running under every compiler and in the sanitizer build.
function(suite_fuzz_targets)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  # A cross build's targets could not replay their seeds while it builds. A
  # sanitized build leaves the replays to the fuzz build, which runs the same
  # targets from the same seeds under the same sanitizers.
  if(NOT SUITE_BUILD_FUZZERS AND (NOT SUITE_BUILD_TESTS OR CMAKE_CROSSCOMPILING OR SUITE_SANITIZE))
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
  if(NOT sources)
    return()
  endif()
  get_filename_component(tool ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(support ${PROJECT_SOURCE_DIR}/common/fuzz_support)
  set(seeds_dir ${CMAKE_CURRENT_BINARY_DIR}/fuzz-seeds)

  add_executable(${tool}_fuzz_seeds ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds.cpp)
  target_include_directories(${tool}_fuzz_seeds PRIVATE ${support})
  target_link_libraries(${tool}_fuzz_seeds PRIVATE ${ARG_LIBS})
  suite_warnings(${tool}_fuzz_seeds)
  if(SUITE_BUILD_TESTS)
    add_test(NAME ${tool}_fuzz_seeds COMMAND ${tool}_fuzz_seeds ${seeds_dir})
    set_tests_properties(${tool}_fuzz_seeds PROPERTIES FIXTURES_SETUP ${tool}_fuzz_seeds)
  endif()

  foreach(source IN LISTS sources)
    get_filename_component(stem ${source} NAME_WE)
    set(name ${tool}_${stem})
    add_executable(${name} ${source})
    target_include_directories(${name} PRIVATE ${support})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    suite_warnings(${name})
    if(SUITE_BUILD_FUZZERS)
      target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    else()
      if(NOT TARGET suite_fuzz_replay)
        add_library(suite_fuzz_replay OBJECT ${support}/replay_main.cpp)
        suite_warnings(suite_fuzz_replay)
      endif()
      target_link_libraries(${name} PRIVATE suite_fuzz_replay)
      add_test(NAME ${name}_replays_seeds COMMAND ${name} ${seeds_dir}/${name})
      set_tests_properties(${name}_replays_seeds PROPERTIES FIXTURES_REQUIRED ${tool}_fuzz_seeds)
    endif()
  endforeach()
endfunction()
