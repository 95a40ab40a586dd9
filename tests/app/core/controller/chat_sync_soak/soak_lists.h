#pragma once

// The lists the sync soak compares: a ledger's messages as the server lists them and as a client
// holds them, each message one entry "msgId:guid" ("=amount" after a charge's, "?guid" for one a
// client holds without its msgId or not sent), and what differs between two such lists.

#include "tests/app/core/controller/chat/chat_world.h"

#include <algorithm>
#include <string>
#include <vector>

namespace sync_soak {

using chat_test::Json;

// The entries of a list a peer answered.
inline std::vector<std::string> listJson(const Json& list) {
    std::vector<std::string> out;
    for (const auto& item : list) {
        out.push_back(item.get<std::string>());
    }
    return out;
}

// Whether each of `guids` is in the list, sent.
inline bool holds(const std::vector<std::string>& list, const QStringList& guids) {
    return std::all_of(guids.cbegin(), guids.cend(), [&](const QString& guid) {
        const std::string tail = ":" + guid.toStdString();
        return std::any_of(list.cbegin(), list.cend(), [&](const std::string& entry) {
            return entry.find(tail) != std::string::npos && entry.front() != '?';
        });
    });
}

// "msgId:guid" of each message the server lists ("=amount" after a charge's).
inline std::vector<std::string> serverList(const std::vector<Json>& messages) {
    std::vector<std::string> out;
    for (const Json& m : messages) {
        if (m.value("status", 1) != qbtest::message_status::normal) {
            continue;
        }
        std::string entry = std::to_string(m.value("msgId", qint64(0))) + ":" + m.value("guid", std::string());
        const Json item = m.value("loadData", Json::object()).value("accountingItem", Json());
        if (item.is_object() && item.contains("money")) {
            const Json& money = item["money"];
            const auto amount = money.is_string() ? Money::parse(money.get<std::string>())
                                : money.is_number() ? Money::fromDouble(money.get<double>())
                                                    : std::nullopt;
            entry += "=" + (amount ? amount->toFixed(2).toStdString() : money.dump());
        }
        out.push_back(std::move(entry));
    }
    return out;
}

// The entries missing from `list`, and those in it the server does not list once.
inline std::string describe(const std::vector<std::string>& list, const std::vector<std::string>& server) {
    std::string missing, extra;
    for (const auto& m : server) {
        if (std::find(list.begin(), list.end(), m) == list.end()) {
            missing += " " + m;
        }
    }
    for (const auto& m : list) {
        if (std::find(server.begin(), server.end(), m) == server.end() ||
            std::count(list.begin(), list.end(), m) > 1) {
            extra += " " + m;
        }
    }
    return std::to_string(list.size()) + " of the server's " + std::to_string(server.size()) +
           " messages; missing:" + missing + "; extra, unsent or doubled:" + extra +
           (missing.empty() && extra.empty() ? " (another order)" : "");
}

}  // namespace sync_soak
