#pragma once

#include "common/utils/locale/locale_messages.h"

#include <QString>
#include <QStringView>

// One text of the kit in both languages, declared in kit_messages.json (see kit_texts.h).
struct KitTextPair {
    QStringView zh;
    QStringView en;

    // The text in the language of the current message set.
    QString text() const { return (LocaleMessages::isCurrentZh() ? zh : en).toString(); }
    // Both texts by language code, for the message sets.
    LocaleTexts texts() const { return {{QStringLiteral("zh"), zh.toString()}, {QStringLiteral("en"), en.toString()}}; }
};
