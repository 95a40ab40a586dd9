/*
 * Turns one sentence into a charge item by using it up piece by piece. The constructor prepares
 * the name tables; tryParse strips the trigger, splits the rest at punctuation into _segments, and
 * runs rounds in which the field parsers cut recognised text out of those shared segments and fill
 * _kind, _timeKind, _money, _category, _shop and _project. A category name in mid-segment, or a
 * number found only through the currency name behind it, is tried when a whole round took nothing
 * out. At the end, missing fields get defaults, and leftover text decides whether the memo is
 * kept.
 */
#include "app/core/charge_parser/text_to_charge_parser.h"

#include "app/core/charge_parser/chinese_number_reader.h"
#include "common/utils/convert/string_extension.h"
#include "common/utils/runtime/clock.h"

#include <QRegularExpression>

namespace {

// The first word, in the words' order, that `text` begins with.
std::optional<QString> tryStartWith(QStringView text, const QStringList& words) {
    for (const QString& word : words) {
        if (text.startsWith(word)) {
            return word;
        }
    }
    return std::nullopt;
}

// The first word, in the words' order, that `text` contains.
std::optional<QString> tryContains(QStringView text, const QStringList& words) {
    for (const QString& word : words) {
        if (text.contains(word)) {
            return word;
        }
    }
    return std::nullopt;
}

// The longest word `text` begins with (the first of equal length).
std::optional<QString> leftMaxMatch(QStringView text, const QStringList& words) {
    std::optional<QString> best;
    if (text.isEmpty()) {
        return best;
    }
    for (const QString& word : words) {
        if (text.startsWith(word) && (!best || word.size() > best->size())) {
            best = word;
        }
    }
    return best;
}

// Trimmed, then every leading word (the longest each time) taken off with the blanks after it.
QString discardLeftMax(const QString& text, const QStringList& words) {
    QString rest = text.trimmed();
    while (const std::optional<QString> word = leftMaxMatch(rest, words)) {
        // With the punctuation marks, "。 ，午饭" loses 。, then the blank, then ，, and ends as 午饭.
        // Blanks have to go in between, or the next word would not be at the start.
        rest = rest.sliced(word->size());
        qsizetype blanks = 0;
        while (blanks < rest.size() && rest[blanks].isSpace()) {
            ++blanks;
        }
        rest = rest.sliced(blanks);
    }
    return rest;
}

QString discardLeftPunctuations(const QString& text) {
    return discardLeftMax(text, ChargeParserWords::punctuations());
}

QString discardCurrencies(const QString& text) {
    return discardLeftMax(text, ChargeParserWords::currencyNames());
}

// The longest beginning of `text` made of money characters.
QString moneyNumberAtStart(const QString& text) {
    // 元 and 块 are money characters too, so 20块5 comes out whole and is later read as 20.5, not as
    // 20.
    qsizetype end = 0;
    while (end < text.size() && ChineseNumberReader::isMoneyCharacter(text[end])) {
        ++end;
    }
    return text.first(end);
}

// The longest run of characters that `accepts` ending just before `end`.
QString moneyNumberBefore(const QString& text, qsizetype end, bool (*accepts)(QChar)) {
    // For 吃了20块 with `end` at 块, the walk back stops at 了 and gives 20. An empty result means no
    // accepted character stands right before `end`.
    qsizetype start = end;
    while (start > 0 && accepts(text[start - 1])) {
        --start;
    }
    return text.sliced(start, end - start);
}

// After the first summary word ("合计"), up to the first currency name that follows it.
std::optional<QString> tryBothContains(const QString& text, const QStringList& summaries,
                                       const QStringList& currencies) {
    const std::optional<QString> summary = tryContains(text, summaries);
    if (!summary) {
        return std::nullopt;
    }
    // In 一共30块 the word 共 is found, the rest is 30块 and the result is 30. Whether that text is an
    // amount is left to _readAmount.
    const QString rest = text.sliced(text.indexOf(*summary) + summary->size());
    const std::optional<QString> currency = tryContains(rest, currencies);
    if (!currency) {
        return std::nullopt;
    }
    return rest.first(rest.indexOf(*currency));
}

// A day `days` before `today`, from its start, as the UTC instant; calendar days, so a change of
// summer time on the way cannot move it to another day.
QDateTime dayStartUtc(QDate today, int daysBefore) {
    // The day starts in local time and is converted afterwards: in a UTC+8 zone, 10 May with one
    // day before is 9 May 00:00 local, stored as 8 May 16:00 UTC.
    return today.addDays(-daysBefore).startOfDay().toUTC();
}

}  // namespace

