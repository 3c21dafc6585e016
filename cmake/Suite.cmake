# Shared build rules for the five tools.

# Warnings on and treated as errors for the project's own code.
function(suite_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                         -Wconversion -Wno-sign-conversion -Werror)
endfunction()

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

# suite_qt_program(NAME SOURCES...): a Qt 6 Widgets program.
function(suite_qt_program name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  target_link_libraries(${name} PRIVATE Qt6::Widgets)
  suite_warnings(${name})
endfunction()

# suite_qt_library(NAME SOURCES...): the window layer as a library, so the
# program and its offscreen tests share it.
function(suite_qt_library name)
  add_library(${name} STATIC ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Widgets)
  suite_warnings(${name})
endfunction()

# suite_cli_program(NAME SOURCES...): a command-line program.
function(suite_cli_program name)
  add_executable(${name} ${ARGN})
  suite_warnings(${name})
endfunction()

# suite_gtest(NAME SOURCES... [QT] [LIBS libs...]): a GoogleTest binary whose
# cases CTest discovers. With QT the binary runs inside a QApplication; window
# tests run on the offscreen platform.
function(suite_gtest name)
  cmake_parse_arguments(ARG "QT" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  if(ARG_QT)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/common/test_support/qt_test_main.cpp)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE Qt6::Widgets Qt6::Test GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} suite_test_support)
  suite_warnings(${name})
  # GoogleTest's parameter-name macros shadow their own arguments.
  target_compile_options(${name} PRIVATE -Wno-shadow)
  # A test that waits for ever (on a FIFO, say) fails after five minutes
  # instead of holding the run up.
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300
    DISCOVERY_TIMEOUT 60)
endfunction()
