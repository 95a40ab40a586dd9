/*
 * Builds the common body of a searchable picker page and keeps its two row boxes filled. The
 * constructor lays out the app bar, search field, scroll area and footer but adds no rows; a
 * subclass calls populate, which asks its overrides for them. From then on a change of the field's
 * text rebuilds the lower box only, and the row list given to the keys is renewed with it. Hiding
 * the search clears the text, so the same path brings the whole list back.
 */
#include "app/page/ledger/pickers/search_list_page.h"

#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/ledger/pickers/ledger_page_frame.h"
#include "common/ui/dialog/show_dialog.h"
#include "common/ui/icons/material_icons.h"
#include "common/ui/views/outlined_field.h"
#include "common/ui/views/row_keys.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/logger/log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kSearchListIconSize = 22;

// The app bar places its actions at their size hint: a square the finger can hit.
class SearchListButton : public QToolButton {
public:
    explicit SearchListButton(QWidget* parent) : QToolButton(parent) {
        setAutoRaise(true);
        // Inside a constructor the virtual call resolves to this class's own sizeHint, so the size
        // is fixed at 44 by 44.
        setFixedSize(sizeHint());
    }
    QSize sizeHint() const override { return {44, 44}; }
};

QToolButton* searchListIconButton(const QString& name, const QColor& colour, QWidget* parent) {
    auto* button = new SearchListButton(parent);
    const QPixmap glyph = MaterialIcons::pixmap(name, kSearchListIconSize, colour, parent->devicePixelRatioF());
    if (glyph.isNull()) {
        // Without a glyph the button shows a character instead: ✕ for close, ⌕ for any other name.
        button->setText(name == QLatin1String("close") ? QStringLiteral("✕") : QStringLiteral("⌕"));
    } else {
        button->setIcon(QIcon(glyph));
        button->setIconSize(QSize(kSearchListIconSize, kSearchListIconSize));
    }
    return button;
}

}  // namespace

OutlinedField::Look searchFieldOutline(const AppThemeExtension& ext) {
    return {.text = ext.black06, .hint = ext.gray99, .border = ext.grayC7, .focus = ext.blueStandard};
}

SearchListPage::SearchListPage(QString title, bool searchShown, DialogCloser closer, QWidget* parent)
    : QWidget(parent), _closer(std::move(closer)), _searchShown(searchShown) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    _closeButton = searchListIconButton(QStringLiteral("close"), ext.black06, this);
    _closeButton->setObjectName(QStringLiteral("pickerClose"));
    connect(_closeButton, &QToolButton::clicked, this, [this] { _closer.close(); });
    // Made without an icon: its colour depends on the search state, so _paintSearchButton sets it
    // at the end and on each toggle.
    _searchButton = new SearchListButton(this);
    _searchButton->setObjectName(QStringLiteral("pickerSearch"));
    connect(_searchButton, &QToolButton::clicked, this, [this] { setSearchShown(!_searchShown); });
    const LedgerPageFrame::Parts frame =
        LedgerPageFrame::build(this, std::move(title), ext.white, {_searchButton}, _closeButton);
    frame.scroll->setObjectName(QStringLiteral("pickerList"));
    _rowKeys = new RowKeys(frame.scroll);
    QVBoxLayout* column = frame.column;

    _fieldBox = new QWidget(this);
    auto* fieldRow = new QHBoxLayout(_fieldBox);
    fieldRow->setContentsMargins(16, 4, 16, 6);
    // An outlined field with the search icon before the text, labelled and hinted "search".
    const QString search = S::current()->searchListSearch();
    auto* outlined = new OutlinedField(search, search,
                                       MaterialIcons::pixmap(QStringLiteral("search"), 18, ext.gray99, devicePixelRatioF()),
                                       searchFieldOutline(ext), _fieldBox);
    outlined->setObjectName(QStringLiteral("pickerSearchBox"));
    _field = outlined->lineEdit();
    _field->setObjectName(QStringLiteral("pickerSearchField"));
    _field->setClearButtonEnabled(true);
    fieldRow->addWidget(outlined);
    // The root column holds the app bar at 0 and the scroll area at 1, so index 1 puts the field
    // between them, outside the scrolling part.
    frame.root->insertWidget(1, _fieldBox);
    _rowKeys->enterFrom(_field);
    connect(_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        Log::d(QStringLiteral("picker search: ") + text);
        _fillList();
        searchStateChanged();
    });

    std::tie(_favouriteBox, _listBox) = LedgerPageFrame::favouritesAndList(column, ext.grayD8);

    // Added to the root after the scroll area, so a subclass's line stays in place while the list
    // scrolls.
    auto* footerBox = new QWidget(this);
    _footer = new QVBoxLayout(footerBox);
    _footer->setContentsMargins(0, 0, 0, 0);
    frame.root->addWidget(footerBox);

    _fieldBox->setVisible(_searchShown);
    _paintSearchButton();
}

// Hiding with text typed calls searchStateChanged twice, once through the field's change while the
// field is still visible and once at the end; with an empty field only the last call is made. An
// override must stand being called twice.
void SearchListPage::setSearchShown(bool shown) {
    if (shown == _searchShown) {
        return;
    }
    _searchShown = shown;
    if (!shown) {
        // Clearing the text refills the whole list through the field's change.
        _field->clear();
    }
    _fieldBox->setVisible(shown);
    if (shown) {
        _field->setFocus();
    }
    _paintSearchButton();
    searchStateChanged();
}

// Favourites are made here only and are not filtered, so they stay on top whatever is typed.
// Calling this again drops the old rows first.
void SearchListPage::populate() {
    LedgerPageFrame::clear(_favouriteBox);
    _favourites = makeFavouriteRows();
    for (QWidget* row : _favourites) {
        _favouriteBox->addWidget(row);
    }
    _fillList();
}

void SearchListPage::_fillList() {
    LedgerPageFrame::clear(_listBox);
    _rows = makeRows(queryOf(_field->text()));
    for (QWidget* row : _rows) {
        _listBox->addWidget(row);
    }
    // The keys get both boxes as one sequence, in the order shown. This must follow each rebuild,
    // since the rows cleared above are about to be deleted.
    _rowKeys->setRows(_favourites + _rows);
}

void SearchListPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Without the search the keys start on the first row, in sight, not on the sheet where nothing
    // would show them.
    const QWidget* focus = window()->focusWidget();
    // Focus already inside the page is left alone; the keys move only when there is none or it
    // lies outside.
    if (!_searchShown && (focus == nullptr || !isAncestorOf(focus))) {
        _rowKeys->giveKeysTo(_rowKeys->firstRow());
    }
}

void SearchListPage::_paintSearchButton() {
    const AppThemeExtension& ext = getAppThemeExt(this);
    const QPixmap glyph = MaterialIcons::pixmap(QStringLiteral("search"), kSearchListIconSize,
                                                _searchShown ? ext.blueStandard : ext.black06, devicePixelRatioF());
    if (glyph.isNull()) {
        _searchButton->setText(QStringLiteral("⌕"));
    } else {
        _searchButton->setIcon(QIcon(glyph));
        _searchButton->setIconSize(QSize(kSearchListIconSize, kSearchListIconSize));
    }
}

QCoro::Task<void> SearchListPage::showInDialog(QString name, DialogContentBuilder build) {
    BottomDialogOptions options;
    options.name = std::move(name);
    options.initialRateSize = 0.8;
    co_await showBottomDialog(std::move(build), std::move(options));
}
