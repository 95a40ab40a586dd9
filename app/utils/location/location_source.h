#pragma once

#include "app/utils/location/result/location_result.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// One fix as the location service delivers it (BD-09 coordinates), with the time text it carries.
struct LocationFix {
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> altitude;
    QString country;
    QString province;
    QString city;
    QString district;
    QString town;
    QString street;
    QString streetNumber;
    QString address;              // the full address text
    QString locationDescription;  // the place nearby
    QString time;

    bool operator==(const LocationFix&) const = default;

    // The shared record; a missing street number is taken from the address text when it has one.
    LocationResult toLocationResult() const;
};

// The location permissions a system knows, in the order they are queried.
enum class LocationPermission { whenInUse, location, always };
enum class PermissionAnswer { denied, granted, restricted, permanentlyDenied };

// The platform's location service. Phones have one; the desktop's answers that it has none.
class LocationSource {
public:
    virtual ~LocationSource() = default;

    virtual bool isSupportedPlatform() const = 0;
    // Creates the service's client: `accessKey` may be empty; `privacyAgreed` is the consent the user
    // gave in the privacy dialog, passed on as it is.
    virtual void setUp(const QString& accessKey, bool privacyAgreed) = 0;
    // Every fix of the running client comes through `handler`.
    virtual void setFixHandler(std::function<void(const LocationFix&)> handler) = 0;
    // Starts and stops continuous location; the service's answer.
    virtual QCoro::Task<bool> start() = 0;
    virtual QCoro::Task<bool> stop() = 0;
    // Asks the system, without asking the user.
    virtual QCoro::Task<PermissionAnswer> permissionStatus(LocationPermission permission) = 0;
    // Asks the user.
    virtual QCoro::Task<PermissionAnswer> requestPermission(LocationPermission permission) = 0;
};

// The desktop: no position service at all.
class NoLocationSource : public LocationSource {
public:
    bool isSupportedPlatform() const override { return false; }
    void setUp(const QString&, bool) override {}
    void setFixHandler(std::function<void(const LocationFix&)>) override {}
    QCoro::Task<bool> start() override { co_return false; }
    QCoro::Task<bool> stop() override { co_return false; }
    QCoro::Task<PermissionAnswer> permissionStatus(LocationPermission) override { co_return PermissionAnswer::denied; }
    QCoro::Task<PermissionAnswer> requestPermission(LocationPermission) override { co_return PermissionAnswer::denied; }
};
