/*
 * Edits one of a ledger's lists of texts, and in select mode also picks one of them. The list
 * lives in the room: values() reads it afresh, _store() and the sheet's save write it through the
 * room controller, and _redraw() makes the rows anew from it, so a change has to end in _redraw()
 * to be seen. Adding, renaming, removing and reordering all follow that path. _selected holds the
 * chosen text, and confirm() hands it back as the route's result while it is still in the list.
 * Without a controller nothing is written.
 */
#include "app/page/ledger_looks/text_list_editor_page.h"

#include "app/core/room/chat_room.h"
#include "app/core/controller/chat_controller.h"
#include "app/core/controller/chat_room_controller.h"
#include "app/core/controller/family_controller.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/ledger/pickers/dialog_util.h"
#include "app/page/widgets/asset_icon.h"
#include "common/ui/dialog/dialog_route.h"
#include "common/ui/dialog/show_dialog.h"
#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/reorderable_list/reorderable_list.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/router/route_params.h"
#include "common/ui/style/key_place.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/toast/toast_utils.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/validation/input_validators.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kRowHeight = 52;
constexpr int kIconSize = 20;

// The tint already follows the theme; darkening it again would hide the check in the dark.
UrlImage* icon(const QString& url, const QColor& color, QWidget* parent, bool darken = true) {
    return tintedAssetIcon(url, kIconSize, color, parent, darken);
}

QWidget* iconButton(const QString& url, const QColor& color, const QString& name, std::function<void()> onTap,
                    QWidget* parent) {
    // Queued: the action rebuilds the rows, this button among them.
    auto* area = new TapArea(icon(url, color, nullptr), {.onTap = std::move(onTap), .radius = 4, .queued = true}, parent);
    area->setObjectName(name);
    area->setCursor(Qt::PointingHandCursor);
    return area;
}

}  // namespace

// A value that does not parse falls back to shop, so the page always has a list to show.
ChargePanelAboveOption ChargeTextListEditorPage::fieldOf(const QVariant& raw) {
    return enumParse(EnumNames<ChargePanelAboveOption>::values(), raw,
                     [](ChargePanelAboveOption v) { return enumText(v); })
        .value_or(ChargePanelAboveOption::shop);
}

ChargeTextListEditorPage::Args ChargeTextListEditorPage::argsFromRoute() {
    Args args;
    args.familyId = routeIntParam(QStringLiteral("familyId"));
    args.field = fieldOf(getParamValue(QStringLiteral("field")));
    args.forSelect = routeBoolParam(QStringLiteral("forSelect"));
    args.selected = getParam(QStringLiteral("selected"), ValueKind::text).toString();
    return args;
}

// The target names a gap between rows and may equal the size, while insert() works on the list
// after takeAt(). With three values a drop at the very end has to = 3, but only two remain by
// then, so landingIndex() converts it. Indexes out of range return the list unchanged.
QStringList ChargeTextListEditorPage::moved(QStringList values, int from, int to) {
    if (from < 0 || from >= values.size() || to < 0 || to > values.size()) {
        return values;
    }
    const QString value = values.takeAt(from);
    values.insert(ReorderableList::landingIndex(from, to), value);
    return values;
}

ChargeTextListEditorPage::ChargeTextListEditorPage(FamilyController* families, ChatController* chat, QWidget* parent)
    : ChargeTextListEditorPage(families, chat, argsFromRoute(), QString(), parent) {}

// _selected is read from _args because args has been moved from by then, and the body uses _args
// for the same reason.
ChargeTextListEditorPage::ChargeTextListEditorPage(FamilyController* families, ChatController* chat, Args args,
                                                   QString title, QWidget* parent)
    : QWidget(parent), _args(std::move(args)), _selected(_args.selected) {
    setObjectName(QStringLiteral("textListEditor"));
    if (title.isEmpty()) {
        title = ChargePanelAboveOptionExtension::toSettingTitle(_args.field);
    }
    if (families != nullptr && _args.familyId >= 0) {
        _room = listedOnly(families->roomDirectory().find(_args.familyId));
    }
    // Reading needs only the room and writing needs the controller; with neither, the page opens
    // with an empty list.
    if (chat != nullptr && _room) {
        _roomController = chat->getChatRoomController(_args.familyId, true, _room);
    }
    const AppThemeExtension& ext = getAppThemeExt(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ext.grayF6);
    setPalette(pal);

    _add = iconButton(QStringLiteral("assets/images/add.png"), ext.black06, QStringLiteral("textListAdd"), [this] {
        startGuarded(_life.guard(add()), QStringLiteral("text list add"));
    }, this);
    _add->setContentsMargins(0, 0, 16, 0);
    AppBarNormal::Options bar;
    bar.actions = {_add};

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new AppBarNormal(title, bar, this));

    _list = new ReorderableList(Qt::Vertical);
    auto* holder = new QWidget;
    auto* holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    holderColumn->addWidget(_list);
    holderColumn->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(holder);
    scroll->viewport()->setAutoFillBackground(false);
    // After setWidget(), which switches the holder's background filling on.
    holder->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    connect(_list, &ReorderableList::moved, this, &ChargeTextListEditorPage::reorder);
    // Taps on a row are worked out in eventFilter() from the list's own mouse events.
    _list->installEventFilter(this);

    if (_args.forSelect) {
        _confirm = new UserFormSubmitButton(_confirmActive, S::of(this)->textListConfirm(), [this] {
            startGuarded(_life.guard(confirm()), QStringLiteral("text list confirm"));
        });
        _confirm->setObjectName(QStringLiteral("textListConfirm"));
        auto* bottom = new QHBoxLayout;
        bottom->setContentsMargins(16, 12, 16, 24);
        bottom->addWidget(_confirm);
        column->addLayout(bottom);
    }
    _redraw();
}

