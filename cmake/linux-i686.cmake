# Cross build of a 32-bit Linux Fillvar: the data model of the shipped 32-bit fillvar.exe (32-bit
# size_t and pointers, a 4 GB address space) on the POSIX layer. Its programs run under qemu-i386,
# called explicitly, so the machine needs no 32-bit support of its own.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(FILLVAR_I686_SYSROOT /usr/i686-linux-gnu)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH ${FILLVAR_I686_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Doubles in SSE registers, as in the 32-bit Windows build (cmake/mingw-i686.cmake).
string(APPEND CMAKE_CXX_FLAGS_INIT " -msse2 -mfpmath=sse")

# CTest starts the test programs through the emulator, which finds the 32-bit libraries in the sysroot.
# A library preloaded into the emulator (faketime) serves it, not the program, whose loader would refuse it.
find_program(FILLVAR_QEMU_I386 qemu-i386 NO_CMAKE_FIND_ROOT_PATH)
if(FILLVAR_QEMU_I386)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${FILLVAR_QEMU_I386} -L ${FILLVAR_I686_SYSROOT} -U LD_PRELOAD)
endif()
