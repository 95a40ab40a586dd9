#pragma once

#include "app/core/network_api/charge/chat_enums.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <utility>

// Texts of a table ordered longest first; texts of one length keep the order they were added in.
// Adding a text the table already has keeps its place and takes the new value; nothing is added
// after sorting.
template <typename V>
class LongestFirstTable {
public:
    void add(const QString& key, V value) {
        if (const auto found = _positions.constFind(key); found != _positions.constEnd()) {
            _entries[*found].second = std::move(value);
            return;
        }
        _positions.insert(key, _entries.size());
        _entries.append({key, std::move(value)});
    }
    // Call once everything is added.
    void sort() {
        _positions.clear();
        std::stable_sort(_entries.begin(), _entries.end(),
                         [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    }
    const QList<std::pair<QString, V>>& entries() const { return _entries; }
    QStringList keys() const {
        QStringList out;
        for (const auto& entry : _entries) {
            out << entry.first;
        }
        return out;
    }
    bool isEmpty() const { return _entries.isEmpty(); }

private:
    QList<std::pair<QString, V>> _entries;
    QHash<QString, qsizetype> _positions;
};

// The fixed words the sentence parser knows.
class ChargeParserWords {
public:
    // "，", "。", "？", "！".
    static const QStringList& punctuations();
    // Words that announce a charge: "记账", "记录", ...
    static const QStringList& triggers();
    // Words that announce a total: "合计", "总计", "总共", "共".
    static const QStringList& summaries();
    // Kind words, expense first, in the language of the current message set.
    static QList<std::pair<ChargeKind, QStringList>> kindWords();
    // Time words in the language of the current message set, longest first.
    static LongestFirstTable<ChargeTimeKind> timeNames();
    // Currency names, codes and symbols of the favourite currencies and "块", longest first (the
    // same in both languages).
    static const QStringList& currencyNames();
};
