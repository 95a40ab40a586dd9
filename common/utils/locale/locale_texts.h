#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Small texts that differ between Chinese and English. "Chinese" is the language the current locale
// setting resolves to.

// Drops null and empty texts and joins the rest: without separator in Chinese; in English with one
// blank wherever a letter meets the neighbouring text. `locale` is a setting ("auto", "zh", "en").
QString joinTexts(const QStringList& texts, const std::optional<QString>& locale = std::nullopt);
// The joined texts in full-width brackets in Chinese, in "(" and ")" otherwise.
QString branketText(const QStringList& texts);
// "，" or ", " before the text; empty for an empty text.
QString preCommaText(const QString& text);
// The text in “” in Chinese, in plain double quotes otherwise.
QString quotedText(const QString& text);
QString settingTitle(const QString& text);
QString statisticsTitle(const QString& text);
// Non-empty and only the digits 0 to 9.
bool isIntText(const QString& text);
// Empty, or only ASCII letters.
bool isEnText(const QString& text);
// A number with the units of the language (万, 亿, 兆 or k, m, bn, tn) from 10^4 (Chinese) or 10^3
// (English) up; `fracLen` fraction digits (more for the large units unless `bigFracLen` is given),
// none for a whole number that the unit divides. A null value gives `defaultValue`.
QString formatNumber(std::optional<double> value, int fracLen = 2, std::optional<int> bigFracLen = std::nullopt,
                     const QString& defaultValue = {});
