/*
 * Shortens a day's label by deleting every occurrence of three words, wherever they stand in the
 * name.
 */
#include "common/utils/lunar/date_chinese.h"

DateChinese::DateChinese(DateChineseKind kind, const QString& name) : _kind(kind), _name(name) {
    for (const char16_t* word : {u"全国", u"国际", u"中国"}) {
        _name.remove(QString::fromUtf16(word));
    }
}
