// Decimal numbers as the date codes write them.
#pragma once

#include <cstdint>
#include <string>

// The number in decimal with at least `digits` digits, zeros in front; a minus sign comes first.
std::string PaddedNumber(std::int64_t number, int digits);
