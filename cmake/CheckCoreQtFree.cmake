# Fails when any source of a core library directory includes a Qt header.
# Core directories: every tool's core/, and Velmora's records/ and model/.
file(GLOB_RECURSE sources
     ${SOURCE_DIR}/*/core/*.cpp ${SOURCE_DIR}/*/core/*.hpp ${SOURCE_DIR}/*/core/*.h
     ${SOURCE_DIR}/velmora/records/*.cpp ${SOURCE_DIR}/velmora/records/*.hpp
     ${SOURCE_DIR}/velmora/model/*.cpp ${SOURCE_DIR}/velmora/model/*.hpp
     ${SOURCE_DIR}/common/include/*.hpp)
set(offenders "")
foreach(f IN LISTS sources)
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]|qt)")
  if(lines)
    list(APPEND offenders "${f}: ${lines}")
  endif()
endforeach()
list(LENGTH sources count)
if(offenders)
  message(FATAL_ERROR "Qt included in core libraries:\n${offenders}")
endif()
message(STATUS "${count} core sources checked: no Qt includes")
