#pragma once

// The demo a person runs the application against: two users, three ledgers in CNY, USD and EUR
// with members, categories, a few hundred charges and text messages over the last eighteen months,
// and one pending invitation.

#include "tests/server/server_state.h"

#include <QDateTime>

#include <string>
#include <vector>

namespace qbtest {

struct DemoAccount {
    std::string phone;
    std::string password;
    std::string nickName;
};

class DemoData {
public:
    static const std::vector<DemoAccount>& accounts();
    // Fills an empty state; the dates are counted back from `nowUtc`.
    static void seed(ServerState& state, const QDateTime& nowUtc);
    // Whether the state holds the demo users (a state file written by an earlier demo run).
    static bool isSeeded(ServerState& state);
};

}  // namespace qbtest
