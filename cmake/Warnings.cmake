# One warnings target for the program, the core and the tests: warnings stay at zero. C++ only: the
# resource compiler of the Windows build knows none of these options.
add_library(fillvar_warnings INTERFACE)
target_compile_options(fillvar_warnings INTERFACE "$<$<COMPILE_LANGUAGE:CXX>:-Wall;-Wextra;-Wpedantic>")
