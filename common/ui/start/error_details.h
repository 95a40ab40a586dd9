#pragma once

#include <QString>

#include <exception>

// A reported error with where it surfaced: the record the error handlers log.
struct ErrorDetails {
    std::exception_ptr exception;
    // Where the error surfaced (a task's name, "event handler"); C++ keeps no portable stack trace.
    QString stack;
    // Who caught it.
    QString library;

    QString exceptionText() const;
    // "<library>: <error>" followed by the stack line.
    QString toString() const;

    // Whether `error` is an exception proper, not a programming error (a logic error, a bad cast, an
    // empty optional or function).
    static bool isException(std::exception_ptr error);
};