// An invalid `today` is replaced by the clock's date, so dayStartUtc has a real day to count from.
// The name tables are filled here once and only read afterwards.
TextToChargeParser::TextToChargeParser(const std::optional<ChargeResponseCategoryList>& categories,
                                       QList<ChatMember> members, QDate today, const QStringList& projects,
                                       const QStringList& shops)
    : _members(std::move(members)), _today(today.isValid() ? today : Clock::instance().now().date()) {
    // Small categories: the third level of the tree; a later one of the same name wins.
    if (categories && categories->list()) {
        for (const ChargeResponseCategoryItem& root : *categories->list()) {
            for (const ChargeResponseCategoryItem& big : root.children().value_or(ImmutableList<ChargeResponseCategoryItem>())) {
                for (const ChargeResponseCategoryItem& small :
                     big.children().value_or(ImmutableList<ChargeResponseCategoryItem>())) {
                    // An empty name would match the start of any segment and so claim a category
                    // nobody mentioned.
                    if (small.categoryName() && !small.categoryName()->isEmpty()) {
                        _categories.add(*small.categoryName(), small);
                    }
                }
            }
        }
    }
    _categories.sort();
    // Used for its keys alone: repeated names are dropped and longer ones come first, which
    // _parseTextWithoutHeaderField relies on when it takes the first key it finds.
    LongestFirstTable<bool> projectTable;
    for (const QString& project : projects) {
        projectTable.add(project, true);
    }
    projectTable.sort();
    _projects = projectTable.keys();
    LongestFirstTable<bool> shopTable;
    for (const QString& shop : shops) {
        shopTable.add(shop, true);
    }
    shopTable.sort();
    _shops = shopTable.keys();
}

QString TextToChargeParser::discardAllPunctuations(const QString& text) {
    QString out = text;
    for (const QString& mark : ChargeParserWords::punctuations()) {
        out.remove(mark);
    }
    return out;
}

// Gives none when `checkFormat` is set and the sentence opens with neither a trigger nor a kind
// word. Otherwise an item is built even if nothing was recognised: an expense of 0 for today, with
// the words after the trigger as memo.
std::optional<ChatMessageChargeItem> TextToChargeParser::tryParse(const QString& sentence, bool checkFormat) {
    // The words of the language in force at the first sentence.
    if (!_timeNames) {
        // A set _timeNames stands for all four members, so they must be filled together.
        _timeNames = ChargeParserWords::timeNames();
        _kindWords = ChargeParserWords::kindWords();
        _shopHeader = ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::shop);
        _projectHeader = ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::project);
    }
    // These members outlive the call. A value left from an earlier sentence would count as already
    // found and keep its field from being read.
    _segments.clear();
    _kind.reset();
    _timeKind.reset();
    _money.reset();
    _category.reset();
    _shop.reset();
    _project.reset();

    QString text = discardLeftPunctuations(sentence);
    if (const std::optional<QString> trigger = tryStartWith(text, ChargeParserWords::triggers())) {
        text = text.sliced(trigger->size());
    } else if (checkFormat) {
        // A spoken sentence must say it is a charge: a kind word stays in and is read below.
        bool startsWithKind = false;
        for (const auto& [kind, words] : _kindWords) {
            startsWithKind = startsWithKind || tryStartWith(text, words).has_value();
        }
        if (!startsWithKind) {
            return std::nullopt;
        }
    }
    // not a catalogue text: the marks that split what the user said.
    static const QRegularExpression punctuation(QStringLiteral("(，|。|？|！)"));
    _segments = text.split(punctuation);
    _removeEmptySegments();
    // Taken before the rounds, because they cut the segments apart and the sentence could not be
    // put together again.
    _desc = discardLeftPunctuations(text);

    // Rounds of attempts, one per field still missing, until a round recognises nothing.
    while (!_segments.isEmpty()) {
        // An attempt is not tied to the field that triggers it; it takes whatever _tryParseOne
        // finds next. With a category 午饭, 昨天午饭20块 loses 昨天 in the first attempt, 午饭 in the next
        // and 20块 in a third, all in one round. The segment is then empty, the loop ends and the
        // memo is cleared.
        bool progressed = false;
        const auto attemptIf = [&](bool missing) {
            if (missing && _tryParseOne()) {
                progressed = true;
            }
        };
        attemptIf(!_kind);
        attemptIf(!_timeKind);
        attemptIf(!_money);
        attemptIf(!_category);
        attemptIf(!_shop);
        attemptIf(!_project);
        attemptIf(true);  // members are never read
        if (!progressed) {
            // Left until nothing else fits, as a name matched in mid-segment could otherwise cut
            // into a shop or project name that is still to be read.
            progressed = _tryParseChargeCategory(true);
        }
        if (!progressed) {
            if (_money) {
                break;
            }
            // Goes from the last segment back, so of several marked amounts the one said last
            // counts. Empty segments are removed only afterwards, which keeps the indexes valid.
            for (qsizetype i = _segments.size() - 1; i >= 0 && !progressed; --i) {
                progressed = _tryParseMoneyByCurrency(i);
            }
            if (!progressed) {
                break;
            }
        }
        _removeEmptySegments();
    }

    // An empty memo when everything was recognised; otherwise the whole sentence.
    QString left = _segments.join(QString());
    left.remove(QLatin1Char(' '));
    if (StringExtension::deepTrim(discardAllPunctuations(left)).isEmpty()) {
        _desc.clear();
    }

    const ChargeTimeKind timeKind = _timeKind.value_or(ChargeTimeKind::now);
    // The custom word names no day of its own, so it gets 0 like now: the item keeps the custom
    // kind but carries today's date.
    const int daysBefore = timeKind == ChargeTimeKind::yestoday ? 1 : timeKind == ChargeTimeKind::beforeYestoday ? 2 : 0;
    ChatMessageChargeItemValues values;
    if (_category) {
        values.categoryIconId = _category->iconId();
        values.categoryKey = _category->categoryKey();
        values.categoryName = _category->categoryName();
    }
    values.chargeDesc = _desc;
    values.chargeKind = _kind.value_or(ChargeKind::expense);
    values.chargeProject = _project;
    values.chargeMoney = _money.value_or(Decimal());
    values.chargeShop = _shop;
    values.chargeUTCTime = dayStartUtc(_today, daysBefore);
    values.chargeTimeKind = timeKind;
    return ChatMessageChargeItemExtension::create(values);
}

