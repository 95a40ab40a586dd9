/*
 * Shows a searchable list of currencies in a bottom sheet and passes the tapped one to a callback.
 * The constructor builds the field, the scroll area and the favourite rows once; after that each
 * change of the text makes `_fill` rebuild the lower list alone. The function that opens the sheet
 * starts it as a guarded task and does not wait for a choice, so the callback is the only way the
 * result gets out.
 */
#include "app/page/ledger/pickers/currency_list_view.h"

#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/ledger/pickers/currency_exchange_rates_page.h"
#include "app/page/ledger/pickers/ledger_page_frame.h"
#include "app/page/ledger/pickers/search_list_page.h"
#include "app/utils/currency/currency_service.h"
#include "common/ui/dialog/show_dialog.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/runtime/guarded_task.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The sheet leaves this much of the window free above it.
constexpr double kCurrencyListTopGap = 37.33;

}  // namespace

CurrencyListView::CurrencyListView(QStringList favourites, OnSelect onSelect, DialogCloser closer, QWidget* parent)
    : QWidget(parent), _onSelect(std::move(onSelect)), _closer(std::move(closer)) {
    setObjectName(QStringLiteral("currencyListView"));
    const AppThemeExtension& ext = getAppThemeExt(this);
    auto* sheet = new KitPanel(std::nullopt, 24);
    sheet->setFillColor(ext.white);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(sheet);
    auto* root = new QVBoxLayout(sheet);
    root->setContentsMargins(0, 16, 0, 0);
    root->setSpacing(0);
    // The developer sheet's field is labelled and hinted in English in both languages.
    auto* outlined = new OutlinedField(S::current()->devCurrencySearch(), S::current()->devCurrencySearch(), QPixmap(),
                                       searchFieldOutline(ext), sheet);
    _field = outlined->lineEdit();
    _field->setObjectName(QStringLiteral("currencyListSearch"));
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setContentsMargins(16, 0, 16, 8);
    fieldRow->addWidget(outlined);
    root->addLayout(fieldRow);
    auto* scroll = new QScrollArea(sheet);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(true);
    QPalette sheetColour = content->palette();
    sheetColour.setColor(QPalette::Window, ext.white);
    content->setPalette(sheetColour);
    // The viewport gets the same colour as the content, so no strip of another shade shows where
    // the content does not cover it.
    scroll->viewport()->setPalette(sheetColour);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QVBoxLayout* favouriteBox = nullptr;
    // The favourites' box is needed only during construction, but the list's box is kept in a
    // member because `_fill` empties and refills it. It must be set before the first `_fill`.
    std::tie(favouriteBox, _listBox) = LedgerPageFrame::favouritesAndList(column, ext.grayD8);
    // These rows do not depend on the search text and stay in place while the list below is
    // filtered.
    for (const Currency& currency : CurrencyService::instance().findCurrenciesByCode(favourites)) {
        _favourites << _row(currency);
        favouriteBox->addWidget(_favourites.back());
    }
    scroll->setWidget(content);
    root->addWidget(scroll, 1);
    connect(_field, &QLineEdit::textChanged, this, [this] { _fill(); });
    // Connecting the signal does not emit it, so the first, unfiltered list has to be filled by
    // hand.
    _fill();
}

// Takes the raw field text and normalises it here, unlike the rates page's filter, which expects a
// finished query. " Us " becomes "us" and finds both the code "USD" and a name such as "Australian
// Dollar". Chinese names are not searched.
QList<Currency> CurrencyListView::filter(const QList<Currency>& currencies, const QString& text) {
    const QString query = SearchListPage::queryOf(text);
    if (query.isEmpty()) {
        return currencies;
    }
    QList<Currency> kept;
    for (const Currency& currency : currencies) {
        if (currency.name().toLower().contains(query) || currency.code().toLower().contains(query)) {
            kept << currency;
        }
    }
    return kept;
}

void CurrencyListView::_fill() {
    LedgerPageFrame::clear(_listBox);
    // `_rows` holds plain pointers to the widgets just cleared from the box, so both must be
    // emptied together; otherwise `listRows` would hand out rows that are being disposed of.
    _rows.clear();
    for (const Currency& currency : filter(CurrencyService::instance().getAll(), _field->text())) {
        _rows << _row(currency);
        _listBox->addWidget(_rows.back());
    }
}

// The row is created without a parent and gets one when the caller adds it to a layout. The tap
// handler holds a copy of the currency, so it does not depend on the list that was looped over.
QWidget* CurrencyListView::_row(const Currency& currency) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    auto* panel = new KitPanel(std::nullopt, 0);
    panel->setObjectName(QStringLiteral("currencyListRow_") + currency.code());
    panel->setBottomLine(PaletteColor::c_grayF0);
    auto* line = new QHBoxLayout(panel);
    line->setContentsMargins(16, 8, 16, 8);
    line->setSpacing(10);
    line->addWidget(CurrencyExchangeRow::flagView(currency, panel));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* code = new QLabel(currency.code(), panel);
    ext.f_15_black06().applyTo(code);
    texts->addWidget(code);
    auto* name = new QLabel(currency.name(), panel);
    ext.f_12_gray99().applyTo(name);
    texts->addWidget(name);
    line->addLayout(texts, 1);
    auto* symbol = new QLabel(currency.symbol(), panel);
    ext.f_15_black06().applyTo(symbol);
    line->addWidget(symbol);
    return new TapArea(panel, {.onTap = [this, currency] {
                           // The callback runs before the sheet is closed. Without a callback a
                           // tap still closes it.
                           if (_onSelect) {
                               _onSelect(currency);
                           }
                           _closer.close();
                       }});
}

void showCurrencyListBottomSheet(QStringList favourites, CurrencyListView::OnSelect onSelect) {
    BottomDialogOptions options;
    options.name = QStringLiteral("CurrencyListBottomSheet");
    // Nearly the whole window: only a strip above the sheet stays free.
    const PageStack* stack = PageStack::main();
    // A window stack 800 high gives a sheet of 762.67; without a main stack the height falls back
    // to 600.
    options.initialSize = stack != nullptr ? stack->height() - kCurrencyListTopGap : 600.0;
    // The coroutine lambda captures nothing and takes everything as by-value parameters. Its
    // closure is a temporary that is gone after this statement, while the parameters live on in
    // the coroutine's frame until the sheet closes. Captures would dangle after the first
    // suspension.
    startGuarded(
        [](QStringList codes, CurrencyListView::OnSelect select, BottomDialogOptions sheet) -> QCoro::Task<void> {
            co_await showBottomDialog(
                [codes, select](const DialogContext& context) -> QWidget* {
                    return new CurrencyListView(codes, select, context.closer);
                },
                std::move(sheet));
        }(std::move(favourites), std::move(onSelect), std::move(options)),
        QStringLiteral("currency list"));
}
