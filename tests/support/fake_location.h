/*
 * Answers location and connectivity calls from public fields the test sets, and records the
 * location calls. Fixes travel the other way: a handler must be installed first, then the test
 * pushes fixes through it.
 */
#pragma once

#include "app/utils/location/location_source.h"
#include "common/utils/http/network_connectivity.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

// A phone's location service: fixes are delivered by the test.
class FakeLocationSource : public LocationSource {
public:
    bool isSupportedPlatform() const override { return true; }
    void setUp(const QString& accessKey, bool privacyAgreed) override {
        ++setUps;
        lastKey = accessKey;
        lastConsent = privacyAgreed;
    }
    void setFixHandler(std::function<void(const LocationFix&)> h) override { handler = std::move(h); }
    QCoro::Task<bool> start() override {
        ++starts;
        co_return startAnswer;
    }
    QCoro::Task<bool> stop() override {
        ++stops;
        co_return true;
    }
    QCoro::Task<PermissionAnswer> permissionStatus(LocationPermission permission) override {
        queried.push_back(permission);
        const auto found = status.find(permission);
        // A permission absent from the map reads as denied, though the query is still recorded.
        co_return found == status.end() ? PermissionAnswer::denied : found->second;
    }
    QCoro::Task<PermissionAnswer> requestPermission(LocationPermission) override {
        ++requests;
        // The map stays as it was, so permissionStatus can still say denied after a granted
        // request.
        co_return requestAnswer;
    }
    // Without a handler the assertion fails the test and leaves only this function; the caller
    // runs on. Neither start nor stop gates delivery.
    void deliver(const LocationFix& fix) {
        ASSERT_TRUE(handler);
        handler(fix);
    }

    int setUps = 0;
    int starts = 0;
    int stops = 0;
    int requests = 0;
    QString lastKey;
    bool lastConsent = false;
    bool startAnswer = true;
    std::map<LocationPermission, PermissionAnswer> status;
    PermissionAnswer requestAnswer = PermissionAnswer::granted;
    std::vector<LocationPermission> queried;
    std::function<void(const LocationFix&)> handler;
};

// The device's network as a test sets it.
class FakeConnectivity : public NetworkConnectivity {
public:
    // Returns a copy, so changing kinds affects later checks only.
    QCoro::Task<QList<ConnectivityKind>> checkConnectivity() override { co_return QList<ConnectivityKind>(kinds); }
    QList<ConnectivityKind> kinds{ConnectivityKind::wifi};
};
