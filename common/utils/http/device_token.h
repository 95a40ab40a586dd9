#pragma once

#include <QString>

#include <utility>

// The push service's device token, sent with every request as `deviceToken` once the push layer has
// registered it in the ServiceRegistry.
class DeviceToken {
public:
    explicit DeviceToken(QString token) : _token(std::move(token)) {}
    const QString& text() const { return _token; }

    // Registers `token` (permanently) as the one every request carries; an empty one takes it out.
    static void install(const QString& token);

private:
    QString _token;
};
