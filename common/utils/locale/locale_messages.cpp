#include "common/utils/locale/locale_messages.h"

namespace {
bool currentIsZh = true;
}

void LocaleMessages::setup(const QString& languageCode) {
    currentIsZh = languageCode == QStringLiteral("zh");
}

bool LocaleMessages::isCurrentZh() {
    return currentIsZh;
}

QString LocaleMessages::currentCode() {
    return currentIsZh ? QStringLiteral("zh") : QStringLiteral("en");
}
