# Cross build of a 32-bit Linux Fillvar: the data model of the shipped 32-bit fillvar.exe (32-bit
# size_t and pointers, a 4 GB address space) on the POSIX layer. Its programs run under qemu-i386,
# called explicitly, so the machine needs no 32-bit support of its own.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Doubles in SSE registers, as in the 32-bit Windows build (cmake/mingw-i686.cmake).
string(APPEND CMAKE_CXX_FLAGS_INIT " -msse2 -mfpmath=sse")
# Linked statically, as the Windows program is: the emulator then needs no 32-bit library folder (-L),
# whose path translation would also send every absolute path the program opens, "/" among them, into
# that folder.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# CTest starts the test programs through the emulator.
find_program(FILLVAR_QEMU_I386 qemu-i386 NO_CMAKE_FIND_ROOT_PATH)
if(FILLVAR_QEMU_I386)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${FILLVAR_QEMU_I386})
endif()
