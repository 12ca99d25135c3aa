# Installation and packages. On Linux `cmake --install` puts the program, its manual page, the user
# guide, the licence and the bash completion in place, and CPack makes a Debian package of that with its
# changelog. On Windows CPack makes a ZIP: fillvar.exe, a Windows quick start, the licence and the guide.
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME fillvar)
set(CPACK_PACKAGE_VENDOR "The Fillvar developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fills configuration templates with definitions, environment values and dates")
# No "${" in the texts: CPack reads them again as CMake code.
# Lines of fewer than 80 characters, as Debian's tools want them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Fillvar replaces key placeholders in a template with values from definition\n"
    "files and the environment, and date placeholders with the shifted current\n"
    "date in a picture format with ISO week-date codes. It can also expand a\n"
    "command line and run it, passing on the command's exit code. Every message\n"
    "and exit code is fixed, and an output file is replaced whole or not at all.")
set(CPACK_STRIP_FILES ON)
set(FILLVAR_PACKAGE_MAINTAINER "The Fillvar developers <fillvar@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

# Writes a copy of a text file with CR LF line ends, for Windows editors; rewritten whenever the source
# changes, since it is a dependency of the configuration.
function(fillvar_copy_with_crlf source destination)
    file(READ ${source} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${destination} "${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()

# Compresses a file as Debian wants it (gzip -9n: best compression, no name or time stamp, so the same
# input always gives the same bytes). At configure time, so that a build of the program alone packages.
function(fillvar_gzip source destination)
    execute_process(COMMAND gzip -9nc ${source} OUTPUT_FILE ${destination} COMMAND_ERROR_IS_FATAL ANY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()

if(WIN32)
    # One folder: unpack it and run fillvar.exe. README.txt is the Windows quick start, GUIDE.md the whole
    # user guide; the texts get CR LF line ends so that every Windows editor shows their lines.
    set(windows_texts ${CMAKE_CURRENT_BINARY_DIR}/windows-texts)
    fillvar_copy_with_crlf(${PROJECT_SOURCE_DIR}/docs/README-Windows.txt ${windows_texts}/README.txt)
    fillvar_copy_with_crlf(${PROJECT_SOURCE_DIR}/LICENSE ${windows_texts}/LICENSE.txt)
    fillvar_copy_with_crlf(${PROJECT_SOURCE_DIR}/README.md ${windows_texts}/GUIDE.md)
    install(TARGETS fillvar RUNTIME DESTINATION .)
    install(FILES ${windows_texts}/README.txt ${windows_texts}/LICENSE.txt ${windows_texts}/GUIDE.md DESTINATION .)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME fillvar-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
else()
    set(debian_texts ${CMAKE_CURRENT_BINARY_DIR}/debian-texts)
    set(doc_folder ${CMAKE_INSTALL_DATAROOTDIR}/doc/fillvar)
    # The licence in Debian's machine-readable copyright format: the text of LICENSE from its
    # permission notice on, each line indented by one blank and an empty line written as " .".
    file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
    string(FIND "${licence}" "Permission is hereby granted" notice)
    string(SUBSTRING "${licence}" ${notice} -1 licence)
    string(STRIP "${licence}" licence)
    string(REPLACE "\n\n" "\n.\n" licence "${licence}")
    string(REPLACE "\n" "\n " FILLVAR_LICENSE_PARAGRAPH " ${licence}")
    configure_file(${PROJECT_SOURCE_DIR}/docs/debian/copyright.in ${debian_texts}/copyright @ONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
    fillvar_gzip(${PROJECT_SOURCE_DIR}/docs/fillvar.1 ${debian_texts}/fillvar.1.gz)
    fillvar_gzip(${PROJECT_SOURCE_DIR}/docs/debian/changelog ${debian_texts}/changelog.Debian.gz)

    install(TARGETS fillvar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${debian_texts}/fillvar.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${PROJECT_SOURCE_DIR}/README.md ${debian_texts}/copyright DESTINATION ${doc_folder})
    # Where bash-completion looks for a command's completion when it is first completed.
    install(FILES ${PROJECT_SOURCE_DIR}/scripts/bash-completion/fillvar
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
    # The Debian changelog and lintian's overrides belong to the package alone: `cmake --install` leaves
    # them out, CPack adds them.
    install(FILES ${debian_texts}/changelog.Debian.gz DESTINATION ${doc_folder} COMPONENT debian EXCLUDE_FROM_ALL)
    install(FILES ${PROJECT_SOURCE_DIR}/docs/debian/lintian-overrides RENAME fillvar
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides COMPONENT debian EXCLUDE_FROM_ALL)
    set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Fillvar;ALL;/;${CMAKE_BINARY_DIR};Fillvar;debian;/")

    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    # The first packaging of this version: the package is <version>-1, as the top entry of its changelog
    # (docs/debian/changelog) says, and a package with a release has its changelog.Debian.gz.
    set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${FILLVAR_PACKAGE_MAINTAINER})
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # The shared libraries the program links decide the dependencies (dpkg-shlibdeps).
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # The completion works only where the bash-completion package loads it.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bash-completion)
endif()

include(CPack)
