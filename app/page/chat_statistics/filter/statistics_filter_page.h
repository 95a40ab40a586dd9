#pragma once

#include "app/core/model/statistics_filter_data.h"
#include "app/core/network_api/charge/chat_enums.h"
#include "app/page/chat_statistics/filter/statistics_filter_form.h"
#include "common/ui/dialog/dialog_route.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/operation/operation_value.h"
#include "common/utils/runtime/lifetime.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class ChatRoom;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

// The statistics filter form of a ledger, shown full height in a bottom sheet: amount range, memo,
// members, shop, project, currency, location, payer or receiver, creator, kind and category. It
// closes with `submit` and the new filter (no value: no filter) or `cancel` and the filter it was
// opened with.
class StatisticsFilterPage : public QWidget {
    Q_OBJECT
public:
    // The pickers behind the add buttons; each answers nothing when cancelled. The defaults are
    // the ledger's single-text editor (the ledger's stored list left alone) and the currency list.
    struct Pickers {
        std::function<QCoro::Task<std::optional<QString>>(ChargePanelAboveOption option)> editText;
        std::function<QCoro::Task<std::optional<QString>>(QString roomCurrency)> pickCurrency;
    };

    StatisticsFilterPage(std::shared_ptr<ChatRoom> room, std::optional<StatisticsFilterData> filter,
                         DialogCloser closer = {}, QWidget* parent = nullptr);
    StatisticsFilterPage(std::shared_ptr<ChatRoom> room, std::optional<StatisticsFilterData> filter,
                         DialogCloser closer, Pickers pickers, QWidget* parent = nullptr);

    StatisticsFilterForm& form() { return _form; }
    QLineEdit* minMoneyInput() const { return _minMoney; }
    QLineEdit* maxMoneyInput() const { return _maxMoney; }
    QLineEdit* descInput() const { return _desc; }
    QScrollArea* body() const { return _scroll; }
    // The chip of `section` ("member", "shop", "project", "currency", "location", "cashier", "creator",
    // "kind", "categoryBig", "category") whose label or key is `text`, or nullptr.
    QWidget* chip(const QString& section, const QString& text) const;
    // The add button of "shop", "project" or "currency".
    QWidget* addButton(const QString& section) const;

    // The three ways out; `result` holds the last one.
    void submit();
    void reset();
    void cancel();
    const std::optional<OperationValue<StatisticsFilterData>>& result() const { return _result; }

    // Builds the chip sections again from the form.
    void rebuild();

    // Opens the add buttons' pickers (the tap on a plus).
    void addText(ChargePanelAboveOption option);
    void addCurrency();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The empty area above and the form's body share the height the header and the buttons leave.
    void resizeEvent(QResizeEvent* event) override;

private:
    void _build();
    void _finish(OperationValue<StatisticsFilterData> value);
    void _readInputs();
    QWidget* _sectionLabel(const QString& text, QWidget* trailing = nullptr);
    QWidget* _textChips(const QString& section, const QStringList& texts, const std::optional<QString>& chosen,
                        const std::function<void(const QString&)>& tap);
    QWidget* _memberChips(const QString& section, const std::function<bool(qint64)>& chosen,
                          const std::function<void(qint64)>& tap);
    QWidget* _currencyChips();
    QWidget* _locationChips();
    QWidget* _categories();
    // The plus button of a section, named "add:<section>".
    QWidget* _addButton(const QString& section, std::function<void()> onTap);
    QWidget* _tappable(const QString& section, const QString& key, QWidget* chip, std::function<void()> tap);
    // The action of a chip whose tap changes the form: `tap`, then the sections built again.
    std::function<void()> _choosing(std::function<void()> tap);
    void _splitHeight();

    std::shared_ptr<ChatRoom> _room;
    StatisticsFilterForm _form;
    DialogCloser _closer;
    Pickers _pickers;
    std::optional<OperationValue<StatisticsFilterData>> _result;
    QLineEdit* _minMoney = nullptr;
    QLineEdit* _maxMoney = nullptr;
    QLineEdit* _desc = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _above = nullptr;
    QWidget* _header = nullptr;
    QWidget* _bottom = nullptr;
    QWidget* _chips = nullptr;
    QVBoxLayout* _bodyColumn = nullptr;
    QWidget* _focusSink = nullptr;
    Lifetime _life;
};

// Opens the filter form of `room` full height in a bottom sheet (a centred dialog on tablets);
// the form's result, or nothing when the sheet was closed otherwise.
QCoro::Task<std::optional<OperationValue<StatisticsFilterData>>> showStatisticsFilterDialog(
    std::shared_ptr<ChatRoom> room, std::optional<StatisticsFilterData> filter);
