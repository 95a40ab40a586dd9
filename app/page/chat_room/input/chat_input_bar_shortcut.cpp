/*
 * Shows the recently used categories as a row of buttons that start a charge by tap or by speech.
 * The keys come from the input bar controller's state, and each is resolved to a category before
 * it gets a button. A changed key list rebuilds the row from what is known and then asks for the
 * categories, which rebuilds it once more when they arrive. The row sets its own height, down to
 * zero when it has no button, and signals after each build.
 */
#include "app/page/chat_room/input/chat_input_bar_shortcut.h"

#include "app/core/controller/chat_room_controller.h"
#include "app/page/chat_room/input/chat_charge_category.h"
#include "app/page/chat_room/input/chat_input_bar_controller.h"
#include "app/page/chat_room/input/chat_speech_input_button.h"
#include "common/ui/style/key_place.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/theme/scalable_font_size.h"

#include <QHBoxLayout>
#include <QScrollBar>

// The layout is constructed on _content, so _content has to stay declared before _row in the
// class.
ChatInputBarShortcut::ChatInputBarShortcut(ChatInputBarController& controller, QWidget* parent)
    : QScrollArea(parent), _controller(controller), _content(new QWidget), _row(new QHBoxLayout(_content)) {
    setObjectName(QStringLiteral("categoryShortcuts"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    _row->setContentsMargins(4, 6, 4, 2);
    _row->setSpacing(0);
    // This stretch stays the last item and keeps the buttons to the left; _build inserts in front
    // of it.
    _row->addStretch(1);
    setWidget(_content);

    connect(&_controller.inputStateData, &RxBase::changed, this, [this] {
        QStringList keys;
        for (const ChatInputCategoryShortcutData& shortcut : _controller.recentCategories()) {
            keys << shortcut.categoryKey().value_or(QString());
        }
        // The state changes far more often than the recent keys do, so the buttons are replaced
        // only when the keys differ from those last built.
        if (keys != _builtKeys) {
            _build();
            _load();
        }
    });
    _categoryEvent = eventBus().onMessage<XEvent::addCategory>(this, [this](const EventMessage<qint64>& message) {
        if (message.data == _controller.familyId()) {
            // An added category can resolve a key that had no button before, so the row is built
            // again although the keys are the same.
            _build();
        }
    });
    rebuild();
}

ChatInputBarShortcut::~ChatInputBarShortcut() {
    _categoryEvent.cancel();
}

void ChatInputBarShortcut::rebuild() {
    _build();
    _load();
}

void ChatInputBarShortcut::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    // Shown again over the idle row: the ledger's categories are asked again (fetched when stale).
    _load();
}

void ChatInputBarShortcut::_load() {
    if (!_controller.recentCategoriesIsNotEmpty() || _loading) {
        return;
    }
    _loading = true;
    // Widget and token are passed as parameters because the coroutine keeps copies of those;
    // captures would die with this lambda when _load returns, while the task is still waiting.
    auto load = [](ChatInputBarShortcut* self, LifeToken life) -> QCoro::Task<void> {
        co_await self->_controller.getCategories(self->_controller.chargeKind());
        // The widget may be destroyed during the wait, so self is touched again only after the
        // token says it lives.
        if (life.alive()) {
            self->_loading = false;
            self->_build();
        }
    };
    startGuarded(load(this, _life.token()), QStringLiteral("ChatInputBarShortcut.load"));
}

// The category of the pressed button overrides whatever the speech was parsed into; the other
// fields stay as spoken, or at their defaults when nothing was parsed.
ChatMessageChargeItem ChatInputBarShortcut::spokenCharge(std::optional<ChatMessageChargeItem> spoken,
                                                         const ChargeResponseCategoryItem& category) {
    return spoken.value_or(defaultChatMessageChargeItem()).rebuild([&](ChatMessageChargeItemBuilder& b) {
        b.chargeKind() = ChargeResponseCategoryItemExtension::chargeKind(category);
        b.categoryName() = category.categoryName();
        b.categoryIconUrl() = category.iconUrl();
        b.categoryIconId() = category.iconId();
        b.categoryKey() = category.categoryKey();
    });
}

void ChatInputBarShortcut::_build() {
    for (ChatSpeechInputButton* button : std::as_const(_buttons)) {
        _row->removeWidget(button);
        // Deletion waits for the event loop, since a button's own callback may be what led to this
        // build.
        button->deleteLater();
    }
    _buttons.clear();
    _builtKeys.clear();
    // The icon keeps its 32 px; the cell is 46 px at the user's font scaling, and 14 px more.
    const double scale = ScalableFontSize::scalingFactorValue();
    // At a scale of 1.25, 46 px become 57, the fraction being cut, and the cell is 71 px wide.
    const CategoryCellLayout layout{kIconSize, int(kCellWidth * scale) + kCellExtra};
    int height = 0;
    for (const ChatInputCategoryShortcutData& shortcut : _controller.recentCategories()) {
        // Noted even if no category is found; otherwise the keys would never match and every state
        // change would rebuild the row.
        _builtKeys << shortcut.categoryKey().value_or(QString());
        const std::optional<ChargeResponseCategoryItem> category = _controller.findCategory(shortcut.categoryKey());
        if (!category) {
            continue;
        }
        // The icon on the colour of the category's kind, as a selected cell of the grid.
        auto* cell = new CategoryCell(*category, true, layout, {}, {});
        auto* button = new ChatSpeechInputButton(
            cell,
            [this, category = *category](std::optional<QString> text) {
                const auto room = _controller.roomController();
                _controller.setCharge(spokenCharge(room && text ? room->textToCharge(text, false) : std::nullopt, category));
            },
            [this, category = *category, shortcut] {
                _controller.setChargeCategoryShortCut(ChargeResponseCategoryItemExtension::chargeKind(category), shortcut);
            },
            _content);
        button->setObjectName(QStringLiteral("shortcut-") + category->categoryKey().value_or(QString()));
        button->setAsrText(&_controller.asrText);
        _row->insertWidget(_row->count() - 1, button);
        // Made anew, the buttons would come last in the window's Tab order, after the bar below
        // them: they keep their place in the reading order.
        KeyPlace::followInTabOrder(_buttons.isEmpty() ? _content : _buttons.back(), button, _buttons.isEmpty());
        _buttons << button;
        height = std::max(height, button->sizeHint().height());
    }
    const QMargins margins = _row->contentsMargins();
    // The tallest button sets the height: 60 px with margins of 6 and 2 gives 68.
    setFixedHeight(_buttons.isEmpty() ? 0 : height + margins.top() + margins.bottom());
    updateGeometry();
    Q_EMIT changed();
}
