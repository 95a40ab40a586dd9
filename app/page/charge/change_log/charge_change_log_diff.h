#pragma once

#include "app/core/model/chat_server/chat_response_send.h"
#include "app/core/network_api/charge/chat_enums.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// One recorded version of a charge in its change history: who made it, when (local time), and the
// charge as the server's accounting-item map (an empty map when the entry carries none).
struct ChangeLogEntry {
    std::optional<qint64> msgId;
    std::optional<qint64> memId;
    QDateTime localTime;
    nlohmann::ordered_json item = nlohmann::ordered_json::object();
};

// One field that differs between a version and the one after it, with both raw values.
struct ChangeLogRow {
    QString key;
    nlohmann::ordered_json value;
    nlohmann::ordered_json next;
};

// How one side of a difference row is shown: a text, member chips or pictures. `nothing` shows no
// value at all.
struct ChangeLogValue {
    enum class Kind { nothing, text, members, images };
    Kind kind = Kind::nothing;
    QString text;
    QList<qint64> memberIds;
    QStringList imageUrls;

    bool operator==(const ChangeLogValue&) const = default;
};

// The rules of the change history, apart from drawing.
class ChargeChangeLog {
public:
    // The message's change entries in the server's order.
    static QList<ChangeLogEntry> entries(const ImmutableList<ChatResponseSend>& logs);

    // The fields in which `item` differs from `next`: this map's keys in its order, then the keys
    // only the next map has. The category key, icon id and picture records never show by
    // themselves; a picture change compares the picture records instead of their keys.
    static QList<ChangeLogRow> rows(const nlohmann::ordered_json& item, const nlohmann::ordered_json& next);

    // The label of a field; the payer/receiver label follows `kind`, the charge shown on the page.
    static QString label(const QString& key, std::optional<ChargeKind> kind);

    // How the value of field `key` is shown.
    static ChangeLogValue value(const QString& key, const nlohmann::ordered_json& value);

    // A JSON value as the text it compares and shows by: a string as it is, null as empty, anything
    // else as its JSON text.
    static QString textOf(const nlohmann::ordered_json& value);
};
