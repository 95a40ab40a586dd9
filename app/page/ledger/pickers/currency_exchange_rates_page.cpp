/*
 * Builds the rows of a currency picker and runs the dialog that shows them. The left-out codes and
 * the search text decide which currencies appear, `_row` wraps each one in a CurrencyExchangeRow,
 * and a tap runs the page's select callback before it closes the dialog. The dialog function waits
 * for that closing and returns what the callback left in a shared slot. Rate texts and the footer
 * date come from a CommonController, looked up in the service registry when none is given, and
 * stay blank without one.
 */
#include "app/page/ledger/pickers/currency_exchange_rates_page.h"

#include "app/core/controller/common_controller.h"
#include "app/core/network_api/charge/chat_enums.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/utils/currency/currency_service.h"
#include "app/utils/currency/currency_utils.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/convert/value_convert.h"
#include "common/utils/datetime/date_time_util.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/runtime/service_registry.h"

#include <QGlyphRun>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextLayout>
#include <QVBoxLayout>

#include <memory>

namespace {

// The result can be null when nothing is registered, so `formatExchangeRate` and `footerText` both
// check for it.
CommonController* currencyPickerCommon(CommonController* given) {
    return given != nullptr ? given : ServiceRegistry::instance().find<CommonController>();
}

// Whether every character of `text` has a glyph in `font` or in a font Qt falls back to (a missing
// one is glyph 0, drawn as an empty box).
bool currencyPickerDrawable(const QString& text, const QFont& font) {
    // Glyph runs exist only for laid-out lines: without a created line the loop below would see
    // nothing and call every text drawable. An empty text has no missing glyph either and gives
    // true.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (const quint32 glyph : run.glyphIndexes()) {
            if (glyph == 0) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// A picture wins over the emoji. The caller gets a widget that already has a fixed width,
// whichever of the two it is.
QWidget* CurrencyExchangeRow::flagView(const Currency& currency, QWidget* parent) {
    const CurrencyFlag flag = CurrencyUtils::flagOf(currency);
    if (flag.imageAsset) {
        UrlImageOptions options;
        options.url = *flag.imageAsset;
        options.width = CurrencyFlag::kImageWidth;
        options.height = CurrencyFlag::kImageWidth;
        options.fit = BoxFit::contain;
        options.showProgress = false;
        auto* image = new UrlImage(options, parent);
        image->setFixedSize(CurrencyFlag::kImageWidth, CurrencyFlag::kImageWidth);
        return image;
    }
    auto* emoji = new QLabel(flag.emoji, parent);
    QFont font = emoji->font();
    font.setPixelSize(CurrencyFlag::kEmojiPixelSize);
    emoji->setFont(font);
    // Emoji differ in their natural width; a fixed one keeps the titles of emoji rows starting at
    // the same place.
    emoji->setFixedWidth(40);
    return emoji;
}

// The currency and the options are moved into members before the body runs, so the body must read
// `_currency` and `_options`, not the emptied parameters. `onTap` stays a parameter until the last
// statement moves it into the tap area.
CurrencyExchangeRow::CurrencyExchangeRow(Currency currency, std::function<void()> onTap, Options options,
                                         QWidget* parent)
    : QWidget(parent), _currency(std::move(currency)), _options(std::move(options)) {
    setObjectName(QStringLiteral("currencyRow_") + _currency.code());
    const AppThemeExtension& ext = getAppThemeExt(this);
    // Settled once, while the row is built: a later change of language does not reorder the title
    // of an existing row.
    const bool chinese = _options.chinese.value_or(LocaleMessages::isCurrentZh());
    auto* panel = new KitPanel(std::nullopt, 0);
    panel->setBottomLine(PaletteColor::c_grayF0);
    auto* line = new QHBoxLayout(panel);
    line->setContentsMargins(_options.padding, 8, _options.padding, 8);
    line->setSpacing(10);
    line->addWidget(flagView(_currency, panel));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(titleText(_currency, chinese), panel);
    title->setObjectName(QStringLiteral("currencyTitle"));
    ext.f_15_black06().applyTo(title);
    texts->addWidget(title);
    auto* subtitle = new QLabel(subtitleText(_currency), panel);
    subtitle->setObjectName(QStringLiteral("currencySubtitle"));
    // The label's own text width no longer counts in the layout. A long pair of names is cut to
    // the space between flag and symbol and cannot widen the row.
    subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ext.f_12_gray99().applyTo(subtitle);
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    auto* symbol = new QLabel(panel);
    symbol->setObjectName(QStringLiteral("currencySymbol"));
    symbol->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The style has to be applied before the symbol is chosen, because the glyph test below asks
    // for this label's font.
    ext.f_15_black06().applyTo(symbol);
    // Departure: the code when no installed font can draw the symbol, not the symbol: it would show as an
    // empty box.
    symbol->setText(currencyPickerDrawable(_currency.symbol(), symbol->font()) ? _currency.symbol() : _currency.code());
    right->addWidget(symbol);
    if (_options.showExchangeRate) {
        auto* rate = new QLabel(formatExchangeRate(_currency.code()), panel);
        rate->setObjectName(QStringLiteral("currencyRate"));
        rate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ext.f_12_gray99().applyTo(rate);
        right->addWidget(rate);
    }
    line->addLayout(right);
    if (_options.chevron) {
        auto* arrow = new UrlImage(UrlImageOptions{.url = QStringLiteral("assets/images/arrow_r.png"),
                                                   .width = 16,
                                                   .height = 16,
                                                   .showProgress = false},
                                   panel);
        arrow->setFixedSize(16, 16);
        line->addWidget(arrow);
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new TapArea(panel, {.onTap = std::move(onTap)}, this));
}

// A missing and an empty short name count as the same case, so the title carries no stray space.
QString CurrencyExchangeRow::titleText(const Currency& currency, bool chinese) {
    const QString shortName = currency.codeCn().value_or(QString());
    if (shortName.isEmpty()) {
        return currency.code();
    }
    return chinese ? shortName + QLatin1Char(' ') + currency.code() : currency.code() + QLatin1Char(' ') + shortName;
}

QString CurrencyExchangeRow::subtitleText(const Currency& currency) {
    const QString chineseName = currency.nameCn().value_or(QString());
    return chineseName.isEmpty() ? currency.name() : currency.name() + QLatin1Char(' ') + chineseName;
}

// Supplies the row's own controller and base to the static form; `code` need not be the currency
// the row shows.
QString CurrencyExchangeRow::formatExchangeRate(const QString& code) const {
    return formatExchangeRate(currencyPickerCommon(_options.common), _options.base, code);
}

QString CurrencyExchangeRow::formatExchangeRate(const CommonController* common, const QString& base,
                                                const QString& code) {
    if (common == nullptr) {
        return {};
    }
    // The quoted currency goes first and the base second; swapped, the text would show the inverse
    // relation. Three decimals are kept even when they are zeros, so 12.5 reads "12.500".
    const std::optional<Decimal> rate = common->getExchangeRate(code, base);
    return rate ? rate->toFixed(3) : QString();
}

// The base class reads `options.searchShown` before the options are moved into the member. `_main`
// is then computed from `_options.leaveOut`, so `_options` must stay declared ahead of `_main` in
// the class.
CurrencyExchangeRatesPage::CurrencyExchangeRatesPage(OnSelect onSelect, Options options, DialogCloser closer,
                                                     QWidget* parent)
    : SearchListPage(ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::currency), options.searchShown,
                     std::move(closer), parent),
      _onSelect(std::move(onSelect)),
      _options(std::move(options)),
      _main(mainListWithout(_options.leaveOut)) {
    setObjectName(QStringLiteral("currencyExchangeRatesPage"));
    // The label must exist before `searchStateChanged` runs below, since that dereferences it. The
    // date is read once here and does not follow a later update of the rates.
    _footerLabel = new QLabel(footerText(currencyPickerCommon(nullptr)), this);
    _footerLabel->setObjectName(QStringLiteral("currencyFooter"));
    _footerLabel->setAlignment(Qt::AlignCenter);
    _footerLabel->setContentsMargins(0, 8, 0, 12);
    getAppThemeExt(this).f_12_gray99().applyTo(_footerLabel);
    footer()->addWidget(_footerLabel);
    // Both calls belong at the end of this constructor: during the base constructor virtual calls
    // would not reach this class's overrides, and those need `_options`, `_main` and the footer
    // label to be set.
    populate();
    searchStateChanged();
}

QList<Currency> CurrencyExchangeRatesPage::mainListWithout(const QStringList& leaveOut) {
    QList<Currency> all = CurrencyService::instance().getAll();
    QStringList upper;
    for (const QString& code : leaveOut) {
        upper << code.toUpper();
    }
    // Only the left-out codes were upper-cased; the table's codes are compared as they stand. With
    // `leaveOut` holding "usd", the entry "USD" goes. The removal works on the local list.
    all.removeIf([&upper](const Currency& currency) { return upper.contains(currency.code()); });
    return all;
}

// The query must arrive in lower case, since only the currency's texts are lowered here: "us"
// finds the code "USD", while "US" would find nothing. A missing Chinese name simply does not
// match.
QList<Currency> CurrencyExchangeRatesPage::filter(const QList<Currency>& currencies, const QString& query) {
    if (query.isEmpty()) {
        return currencies;
    }
    const auto has = [&query](const std::optional<QString>& text) {
        return text && text->toLower().contains(query);
    };
    QList<Currency> kept;
    for (const Currency& currency : currencies) {
        if (has(currency.name()) || has(currency.code()) || has(currency.nameCn()) || has(currency.codeCn())) {
            kept << currency;
        }
    }
    return kept;
}

QString CurrencyExchangeRatesPage::footerText(const CommonController* common) {
    QString date;
    const std::optional<ExchangeRateTable> table = common != nullptr ? common->exchangeRates() : std::nullopt;
    if (table && table->date) {
        // The table's date is a number in text form. Parsing it first rejects text that is no
        // number, and cutting toward zero drops a fraction without raising the value:
        // "1715817600.9" becomes "1715817600". If any step fails, the label and colon are shown
        // with nothing after them.
        const std::optional<Decimal> number = Decimal::parse(*table->date);
        if (number) {
            const QString digits = number->toFixed(0, Rounding::towardZero);
            date = DateTimeUtil::formatDateString(toDateTime(digits));
        }
    }
    return S::current()->currencyUpdatedAt() + QStringLiteral(": ") + date;
}

QList<QWidget*> CurrencyExchangeRatesPage::makeFavouriteRows() {
    QList<QWidget*> rows;
    // Looked up in the service and not in `_main`, because the dialog leaves these same codes out
    // of `_main`.
    for (const Currency& currency : CurrencyService::instance().findCurrenciesByCode(_options.favourites)) {
        rows << _row(currency);
    }
    return rows;
}

// Each query filters the whole of `_main`, which does not change after construction, so shortening
// the search text brings rows back.
QList<QWidget*> CurrencyExchangeRatesPage::makeRows(const QString& query) {
    QList<QWidget*> rows;
    for (const Currency& currency : filter(_main, query)) {
        rows << _row(currency);
    }
    return rows;
}

void CurrencyExchangeRatesPage::searchStateChanged() {
    _footerLabel->setVisible(_options.showExchangeRate && !isSearchShown());
}

// The tap handler keeps its own copy of the currency, as the reference passed in belongs to a loop
// that has ended by the time of a tap. Language and controller are left unset, so the row uses the
// current language and the registered controller.
QWidget* CurrencyExchangeRatesPage::_row(const Currency& currency) {
    CurrencyExchangeRow::Options options;
    options.base = _options.base;
    options.showExchangeRate = _options.showExchangeRate;
    return new CurrencyExchangeRow(currency,
                                   [this, currency] {
                                       // The choice is reported before the dialog closes, because
                                       // the code awaiting the dialog reads the choice once it has
                                       // closed.
                                       if (_onSelect) {
                                           _onSelect(currency);
                                       }
                                       closeDialog();
                                   },
                                   options);
}

// The strings are taken by value so that they live in the coroutine's frame while it is suspended.
QCoro::Task<std::optional<OperationValue<QString>>> showCurrencyExchangeRatesDialog(QString base,
                                                                                    std::optional<QString> current,
                                                                                    bool showExchangeRate) {
    // Shared between this coroutine and the select callback, which may be copied along with the
    // page's arguments. It stays none unless a row is tapped.
    auto chosen = std::make_shared<std::optional<OperationValue<QString>>>();
    QStringList favourites{base};
    // With base "CNY" and current "CNY" there is one favourite; with current "USD" there are two,
    // the base first.
    if (current && *current != base) {
        favourites << *current;
    }
    CurrencyExchangeRatesPage::Options page;
    page.base = base;
    page.favourites = favourites;
    // The same codes are left out of the main list, so a currency on top does not appear again
    // below.
    page.leaveOut = favourites;
    page.showExchangeRate = showExchangeRate;
    co_await SearchListPage::showInDialog(
        QStringLiteral("CurrencyExchangeRatesDialog"),
        [chosen, page](const DialogContext& context) -> QWidget* {
            return new CurrencyExchangeRatesPage(
                [chosen](const Currency& currency) {
                    *chosen = OperationValue<QString>{OperationEnum::submit, currency.code().toUpper()};
                },
                page, context.closer);
        });
    co_return *chosen;
}
