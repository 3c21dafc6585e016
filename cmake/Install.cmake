# What `cmake --install` and the Debian package hold: the programs in bin/,
# for each window program a desktop entry, its AppStream metainfo (what
# software centres show) and its icon in the hicolor theme (drawn at build
# time by the program's own drawing), for each program a manual page made
# from its --help by help2man, and the documentation.

include(GNUInstallDirs)

set(SUITE_PACKAGE_NAME save-editor-suite)
set(SUITE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${SUITE_PACKAGE_NAME})
set(SUITE_ICON_SIZES 16 32 48 256)
find_program(SUITE_HELP2MAN help2man)
# The window programs' application ids (desktop entries and metainfo) are
# PREFIX.PROGRAM, in a reverse-DNS name space of the suite's own. An id is
# how desktops and software centres know a program: once released it stays.
set(SUITE_APPLICATION_ID_PREFIX org.example.saveeditorsuite)
# Where the documentation's pictures (docs/*.png) are published: the
# screenshots of the metainfo point there.
set(SUITE_DOCS_URL "https://save-editor-suite.example.org/docs"
    CACHE STRING "Address of the published docs/ folder, for the screenshots software centres show")
find_program(SUITE_GZIP gzip)

# suite_program_icons(PROGRAM LIBRARY HEADER FUNCTION): PROGRAM's icon at
# every size of SUITE_ICON_SIZES, drawn by FUNCTION(size) of LIBRARY (declared
# in HEADER), with the program's desktop entry and metainfo from packaging/,
# installed under its application id.
function(suite_program_icons program library header function)
  set(writer ${program}_icon_writer)
  set(ICON_NAME ${program})
  set(ICON_HEADER ${header})
  set(ICON_FUNCTION ${function})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/icon_writer.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/${writer}.cpp @ONLY)
  add_executable(${writer} ${CMAKE_CURRENT_BINARY_DIR}/${writer}.cpp)
  target_link_libraries(${writer} PRIVATE ${library})
  suite_warnings(${writer})
  set(icons)
  foreach(size IN LISTS SUITE_ICON_SIZES)
    list(APPEND icons ${PROJECT_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/${program}.png)
  endforeach()
  # Drawn offscreen; a sanitized build's leak check has no say over a
  # drawing tool that ends at once.
  add_custom_command(OUTPUT ${icons}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:${writer}> ${PROJECT_BINARY_DIR}/icons ${SUITE_ICON_SIZES}
    DEPENDS ${writer}
    COMMENT "Drawing the icons of ${program}"
    VERBATIM)
  add_custom_target(${program}_icons ALL DEPENDS ${icons})
  foreach(size IN LISTS SUITE_ICON_SIZES)
    install(FILES ${PROJECT_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/${program}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  set(SUITE_APPLICATION_ID ${SUITE_APPLICATION_ID_PREFIX}.${program})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/${program}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
          RENAME ${SUITE_APPLICATION_ID}.desktop)
  set(metainfo ${PROJECT_BINARY_DIR}/metainfo/${SUITE_APPLICATION_ID}.metainfo.xml)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/${program}.metainfo.xml.in ${metainfo} @ONLY)
  install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endfunction()

# suite_program_manual(PROGRAM DESCRIPTION): PROGRAM.1.gz, made by help2man
# from `PROGRAM --help`, with DESCRIPTION as its one-line summary. Without
# help2man the manual is left out, with a note; a fuzz build installs nothing,
# and a cross build's programs cannot run here to show their help.
function(suite_program_manual program description)
  # Instrumented and cross builds are for tests, not for installing.
  if(SUITE_BUILD_FUZZERS OR SUITE_SANITIZE OR CMAKE_CROSSCOMPILING)
    return()
  endif()
  if(NOT SUITE_HELP2MAN OR NOT SUITE_GZIP)
    message(STATUS "help2man or gzip not found: no manual page for ${program}")
    return()
  endif()
  set(page ${PROJECT_BINARY_DIR}/man/${program}.1)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${SUITE_HELP2MAN} --no-info --no-discard-stderr --name=${description}
            --version-string=${PROJECT_VERSION} --output=${page} $<TARGET_FILE:${program}>
    COMMAND ${SUITE_GZIP} -9nf ${page}
    DEPENDS ${program}
    COMMENT "Writing the manual page of ${program}"
    VERBATIM)
  add_custom_target(${program}_manual ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# suite_program_completion(PROGRAM [VALUES OPTION=WORD,WORD...] [FIELDS COMMAND=ARGUMENTS...]
#                          [HELP_FIELDS COMMAND=LABEL...]):
# PROGRAM's bash and zsh completion, made from its --help by
# suite_completion_writer (see common/shell_completion.hpp), installed
# where bash-completion and Debian's zsh look. VALUES names the words of an
# option's value, FIELDS the arguments that make PROGRAM list a command's
# field names ("batch players=...": those after the command's first word), HELP_FIELDS the sentence of its --help that lists them. Left out where the manual pages are, for the same reasons.
function(suite_program_completion program)
  if(SUITE_BUILD_FUZZERS OR SUITE_SANITIZE OR CMAKE_CROSSCOMPILING OR NOT TARGET suite_completion_writer)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "VALUES;FIELDS;HELP_FIELDS" ${ARGN})
  set(extra)
  foreach(value IN LISTS ARG_VALUES)
    list(APPEND extra --values ${value})
  endforeach()
  foreach(field IN LISTS ARG_FIELDS)
    list(APPEND extra --fields ${field})
  endforeach()
  foreach(field IN LISTS ARG_HELP_FIELDS)
    list(APPEND extra --help-fields ${field})
  endforeach()
  set(folder ${PROJECT_BINARY_DIR}/completions)
  set(bash ${folder}/bash/${program})
  set(zsh ${folder}/zsh/_${program})
  add_custom_command(OUTPUT ${bash} ${zsh}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/bash ${folder}/zsh
    COMMAND $<TARGET_FILE:suite_completion_writer> $<TARGET_FILE:${program}> ${program} bash ${extra} > ${bash}
    COMMAND $<TARGET_FILE:suite_completion_writer> $<TARGET_FILE:${program}> ${program} zsh ${extra} > ${zsh}
    DEPENDS ${program} suite_completion_writer
    COMMENT "Writing the shell completion of ${program}"
    VERBATIM)
  add_custom_target(${program}_completion ALL DEPENDS ${bash} ${zsh})
  install(FILES ${bash} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  install(FILES ${zsh} DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
endfunction()

# suite_compressed_doc(SOURCE NAME): SOURCE compressed as NAME (gzip -9n, as
# Debian keeps its changelogs) into the documentation folder.
function(suite_compressed_doc source name)
  if(SUITE_BUILD_FUZZERS OR NOT SUITE_GZIP)
    return()
  endif()
  set(output ${PROJECT_BINARY_DIR}/doc/${name})
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
    COMMAND ${SUITE_GZIP} -9nc ${source} > ${output}
    DEPENDS ${source}
    VERBATIM)
  add_custom_target(doc_${name} ALL DEPENDS ${output})
  install(FILES ${output} DESTINATION ${SUITE_DOC_DIR})
endfunction()
