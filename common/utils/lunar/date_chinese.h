#pragma once

#include <QString>

enum class DateChineseKind { none, day, month, jieQi, festival };

// The short Chinese label written under a calendar day, and what kind of day it names.
class DateChinese {
public:
    DateChinese() = default;
    // The name drops "全国", "国际" and "中国" so the label fits under a day ("全国助残日" -> 助残日).
    DateChinese(DateChineseKind kind, const QString& name);

    DateChineseKind kind() const { return _kind; }
    const QString& name() const { return _name; }

    bool operator==(const DateChinese&) const = default;

private:
    DateChineseKind _kind = DateChineseKind::none;
    QString _name;
};
