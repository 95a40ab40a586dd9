#pragma once

#include "common/ui/dialog/dialog_route.h"
#include "common/ui/views/outlined_field.h"
#include "common/ui/widget_style/widget_style.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class AppThemeExtension;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class RowKeys;

// The outline of the pickers' labelled search field, taking the theme's blue while it has the focus.
OutlinedField::Look searchFieldOutline(const AppThemeExtension& ext);

// The page of a searchable picker in the bottom dialog: an app bar with a close button and a search
// toggle, the search field while search is on (outlined, with the search icon, the label and hint
// "search"), then one scrolling list of the favourite rows, a divider and the rows matching the search
// text. A subclass supplies the rows and calls `populate` once its data is ready; a row's tap hands
// its item to the caller and closes the dialog. By the keys the rows are reached by Tab and by the
// arrows (Down from the search field to the first row).
class SearchListPage : public QWidget {
    Q_OBJECT
public:
    SearchListPage(QString title, bool searchShown, DialogCloser closer, QWidget* parent = nullptr);

    bool isSearchShown() const { return _searchShown; }
    // On: the field shows and takes the focus. Off: its text is cleared and the whole list is back.
    void setSearchShown(bool shown);
    QLineEdit* searchField() const { return _field; }
    QToolButton* searchButton() const { return _searchButton; }
    QToolButton* closeButton() const { return _closeButton; }
    // The rows shown below the divider, in order.
    const QList<QWidget*>& listRows() const { return _rows; }
    const QList<QWidget*>& favouriteRows() const { return _favourites; }

    // Shows a picker page made by `build` in the bottom dialog at 0.8 of the window height; ends
    // when the dialog is gone.
    static QCoro::Task<void> showInDialog(QString name, DialogContentBuilder build);

    // The trimmed lower-case form of a search text that every filter compares with.
    static QString queryOf(const QString& text) { return text.trimmed().toLower(); }

protected:
    // Builds the favourite rows and the list for the current search text.
    void populate();
    // Closes the dialog; the chosen item reached the caller through its callback first.
    void closeDialog() const { _closer.close(); }
    // Where a subclass puts a line under the list (the rates' date).
    QVBoxLayout* footer() const { return _footer; }

    virtual QList<QWidget*> makeFavouriteRows() = 0;
    // Rows for a query (trimmed, lower case; empty: every row).
    virtual QList<QWidget*> makeRows(const QString& query) = 0;
    // After the search field showed, hid or changed.
    virtual void searchStateChanged() {}
    void showEvent(QShowEvent* event) override;

private:
    void _fillList();
    void _paintSearchButton();

    DialogCloser _closer;
    bool _searchShown;
    QToolButton* _closeButton = nullptr;
    QToolButton* _searchButton = nullptr;
    QWidget* _fieldBox = nullptr;
    QLineEdit* _field = nullptr;
    QVBoxLayout* _favouriteBox = nullptr;
    QVBoxLayout* _listBox = nullptr;
    QVBoxLayout* _footer = nullptr;
    QList<QWidget*> _favourites;
    QList<QWidget*> _rows;
    RowKeys* _rowKeys = nullptr;
};
