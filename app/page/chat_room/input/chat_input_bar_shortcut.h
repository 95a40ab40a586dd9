#pragma once

#include "app/core/model/chat/chat_message_charge_item.h"
#include "app/core/model/input/chat_input_category_shortcut_data.h"
#include "app/core/network_api/charge/charge_response_category_item.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/runtime/lifetime.h"

#include <QList>
#include <QScrollArea>

#include <optional>

class ChatInputBarController;
class ChatSpeechInputButton;
class QHBoxLayout;

// The row of recent-category buttons above the idle input row, newest first. A tap opens the charge
// panel on that category with the members, payer, shop, project and currency last used with it; a
// hold speaks a charge of that category. A shortcut whose category left the ledger shows no button.
// The row is built at once from the cached categories and again once the ledger's categories were
// asked (fetched when stale): when it is made, when the shortcuts change and each time it shows.
class ChatInputBarShortcut : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kIconSize = 32;
    static constexpr int kCellWidth = 46;
    static constexpr int kCellExtra = 14;

    explicit ChatInputBarShortcut(ChatInputBarController& controller, QWidget* parent = nullptr);
    ~ChatInputBarShortcut() override;

    // The buttons shown, in order.
    const QList<ChatSpeechInputButton*>& buttons() const { return _buttons; }
    // Rebuilds from the cached categories, then again once the ledger's categories are loaded.
    void rebuild();

    // The charge a hold of `shortcut`'s button opens the panel with: the spoken charge (or an
    // expense of 0 now) under the shortcut's category.
    static ChatMessageChargeItem spokenCharge(std::optional<ChatMessageChargeItem> spoken,
                                              const ChargeResponseCategoryItem& category);

Q_SIGNALS:
    // The buttons were built again.
    void changed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _build();
    void _load();

    ChatInputBarController& _controller;
    QWidget* _content;
    QHBoxLayout* _row;
    QList<ChatSpeechInputButton*> _buttons;
    // What the row was built from: the shortcuts' keys.
    QStringList _builtKeys;
    bool _loading = false;
    EventSubscription _categoryEvent;
    Lifetime _life;
};
