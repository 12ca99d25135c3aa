// "-" as the template's name stands for standard input, as the output's name for standard output.
#pragma once

#include <string_view>

inline bool IsStandardStreamName(std::string_view name) {
    return name == "-";
}
