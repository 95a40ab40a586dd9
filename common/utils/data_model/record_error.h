#pragma once

#include <QString>

#include <stdexcept>
#include <string>

// What building, reading and writing records raise. `what()` is the UTF-8 message; the messages of
// the subclasses are fixed texts that callers and logs rely on.
class RecordError : public std::runtime_error {
public:
    explicit RecordError(const std::string& message) : std::runtime_error(message) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// A required field was null when a record was built.
class NullFieldError : public RecordError {
public:
    NullFieldError(const char* record, const char* field);
};

// A nested builder failed while the outer record was built.
class NestedFieldError : public RecordError {
public:
    NestedFieldError(const char* record, const char* field, const char* inner);
};

// Reading a value of `type` failed; the cause's message follows the fixed prefix.
class DeserializationError : public RecordError {
public:
    DeserializationError(const char* type, const char* cause);
};

// A value a field does not accept: an unknown enumeration name (the message is the name itself) or
// a date-time that is not in UTC.
class RecordArgumentError : public RecordError {
public:
    using RecordError::RecordError;
};

// A JSON value of the wrong kind for its field (a string where a number is expected, 5.0 for an
// integer, a null list element).
class RecordTypeError : public RecordError {
public:
    using RecordError::RecordError;
};