// Stops at the first parser that takes text out. Kind goes before category, since a known kind
// narrows the categories allowed, and a name listed both as shop and as project is tried as a shop
// first.
bool TextToChargeParser::_tryParseOne() {
    return _tryParseChargeKind() || _tryParseChargeTime() || _tryParseChargeCategory(false) ||
           _tryParseChargeMoney() ||
           _parseTextField(_shop, _shopHeader, _shops) || _parseTextField(_project, _projectHeader, _projects);
}

bool TextToChargeParser::_tryParseChargeKind() {
    for (QString& segment : _segments) {
        for (const auto& [kind, words] : _kindWords) {
            if (const std::optional<QString> word = tryStartWith(segment, words)) {
                if (!_kind) {
                    _kind = kind;
                }
                // A repeated kind word is consumed too.
                segment = segment.sliced(word->size());
                return true;
            }
        }
    }
    return false;
}

bool TextToChargeParser::_tryParseChargeTime() {
    if (_timeKind) {
        return false;
    }
    for (QString& segment : _segments) {
        // The entries come longest first, so the first word that fits is also the longest one.
        for (const auto& [word, kind] : _timeNames->entries()) {
            if (segment.startsWith(word)) {
                segment = segment.sliced(word.size());
                _timeKind = kind;
                return true;
            }
        }
    }
    return false;
}

// Picks the longest fitting name over all segments, not the first one met. With categories 饮料 and
// 饮料零食, the segments 饮料 and 饮料零食 give 饮料零食 although it comes second; at equal length the earlier
// segment wins.
bool TextToChargeParser::_tryParseChargeCategory(bool contained) {
    if (_categories.isEmpty() || _category) {
        return false;
    }
    const std::pair<QString, ChargeResponseCategoryItem>* candidate = nullptr;
    qsizetype candidateSegment = -1;
    for (qsizetype i = 0; i < _segments.size(); ++i) {
        const QString& segment = _segments[i];
        for (const auto& entry : _categories.entries()) {
            // A kind already read admits only its own categories.
            if (_kind && ChargeResponseCategoryItemExtension::chargeKind(entry.second) != *_kind) {
                continue;
            }
            const bool matches = contained ? segment.contains(entry.first) : segment.startsWith(entry.first);
            if (matches && (candidate == nullptr || candidate->first.size() < entry.first.size())) {
                candidate = &entry;
                candidateSegment = i;
            }
        }
    }
    if (candidate == nullptr) {
        return false;
    }
    QString& segment = _segments[candidateSegment];
    // Serves both ways of matching: for a match at the start the index is 0, for a contained one
    // it is the first occurrence.
    segment.remove(segment.indexOf(candidate->first), candidate->first.size());
    _category = candidate->second;
    // The category settles the kind, so an income category makes the charge an income without any
    // kind word, where the default would be expense.
    _kind = ChargeResponseCategoryItemExtension::chargeKind(candidate->second);
    return true;
}

