#pragma once

#include "app/generated/message_lookup.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// The catalogue's languages and the application-wide lookup state behind S. Both tables are part of
// the program, so every step here completes at once. UI thread only.
namespace intl {

// The locale name every lookup uses, set by each S::load; empty before the first load.
const QString& defaultLocale();
void setDefaultLocale(const QString& name);

// "zh-cn" / "zh_cn" -> "zh_CN": the language code, then "_" and the region upper-cased when one
// follows. Names that do not have that shape come back unchanged.
QString canonicalizedLocale(const QString& name);
// The language part alone: "zh_CN" -> "zh".
QString shortLocale(const QString& name);
// The first of `name`, its canonical form and its language part for which `exists` holds.
std::optional<QString> verifiedLocale(const QString& name, const std::function<bool(const QString&)>& exists);

// The table of exactly "en" or "zh"; nullptr for every other name.
const MessageLookup* findExact(const QString& localeName);

// Registers the table that `localeName` resolves to (itself, its canonical form, its language):
// true when one was found, false when none fits (nothing is registered then).
bool initializeMessages(const QString& localeName);

// The text of `key` in the default locale's table; `english` when no table fits that locale or the
// table lacks the key. Before the first registration every lookup gives `english`.
QString lookupMessage(const QString& english, QStringView key);

}  // namespace intl
