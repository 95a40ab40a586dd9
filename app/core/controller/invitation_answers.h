#pragma once

#include <QList>
#include <QMetaType>

#include <utility>

// The answers to pending ledger invitations in the order they came: the invitation id, and true to
// agree or false to refuse.
using InvitationAnswers = QList<std::pair<qint64, bool>>;
Q_DECLARE_METATYPE(InvitationAnswers)
