#pragma once

#include "app/core/network_api/charge/chat_enums.h"
#include "app/page/mine/mine_page_frame.h"
#include "common/utils/runtime/lifetime.h"

#include <QList>
#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

class ChatController;
class FamilyController;
class QAbstractButton;

// The user's charge preferences ("/setting/chargePreference"): how ledgers open, the cross-ledger
// totals, the charge panel's behaviour, the fields cleared after a charge and the order of the
// panel's optional fields. It keeps no copy: it reads the stored preferences whenever it draws and
// stores every change at once through the chat controller, so the panel and home follow.
class ChargePreferencePage : public MinePageFrame {
    Q_OBJECT
public:
    struct Columns {
        int count = 1;
        int width = 0;
    };

    ChargePreferencePage(ChatController* chat, FamilyController* families, QWidget* parent = nullptr);

    // The switch of a field by its text; null when not shown.
    QAbstractButton* toggle(const QString& text) const { return _toggles.value(text); }
    QStringList toggleTexts() const { return _toggles.keys(); }
    QWidget* rangeRow() const { return _rangeRow; }
    QString rangeText() const;

    QCoro::Task<void> changeRange();
    // A drag of the strip's tile at `from` to the gap `to` (counted before the move).
    void moveOption(int from, int to);

    // W (the smaller of the available and the screen width) of 180 or more: floor(W / 180) columns,
    // each W / columns - 32 wide; below 180 one column of the full width.
    static Columns clearColumns(int available);

protected:
    QString title() const override;
    void buildBody(QVBoxLayout* column) override;

private:
    QMap<QString, QAbstractButton*> _toggles;
    QWidget* _rangeRow = nullptr;
    QWidget* _rangeLabel = nullptr;
    QWidget* _strip = nullptr;
    ChatController* _chat;
    FamilyController* _families;
    Lifetime _life;
};
