#pragma once

#include "app/utils/currency/currency.h"
#include "common/ui/dialog/dialog_route.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLineEdit;
class QVBoxLayout;

// The developer toolbox's plain currency list: a search field, the favourite currencies, a divider
// and every currency whose English name or code holds the search text (favourites included). A tap
// hands the currency to the caller and closes the sheet.
class CurrencyListView : public QWidget {
    Q_OBJECT
public:
    using OnSelect = std::function<void(const Currency& currency)>;

    CurrencyListView(QStringList favourites, OnSelect onSelect, DialogCloser closer = {}, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return _field; }
    const QList<QWidget*>& favouriteRows() const { return _favourites; }
    const QList<QWidget*>& listRows() const { return _rows; }

    // The currencies whose English name or code, in lower case, contain the trimmed lower-case text.
    static QList<Currency> filter(const QList<Currency>& currencies, const QString& text);

private:
    QWidget* _row(const Currency& currency);
    void _fill();

    OnSelect _onSelect;
    DialogCloser _closer;
    QLineEdit* _field = nullptr;
    QVBoxLayout* _listBox = nullptr;
    QList<QWidget*> _favourites;
    QList<QWidget*> _rows;
};

// Opens the list in a sheet that takes nearly the whole window height; the choice reaches the caller
// through `onSelect`.
void showCurrencyListBottomSheet(QStringList favourites, CurrencyListView::OnSelect onSelect);
