#include "app/generated/messages_all.h"

#include "common/utils/logger/log.h"

#include <exception>
#include <map>

namespace {

QString& defaultLocaleSlot() {
    static QString name;
    return name;
}

// The languages the catalogue knows. Their loaders have nothing to load: the tables are compiled in.
bool isRegisteredLanguage(const QString& name) {
    return name == QLatin1String("en") || name == QLatin1String("zh");
}

// Created empty by the first registration: the tables found so far by name, and a one-entry cache of
// the last locale name asked for and what it resolved to.
struct LookupState {
    std::map<QString, const MessageLookup*> available;
    std::optional<QString> lastLocale;
    const MessageLookup* lastLookup = nullptr;

    const MessageLookup* resolve(const QString& localeName) {
        if (lastLocale && *lastLocale == localeName) {
            return lastLookup;
        }
        const auto verified =
            intl::verifiedLocale(localeName, [this](const QString& name) { return available.contains(name); });
        lastLocale = localeName;
        lastLookup = verified ? available.at(*verified) : nullptr;
        return lastLookup;
    }
};

std::optional<LookupState>& lookupState() {
    static std::optional<LookupState> state;
    return state;
}

// The exact finder, where a failure counts as no table.
const MessageLookup* findTable(const QString& name) {
    try {
        return intl::findExact(name);
    } catch (const std::exception& error) {
        Log::e(QStringLiteral("message table for %1 failed to build: %2").arg(name, QString::fromUtf8(error.what())));
        return nullptr;
    }
}

}  // namespace

namespace intl {

const QString& defaultLocale() {
    return defaultLocaleSlot();
}

void setDefaultLocale(const QString& name) {
    defaultLocaleSlot() = name;
}

QString canonicalizedLocale(const QString& name) {
    if (name.size() < 4 || (name.at(2) != QLatin1Char('-') && name.at(2) != QLatin1Char('_'))) {
        return name;
    }
    QString region = name.mid(3);
    if (region.size() <= 3) {
        region = region.toUpper();
    }
    return name.left(2).toLower() + QLatin1Char('_') + region;
}

QString shortLocale(const QString& name) {
    return name.size() < 2 ? name : name.left(2).toLower();
}

std::optional<QString> verifiedLocale(const QString& name, const std::function<bool(const QString&)>& exists) {
    for (const QString& candidate : {name, canonicalizedLocale(name), shortLocale(name)}) {
        if (exists(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

const MessageLookup* findExact(const QString& localeName) {
    if (localeName == QLatin1String("en")) {
        return &messagesEn();
    }
    if (localeName == QLatin1String("zh")) {
        return &messagesZh();
    }
    return nullptr;
}

bool initializeMessages(const QString& localeName) {
    const auto winner = verifiedLocale(localeName, isRegisteredLanguage);
    if (!winner) {
        return false;
    }
    auto& state = lookupState();
    if (!state) {
        state.emplace();
    }
    if (!state->available.contains(*winner)) {
        if (const MessageLookup* table = findTable(*winner)) {
            state->available[*winner] = table;
            state->available[canonicalizedLocale(*winner)] = table;
            // A name that failed to resolve before may resolve now.
            state->lastLocale.reset();
        }
    }
    return true;
}

QString lookupMessage(const QString& english, QStringView key) {
    auto& state = lookupState();
    if (!state) {
        return english;
    }
    const MessageLookup* table = state->resolve(defaultLocale());
    if (!table) {
        return english;
    }
    const QString* text = table->find(key);
    return text ? *text : english;
}

}  // namespace intl