// No copy is kept, so each call sees what is stored now; an unlisted ledger gives an empty list.
QStringList ChargeTextListEditorPage::values() const {
    return _room ? _room->getListValues(enumName(_args.field)) : QStringList();
}

void ChargeTextListEditorPage::_store(const QStringList& values) {
    if (_roomController) {
        _roomController->room()->setListValues(enumName(_args.field), values);
    }
}

// The sheet saves the text itself through _editInSheet(), so all that is left here is to select
// the new entry and redraw.
QCoro::Task<void> ChargeTextListEditorPage::add() {
    if (!_roomController) {
        co_return;
    }
    // Asked before the sheet opens, so the user does not type a text that a full list cannot take.
    if (const auto full = maxCountValidator(static_cast<int>(values().size()))) {
        ToastUtils::toast(*full);
        co_return;
    }
    QPointer<ChargeTextListEditorPage> alive(this);
    const auto answer = co_await _editInSheet(std::nullopt);
    if (!alive) {
        co_return;
    }
    if (answer && answer->operation == OperationEnum::submit && answer->value) {
        _selected.set(*answer->value);
    }
    _redraw();
}

// The value is taken by copy, since the coroutine goes on after the row that passed it may be
// gone.
QCoro::Task<void> ChargeTextListEditorPage::rename(QString value) {
    if (!_roomController) {
        co_return;
    }
    QPointer<ChargeTextListEditorPage> alive(this);
    co_await _editInSheet(value);
    if (alive) {
        _redraw();
    }
}

// Shared by add(), which passes nullopt, and rename(), which passes the old text; save hands that
// on to doEditListValuesItem() together with the new text.
QCoro::Task<std::optional<OperationValue<QString>>> ChargeTextListEditorPage::_editInSheet(
    std::optional<QString> oldValue) {
    const ChargePanelAboveOption field = _args.field;
    // Held weakly, so an open sheet does not keep the controller alive; once it is gone, save
    // answers false.
    std::weak_ptr<ChatRoomController> weakRoom = _roomController;
    auto save = [weakRoom, field, oldValue](QString text) -> QCoro::Task<bool> {
        const auto room = weakRoom.lock();
        co_return room && room->room()->doEditListValuesItem(field, oldValue, text);
    };
    QString title = ChargePanelAboveOptionExtension::toSettingTitle(field);
    co_return co_await DialogUtil::singleTextEditorDialog(std::move(save), std::move(title), oldValue);
}

QCoro::Task<void> ChargeTextListEditorPage::remove(int index) {
    CustomDialogOptions options;
    // The question's frame is Chinese in both languages; only the list's name follows the language.
    options.mainText = QString(S::current()->textListDeleteQuestion())
                           .replace(QStringLiteral("%s"), ChargePanelAboveOptionExtension::toName(_args.field));
    // Confirming is the one way set up here to close with true; an empty answer reads as false
    // below and removes nothing.
    options.onConfirm = [](const DialogCloser& closer) { closer.close(true); };
    QPointer<ChargeTextListEditorPage> alive(this);
    const QVariant answer = co_await ShowDialog::showCustomDialog(std::move(options));
    if (!alive || !answer.toBool()) {
        co_return;
    }
    // Read again after the question, as the list may have changed while it was open; an index
    // outside it removes nothing.
    QStringList list = values();
    if (index >= 0 && index < list.size()) {
        list.removeAt(index);
        _store(list);
    }
    _redraw();
}

void ChargeTextListEditorPage::reorder(int from, int to) {
    _store(moved(values(), from, to));
    // After the list has finished its own move: the rows are rebuilt with their dividers.
    QMetaObject::invokeMethod(this, [this] { _redraw(); }, Qt::QueuedConnection);
}

// Called from a release on the list or from a row's circle, so the redraw is queued: it replaces
// the very row being tapped.
void ChargeTextListEditorPage::choose(const QString& value) {
    if (!_args.forSelect) {
        return;
    }
    _selected.set(value);
    QMetaObject::invokeMethod(this, [this] { _redraw(); }, Qt::QueuedConnection);
}