bool TextToChargeParser::_tryParseChargeMoney() {
    // A stated total goes before single amounts: in 午饭20，合计50块 the money is 50. The result is then
    // false, because the total's text was not taken out and the round has made no progress by it.
    _tryParseChargeSummaryMoney();
    if (_money) {
        return false;
    }
    const QStringList& currencies = ChargeParserWords::currencyNames();
    for (QString& segment : _segments) {
        const std::optional<QString> currency = tryStartWith(segment, currencies);
        const qsizetype start = currency ? currency->size() : 0;
        const QString number = moneyNumberAtStart(segment.sliced(start));
        if (number.isEmpty()) {
            continue;
        }
        const std::optional<Decimal> amount = _readAmount(number);
        // Text such as 1.2.3 or an amount beyond the limit is passed over, and a later segment may
        // still supply the money.
        if (!amount) {
            continue;
        }
        const QString rest = segment.sliced(start + number.size());
        // A currency name is dropped on one side of the number only: behind it when none stood in
        // front.
        segment = currency ? rest : discardCurrencies(rest);
        _money = amount;
        return true;
    }
    return false;
}

// Fills _money without shortening any segment, so a sentence with a total keeps its words as the
// memo.
bool TextToChargeParser::_tryParseChargeSummaryMoney() {
    if (_money) {
        return false;
    }
    for (const QString& segment : _segments) {
        const std::optional<QString> total =
            tryBothContains(segment, ChargeParserWords::summaries(), ChargeParserWords::currencyNames());
        if (!total) {
            continue;
        }
        // The total's text stays in the segment.
        if (const std::optional<Decimal> amount = _readAmount(*total)) {
            _money = amount;
            return true;
        }
    }
    return false;
}

bool TextToChargeParser::_tryParseMoneyByCurrency(qsizetype index) {
    QString& segment = _segments[index];
    const std::optional<QString> currency = tryContains(segment, ChargeParserWords::currencyNames());
    if (!currency) {
        return false;
    }
    const qsizetype at = segment.indexOf(*currency);
    // The number just before the currency name; failing that, its Chinese numerals alone.
    for (const auto accepts : {&ChineseNumberReader::isMoneyCharacter, &ChineseNumberReader::isChineseNumberCharacter}) {
        // The second pass helps when digits run into the numerals: a fifteen-digit order number
        // directly before 五十块 makes one run beyond the amount limit, while 五十 alone gives 50.
        const QString number = moneyNumberBefore(segment, at, accepts);
        if (number.isEmpty()) {
            continue;
        }
        if (const std::optional<Decimal> amount = _readAmount(number)) {
            segment.remove(number + *currency);
            _money = amount;
            return true;
        }
    }
    return false;
}

// `field` is _shop or _project itself, filled in place. A name right behind the header is
// preferred; if no header leads to a known name, the names are searched for anywhere in the
// segments.
bool TextToChargeParser::_parseTextField(std::optional<QString>& field, const QString& header,
                                         const QStringList& keys) {
    if (field) {
        return false;
    }
    for (qsizetype i = 0; i < _segments.size(); ++i) {
        const qsizetype at = _segments[i].indexOf(header);
        if (at < 0) {
            continue;
        }
        const QString before = _segments[i].first(at);
        const QString after = _segments[i].sliced(at + header.size());
        if (!after.isEmpty()) {
            if (const std::optional<QString> match = leftMaxMatch(after, keys)) {
                field = match;
                // Header and name both go, and the text on either side of them is joined, so only
                // unrecognised words remain for the memo check.
                _segments[i] = before + after.sliced(match->size());
                return true;
            }
            continue;
        }
        // The header ends its segment: the value may open the next one.
        const QString next = i + 1 < _segments.size() ? _segments[i + 1] : QString();
        // Without a next segment `next` is empty and leftMaxMatch gives none, which keeps the
        // write to _segments[i + 1] within range.
        if (const std::optional<QString> match = leftMaxMatch(next, keys)) {
            field = match;
            _segments[i] = before;
            _segments[i + 1] = next.sliced(match->size());
            return true;
        }
    }
    return _parseTextWithoutHeaderField(field, keys);
}

bool TextToChargeParser::_parseTextWithoutHeaderField(std::optional<QString>& field, const QStringList& keys) {
    if (field) {
        return false;
    }
    for (QString& segment : _segments) {
        // Longer keys come first, so with 东门超市 and 超市 known, the full name is taken and 东门 is not
        // left behind. An earlier segment still wins over a longer key in a later one.
        for (const QString& key : keys) {
            const qsizetype at = segment.indexOf(key);
            if (at >= 0) {
                field = key;
                segment.remove(at, key.size());
                return true;
            }
        }
    }
    return false;
}

std::optional<Decimal> TextToChargeParser::_readAmount(QStringView text) const {
    return ChineseNumberReader::read(text, ChargeParserWords::currencyNames());
}

// A null QString equals an empty one, so used-up segments go, while one holding only blanks stays.
// Indexes shift here, so it must not run while a parser is walking the segments.
void TextToChargeParser::_removeEmptySegments() {
    _segments.removeAll(QString());
}
