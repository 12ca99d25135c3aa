# One warnings target for the program, the core and the tests: warnings stay at zero.
add_library(fillvar_warnings INTERFACE)
target_compile_options(fillvar_warnings INTERFACE -Wall -Wextra -Wpedantic)
