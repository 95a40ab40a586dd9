/*
 * Keeps the choices of a statistics filter as separate fields and turns them back into filter
 * data. The constructor unpacks the opening filter, the tap methods toggle single fields, and
 * build packs the fields together again. Kind, big category and small category form a chain: a tap
 * on a higher one clears those below it, and choosing a small one sets its big one as well. The
 * typed texts are plain public fields, so the owner has to fill them in before it calls build.
 */
#include "app/page/chat_statistics/filter/statistics_filter_form.h"

#include "app/core/room/chat_room.h"
#include "app/core/model/chat/chat_message_charge_item.h"

StatisticsFilterForm::Offer StatisticsFilterForm::offerOf(const ChatRoom& room) {
    Offer offer;
    offer.shops = room.getListValues(QStringLiteral("shop"));
    offer.projects = room.getListValues(QStringLiteral("project"));
    offer.currencies = room.getCurrencyList();
    offer.roomCurrency = room.currency().code().value_or(QString());
    offer.members = room.members();
    offer.categories = room.categories();
    return offer;
}

StatisticsFilterForm::StatisticsFilterForm(Offer offer, std::optional<StatisticsFilterData> inFilter)
    : _offer(std::move(offer)), _inFilter(std::move(inFilter)) {
    if (!_inFilter) {
        return;
    }
    const StatisticsFilterData& f = *_inFilter;
    minMoneyText = moneyText(f.minMoney());
    maxMoneyText = moneyText(f.maxMoney());
    descText = f.desc().value_or(QString());
    _shop = f.shop();
    _project = f.project();
    _currency = f.currency();
    if (f.members()) {
        for (const qint64 id : *f.members()) {
            _members.append(id);
        }
    }
    _cashierId = f.cashierId();
    _creatorId = f.creatorId();
    _categoryBig = f.categoryBig();
    _category = f.category();
    // The small category's own kind wins over the stored one, so the kind shown and the tree
    // listed fit the category.
    _chargeKind = _category ? std::optional<ChargeKind>(ChargeResponseCategoryItemExtension::chargeKind(*_category))
                            : f.chargeKind();
    if (f.chargeLocation()) {
        _address = LocationResultExtension::getMapEntries(*f.chargeLocation());
        // Starts with the whole address chosen: three parts give 3. Without a location the count
        // keeps its initial -1, and no chip index lies below that.
        _addressSelectedCount = int(_address->size());
    }
}

QString StatisticsFilterForm::moneyText(const std::optional<Money>& money) {
    return money ? decimalNumberText(*money) : QString();
}

void StatisticsFilterForm::tapMember(qint64 id) {
    // removeOne tells whether the id was in the list, so one call is both the test and the
    // removal.
    if (!_members.removeOne(id)) {
        _members.append(id);
    }
}

void StatisticsFilterForm::tapCashier(qint64 id) {
    _cashierId = _cashierId == id ? std::nullopt : std::optional<qint64>(id);
}

void StatisticsFilterForm::tapCreator(qint64 id) {
    _creatorId = _creatorId == id ? std::nullopt : std::optional<qint64>(id);
}

void StatisticsFilterForm::_toggleText(std::optional<QString>& chosen, const QString& text) {
    // An absent choice equals no text, not even an empty one, so the first tap chooses and a
    // second tap on the same text clears.
    chosen = chosen == text ? std::nullopt : std::optional<QString>(text);
}

namespace {

// The stored texts, then the opening filter's text when it is not among them.
QStringList filterTextChips(QStringList texts, const std::optional<QString>& carried) {
    // Without this, a filter text that is missing from the ledger's list would have no chip to tap
    // off.
    if (carried && !texts.contains(*carried)) {
        texts.append(*carried);
    }
    return texts;
}

void appendChosen(QStringList& list, std::optional<QString>& chosen, const QString& text) {
    // A text already in the list gets no second chip but is still chosen. Unlike a tap, adding the
    // chosen text again does not clear it.
    if (!list.contains(text)) {
        list.append(text);
    }
    chosen = text;
}

}  // namespace

QStringList StatisticsFilterForm::shopChips() const {
    // The opening filter is asked, not the current choice, so its chip stays on show after being
    // tapped off.
    return filterTextChips(_offer.shops, _inFilter ? _inFilter->shop() : std::nullopt);
}

QStringList StatisticsFilterForm::projectChips() const {
    return filterTextChips(_offer.projects, _inFilter ? _inFilter->project() : std::nullopt);
}

void StatisticsFilterForm::tapShop(const QString& text) {
    _toggleText(_shop, text);
}

void StatisticsFilterForm::tapProject(const QString& text) {
    _toggleText(_project, text);
}

void StatisticsFilterForm::addShop(const QString& text) {
    appendChosen(_offer.shops, _shop, text);
}

void StatisticsFilterForm::addProject(const QString& text) {
    appendChosen(_offer.projects, _project, text);
}

