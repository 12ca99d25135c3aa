# Shared part of the mingw-w64 toolchain files; the including file sets FILLVAR_MINGW_TRIPLE and
# FILLVAR_WINE_LOADER_NAME first.
set(CMAKE_SYSTEM_NAME Windows)
# The POSIX thread model: GoogleTest needs std::mutex, which the win32 model lacks.
set(CMAKE_C_COMPILER ${FILLVAR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FILLVAR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${FILLVAR_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${FILLVAR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A static runtime: the one .exe runs on a bare Windows without any mingw DLL beside it. The Windows
# headers come lean and without the min/max macros.
set(CMAKE_CXX_FLAGS_INIT "-DWIN32_LEAN_AND_MEAN -DNOMINMAX")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# CTest starts the Windows programs through Wine; the tests give it WINEPREFIX and WINEDEBUG.
find_program(FILLVAR_WINE_LOADER ${FILLVAR_WINE_LOADER_NAME} PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(FILLVAR_WINE_LOADER)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${FILLVAR_WINE_LOADER})
endif()
