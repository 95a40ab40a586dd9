#pragma once

#include "app/page/chat_statistics/aa_share/aa_share_content.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class UserFormSubmitButton;
class QVBoxLayout;

// The settlement tab of the statistics screen: the mode selector, one block of figures per member
// with their balance, and in pay-first mode the transfer plan. Figures drill down into the list of
// charges behind them; a balance or a transfer turns into a charge that settles it.
class ChatRoomStatisticsAAShare : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        // The list of charges behind a figure; none (a sheet) leaves the figures inert.
        std::function<void(const StatisticsFilterData&)> drillDown;
        // Opens the charge sheet with a prepared charge.
        std::function<void(const ChatMessageChargeItem&)> addCharge;
        // The statistics screen's pay-first flag: kept by the screen across range changes.
        std::shared_ptr<std::optional<bool>> showPayFirst;
    };

    ChatRoomStatisticsAAShare(std::shared_ptr<ChatRoom> room, Hooks hooks, QWidget* parent = nullptr);

    // The chart answer of the current range; none while it loads.
    void setCharts(const std::optional<ChargeOverviewResponseCharts>& charts);
    AAShareMode mode() const { return _mode; }
    void setMode(AAShareMode mode);
    const AAShareContent& content() const { return _content; }
    // The width of "continue": 0.6 of the window's, within the tab.
    int continueWidth() const;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _rebuild();
    void _fitContinue();
    QWidget* _modeSelector();
    QWidget* _figureRow(const AAFigureRow& row);
    QWidget* _memberBlock(const AAMemberBlock& block, bool offerSettle);
    QWidget* _transferTable();
    QWidget* _heading(const QString& text, const QColor& colour);
    QWidget* _ruleText();

    std::shared_ptr<ChatRoom> _room;
    Hooks _hooks;
    AAShareMode _mode;
    std::optional<ChargeOverviewResponseCharts> _charts;
    AAShareContent _content;
    QScrollArea* _scroll = nullptr;
    QPointer<UserFormSubmitButton> _continue;
};
