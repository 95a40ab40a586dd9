#pragma once

#include <QString>

#include <exception>
#include <memory>
#include <string>

struct HttpFailure;

// The classified form of a transport failure.
class ApiException : public std::exception {
public:
    ApiException(QString message, int code);

    const QString& message() const { return _message; }
    int code() const { return _code; }
    // The code's decimal text immediately followed by the message.
    QString toString() const;
    const char* what() const noexcept override { return _what.c_str(); }

    // The exception for a failure, by its kind and, for a bad response, its HTTP status.
    static std::shared_ptr<ApiException> create(const HttpFailure& failure);

private:
    QString _message;
    int _code;
    std::string _what;
};

class BadRequestException : public ApiException {
public:
    using ApiException::ApiException;
};

class UnauthorisedException : public ApiException {
public:
    using ApiException::ApiException;
};
