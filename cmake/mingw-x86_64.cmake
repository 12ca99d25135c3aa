# Cross build of a 64-bit fillvar.exe with mingw-w64, for machines whose Wine runs 64-bit programs only.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(FILLVAR_MINGW_TRIPLE x86_64-w64-mingw32)
set(FILLVAR_WINE_LOADER_NAME wine64)
include(${CMAKE_CURRENT_LIST_DIR}/MingwCommon.cmake)
