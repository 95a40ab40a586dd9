#pragma once

#include "common/utils/locale/locale_messages.h"

#include <QString>
#include <QStringView>

// One text of the kit in both languages, declared in kit_messages.json (see kit_texts.h).
struct KitTextPair {
    QStringView zh;
    QStringView en;

    // The text in the language of the current message set.
    QString text() const { return in(LocaleMessages::isCurrentZh()); }
    // The text in Chinese or in English, for helpers that follow the language setting itself.
    QString in(bool chinese) const { return (chinese ? zh : en).toString(); }
    // Both texts by language code, for the message sets.
    LocaleTexts texts() const { return {{QStringLiteral("zh"), zh.toString()}, {QStringLiteral("en"), en.toString()}}; }
};
