#pragma once

#include "app/core/model/statistics_filter_data.h"

#include <QWidget>

#include <functional>
#include <optional>

class ChargeOverviewController;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QToolButton;
class SummaryBox;

// The top of the statistics screens: the shown range with previous, next and today, the filter
// button, the range-type selector, the expense and income totals and (optionally) the balance.
// It keeps no state: it reads the controller, and every change it makes ends in a forced reload.
class StatisticsHeader : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool showBalance = true;
        // The filter form; answers the new filter (none: reset), or nothing when it was not submitted.
        // Unset: the ledger's statistics filter form.
        std::function<void(std::function<void(std::optional<StatisticsFilterData>)>)> editFilter;
    };

    StatisticsHeader(ChargeOverviewController* controller, Options options, QWidget* parent = nullptr);

    static bool isRangeAll(const ChargeOverviewController& controller);
    static bool showNextOrPreviousButton(const ChargeOverviewController& controller);
    // Range `day` on another calendar day than today.
    static bool showTodayButton(const ChargeOverviewController& controller);

    // What the header shows, for tests and the screens around it.
    QString rangeText() const;
    QString expenseLabel() const;
    QString expenseMoney() const;
    // The font size (px) the expense amount was last painted at.
    double expenseMoneySize() const;
    QString incomeLabel() const;
    QString incomeMoney() const;
    QString balanceText() const;
    int filterBadge() const;
    QToolButton* rangeButton() const { return _range; }
    QToolButton* previousButton() const { return _previous; }
    QToolButton* nextButton() const { return _next; }
    QToolButton* todayButton() const { return _today; }
    QToolButton* filterButton() const { return _filter; }
    // The filter button as shown: inside its badge while the filter sets something.
    QWidget* filterBox() const { return _filterBox; }
    QButtonGroup* rangeTypes() const { return _types; }

    // Reads the controller again.
    void refresh();

protected:
    void changeEvent(QEvent* event) override;
    // The range strip's keys: its segments are one Tab stop, the arrows move among them.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _pickRange();
    void _chooseType(int index);
    // Makes segment `index` the strip's one Tab stop.
    void _makeTypeStop(int index);
    void _reload();
    // Puts the filter button into a badge showing `badge`, or alone when it is empty.
    void _wrapFilter(const QString& badge);

    ChargeOverviewController* _controller;
    Options _options;
    QToolButton* _range = nullptr;
    QToolButton* _previous = nullptr;
    QToolButton* _next = nullptr;
    QToolButton* _today = nullptr;
    QToolButton* _filter = nullptr;
    QWidget* _filterBox = nullptr;
    QHBoxLayout* _filterSlot = nullptr;
    QButtonGroup* _types = nullptr;
    QHBoxLayout* _typeRow = nullptr;
    SummaryBox* _expense = nullptr;
    SummaryBox* _income = nullptr;
    QLabel* _balance = nullptr;
    bool _refreshing = false;
};
