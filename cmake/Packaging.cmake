# Installation and packages. `cmake --install` puts the program, its manual page, the user guide and the
# bash completion in place; CPack makes a Debian package of that on Linux and a ZIP with fillvar.exe and the guide on
# Windows.
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME fillvar)
set(CPACK_PACKAGE_VENDOR "The Fillvar developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fills configuration templates with values from files, the environment and the date")
# No "${" in the texts: CPack reads them again as CMake code.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Fillvar replaces key placeholders in a template with values from definition files and the\n"
    "environment, and date placeholders with the shifted current date in a picture format with ISO\n"
    "week-date codes. It can also expand a command line and run it, passing on the command's exit\n"
    "code. Every message and exit code is fixed, and an output file is replaced whole or not at all.")
set(CPACK_STRIP_FILES ON)
set(FILLVAR_PACKAGE_MAINTAINER "The Fillvar developers <fillvar@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

if(WIN32)
    # One folder with the program and the guide: unpack it and run fillvar.exe.
    install(TARGETS fillvar RUNTIME DESTINATION .)
    install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME fillvar-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
else()
    install(TARGETS fillvar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${PROJECT_SOURCE_DIR}/docs/fillvar.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/fillvar)
    # Where bash-completion looks for a command's completion when it is first completed.
    install(FILES ${PROJECT_SOURCE_DIR}/scripts/bash-completion/fillvar
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${FILLVAR_PACKAGE_MAINTAINER})
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # The shared libraries the program links decide the dependencies (dpkg-shlibdeps).
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