QCoro::Task<void> ChargeTextListEditorPage::confirm() {
    // The chosen text may have been deleted or renamed since, so it is looked up again before it
    // is returned.
    if (!values().contains(_selected.value())) {
        ToastUtils::toast(S::current()->textListChooseFirst());
        co_return;
    }
    if (RouteMapBase* routes = RouteMapBase::instance()) {
        const OperationValue<QString> result{OperationEnum::submit, _selected.value()};
        co_await routes->back(QVariant::fromValue(result));
    }
}

bool ChargeTextListEditorPage::eventFilter(QObject* watched, QEvent* event) {
    // A press and release on the same spot of a row is a tap (the list takes presses for dragging).
    if (watched == _list && _args.forSelect) {
        if (event->type() == QEvent::MouseButtonPress) {
            _pressAt = static_cast<QMouseEvent*>(event)->position().toPoint();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            // The filter runs before the list handles the release, so this is still the index from
            // before it.
            const int index = _list->currentIndex();
            // With a drag distance of 10, a press at (40, 20) and a release at (43, 24) differ by
            // 3 + 4 = 7 and count as a tap.
            if ((at - _pressAt).manhattanLength() < QApplication::startDragDistance() && index >= 0 &&
                index < _list->count()) {
                // _redraw() gives each row its text as key, so the key is the value to choose.
                choose(_list->keys().at(index));
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChargeTextListEditorPage::_redraw() {
    // The rows are made anew: the keys stay on the control in the same place.
    const KeyPlace keys = KeyPlace::in(_list);
    const QStringList list = values();
    QList<ReorderableList::Row> rows;
    rows.reserve(list.size());
    for (int i = 0; i < list.size(); ++i) {
        rows.append({list.at(i), _row(list.at(i), i, list.at(i) == list.constLast())});
    }
    _list->setRows(rows);
    keys.restore();
    // Confirm is open only while the selection is in the stored list, so deleting the chosen row
    // closes it.
    _confirmActive.set(list.contains(_selected.value()));
    if (_confirm != nullptr) {
        _confirm->update();
    }
}

QWidget* ChargeTextListEditorPage::_row(const QString& value, int index, bool last) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    // The row carries its divider, so that the divider moves with it while dragged.
    auto* row = new KitPanel(PaletteColor::c_card);
    row->setObjectName(QStringLiteral("textListRow"));
    row->setFixedHeight(kRowHeight);
    if (!last) {
        row->setBottomLine(PaletteColor::c_grayF0);
    }
    row->setCursor(Qt::OpenHandCursor);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 0, 16, 0);
    line->setSpacing(14);
    if (_args.forSelect) {
        const bool checked = value == _selected.value();
        auto* mark = checked ? icon(QStringLiteral("assets/images/checked1.png"), ext.green, nullptr, false)
                             : icon(QStringLiteral("assets/images/uncheck1.png"), ext.gray99, nullptr);
        mark->setObjectName(checked ? QStringLiteral("textListChecked") : QStringLiteral("textListUnchecked"));
        // The circle chooses the row for the keys as a tap on the row does for the mouse.
        auto* choice = new TapArea(mark, {.onTap = [this, value] { choose(value); }, .radius = kIconSize / 2.0 + 4}, row);
        choice->setObjectName(QStringLiteral("textListChoose"));
        // The 20 pixel icon plus 4 on each side makes 28, and the radius of 20 / 2 + 4 = 14 rounds
        // that to a full circle.
        choice->setContentsMargins(4, 4, 4, 4);
        line->addWidget(choice);
    }
    auto* label = new QLabel(value, row);
    label->setObjectName(QStringLiteral("textListValue"));
    ext.f_15_black06().applyTo(label);
    // Ignored, so a long text does not widen the row; the stretch gives the label what the icons
    // leave.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(label, 1);
    // The index is captured when the row is made, so the rows have to be rebuilt after each change
    // of the list.
    line->addWidget(iconButton(QStringLiteral("assets/images/delete.png"), ext.gray99, QStringLiteral("textListDelete"),
                               [this, index] { startGuarded(_life.guard(remove(index)), QStringLiteral("text list delete")); },
                               row));
    line->addWidget(iconButton(QStringLiteral("assets/images/edit.png"), ext.gray99, QStringLiteral("textListEdit"),
                               [this, value] { startGuarded(_life.guard(rename(value)), QStringLiteral("text list edit")); },
                               row));
    // Only a picture: the list itself takes the presses for dragging.
    line->addWidget(icon(QStringLiteral("assets/images/menu.png"), ext.gray99, row));
    return row;
}

// The same editor under a fixed title; the field still comes from the route. The title is looked
// up through parent because this widget is not built yet while its base is being constructed.
ChargeTodosPage::ChargeTodosPage(FamilyController* families, ChatController* chat, QWidget* parent)
    : ChargeTextListEditorPage(families, chat, argsFromRoute(), S::of(parent)->chargeTodos(), parent) {}
