# Cross build of the shipping 32-bit fillvar.exe with mingw-w64. Runs under 32-bit Wine.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(FILLVAR_MINGW_TRIPLE i686-w64-mingw32)
set(FILLVAR_WINE_LOADER_NAME wine)
include(${CMAKE_CURRENT_LIST_DIR}/MingwCommon.cmake)
# Doubles in SSE registers, not the x87 stack: the calendar's double-precision steps then round
# exactly as on the 64-bit builds instead of carrying 80-bit intermediates.
string(APPEND CMAKE_CXX_FLAGS_INIT " -msse2 -mfpmath=sse")