QStringList StatisticsFilterForm::currencyChips() const {
    QStringList chips = _offer.currencies;
    // The empty text gets no chip of its own, because the ledger currency's chip stands for it.
    if (_currency && !_currency->isEmpty() && !chips.contains(*_currency)) {
        chips.append(*_currency);
    }
    return chips;
}

bool StatisticsFilterForm::currencySelected(const QString& code) const {
    if (!_currency) {
        return false;
    }
    // The ledger's currency has two forms, its code and the empty text, and its chip counts as
    // selected for both.
    return *_currency == code || (code == _offer.roomCurrency && _currency->isEmpty());
}

void StatisticsFilterForm::tapCurrency(const QString& code) {
    if (currencySelected(code)) {
        _currency.reset();
    } else {
        // The ledger's own currency goes out as the empty text.
        _currency = code == _offer.roomCurrency ? QString(QLatin1String("")) : code;
    }
}

void StatisticsFilterForm::addCurrency(const QString& code) {
    appendChosen(_offer.currencies, _currency, code);
}

void StatisticsFilterForm::tapAddress(int index) {
    if (!_address || index < 0 || index >= _address->size()) {
        return;
    }
    // A tap on part i chooses parts 0 to i, and a tap on the last chosen part drops just that one.
    // With 3 chosen, index 2 gives 2 and index 0 gives 1.
    _addressSelectedCount = _addressSelectedCount == index + 1 ? index : index + 1;
}

QList<ChargeResponseCategoryItem> StatisticsFilterForm::bigCategories() const {
    QList<ChargeResponseCategoryItem> out;
    if (!_chargeKind || !_offer.categories) {
        return out;
    }
    const auto root = ChargeResponseCategoryListExtension::getChargeKindCategories(*_offer.categories, _chargeKind);
    if (root && root->children()) {
        for (const auto& big : *root->children()) {
            out.append(big);
        }
    }
    return out;
}

void StatisticsFilterForm::tapKind(ChargeKind kind) {
    _chargeKind = _chargeKind == kind ? std::nullopt : std::optional<ChargeKind>(kind);
    // Categories hang under one kind, so a choice made under the former kind is dropped, also when
    // the kind is tapped off.
    _categoryBig.reset();
    _category.reset();
}

bool StatisticsFilterForm::_sameCategory(const std::optional<ChargeResponseCategoryItem>& a,
                                         const ChargeResponseCategoryItem& b) {
    // Only the keys count, so an item from the opening filter matches the tree's item even if its
    // other fields differ.
    return a && a->categoryKey() == b.categoryKey();
}

void StatisticsFilterForm::tapCategoryBig(const ChargeResponseCategoryItem& big) {
    _categoryBig = _sameCategory(_categoryBig, big) ? std::nullopt : std::optional(big);
    _category.reset();
}

void StatisticsFilterForm::tapCategory(const ChargeResponseCategoryItem& small, const ChargeResponseCategoryItem& parent) {
    if (_sameCategory(_category, small)) {
        // The big category stays chosen, so the filter widens by one step instead of losing its
        // category.
        _category.reset();
        return;
    }
    _category = small;
    _categoryBig = parent;
}

std::optional<StatisticsFilterData> StatisticsFilterForm::build() const {
    const auto amount = [](const QString& text) -> std::optional<Money> {
        return text.trimmed().isEmpty() ? std::nullopt : Decimal::parse(QStringView(text).trimmed());
    };
    std::optional<LocationResult> location;
    // Both 0 and the initial -1 leave the location out of the filter.
    if (_address && _addressSelectedCount > 0) {
        nlohmann::ordered_json parts = nlohmann::ordered_json::object();
        for (int i = 0; i < _addressSelectedCount && i < _address->size(); ++i) {
            parts[_address->at(i).first.toStdString()] = _address->at(i).second.toStdString();
        }
        location = LocationResult::fromCache(parts);
    }
    const StatisticsFilterData filter([&](StatisticsFilterDataBuilder& b) {
        b.minMoney() = amount(minMoneyText);
        b.maxMoney() = amount(maxMoneyText);
        b.desc() = descText;
        b.shop() = _shop;
        b.project() = _project;
        b.currency() = _currency;
        b.members() = ImmutableList<qint64>(std::vector<qint64>(_members.begin(), _members.end()));
        b.creatorId() = _creatorId;
        b.cashierId() = _cashierId;
        b.categoryBig() = _categoryBig;
        b.categoryBigKey() = _categoryBig ? _categoryBig->categoryKey() : std::nullopt;
        b.category() = _category;
        b.categoryKey() = _category ? _category->categoryKey() : std::nullopt;
        b.chargeKind() = _chargeKind;
        b.chargeLocation() = location;
    });
    // Some fields, such as the members, are set even when they are empty, so the finished filter
    // is asked whether a condition is left.
    if (!StatisticsFilterDataExtension::hasValue(filter)) {
        return std::nullopt;
    }
    return filter;
}
