#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

// Assigning a write-once field a second time.
class FieldAlreadyInitialized : public std::logic_error {
public:
    explicit FieldAlreadyInitialized(const std::string& field)
        : std::logic_error("Field '" + field + "' has already been initialized."), _field(field) {}
    const std::string& field() const { return _field; }

private:
    std::string _field;
};

// Reading a write-once field that was never assigned.
class FieldNotInitialized : public std::logic_error {
public:
    explicit FieldNotInitialized(const std::string& field)
        : std::logic_error("Field '" + field + "' has not been initialized."), _field(field) {}
    const std::string& field() const { return _field; }

private:
    std::string _field;
};

// A setting assigned exactly once (in the constructor of the class that owns it): a second
// assignment, or a read before the first, throws an error naming the field.
template <typename T>
class WriteOnce {
public:
    explicit WriteOnce(const char* field) : _field(field) {}
    WriteOnce(const WriteOnce&) = delete;

    WriteOnce& operator=(T value) {
        if (_value.has_value()) {
            throw FieldAlreadyInitialized(_field);
        }
        _value = std::move(value);
        return *this;
    }

    bool isSet() const { return _value.has_value(); }
    const T& value() const {
        if (!_value.has_value()) {
            throw FieldNotInitialized(_field);
        }
        return *_value;
    }
    const T& operator*() const { return value(); }
    const char* field() const { return _field; }

private:
    const char* _field;
    std::optional<T> _value;
};
