/*
 * Builds the message of a failed check and throws it; null counts as empty.
 */
#include "util/Exceptions.h"

void RaiseAssertion(const char* text, const char* file, int line) {
    const std::string check = (text != nullptr && *text != '\0') ? text : "Assertion failed";
    throw EAssertionFailed(check + " (" + file + ", line " + std::to_string(line) + ")");
}
