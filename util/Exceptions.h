// Fillvar's failures: each carries one message text; only the driver catches them.
#pragma once

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
    // The class name, for the diagnostic of an exception that no handler takes.
    virtual const char* ClassName() const { return "Exception"; }
};

#define FILLVAR_EXCEPTION_CLASS(Name)                                                                        \
    class Name : public Exception {                                                                          \
    public:                                                                                                  \
        using Exception::Exception;                                                                          \
        const char* ClassName() const override { return #Name; }                                             \
    }

FILLVAR_EXCEPTION_CLASS(EAssertionFailed); // a failed check, "<text> (<source>, line <n>)"
FILLVAR_EXCEPTION_CLASS(EFOpenError);      // a file that cannot be opened for reading
FILLVAR_EXCEPTION_CLASS(EFCreateError);    // a file that cannot be created for writing
FILLVAR_EXCEPTION_CLASS(EWriteError);      // a file write that stopped short
FILLVAR_EXCEPTION_CLASS(EConvertError);    // a number or date that cannot be converted
FILLVAR_EXCEPTION_CLASS(EInOutError);      // a console stream that cannot be written

#undef FILLVAR_EXCEPTION_CLASS

// Raised when a console line or the output cannot reach standard output or standard error because its
// reader has stopped reading. Not an Exception, so no handler of the driver reports it: main ends the
// process as command-line tools end then (Os::ExitForClosedPipe).
struct TClosedPipe {};

// Raises EAssertionFailed: "<text> (<source>, line <line>)", "Assertion failed" standing in for an
// empty text. The caller gives the location its message names.
[[noreturn]] void RaiseAssertion(const char* text, const char* file, int line);
