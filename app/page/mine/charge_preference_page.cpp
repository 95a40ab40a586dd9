/*
 * Builds the settings page for recording charges: blocks of switches, a tile that picks the
 * statistics range, and a strip of option tiles that can be dragged into another order. buildBody
 * draws it all from one ChargeGlobalOption taken from the chat controller, or from the defaults
 * when there is none. A toggle, a chosen range or a moved tile goes back to that controller, and
 * then scheduleRebuild has the page drawn again from the stored options. _toggles outlives a
 * build, so the next one can read where the old switches stood before it clears it.
 */
#include "app/page/mine/charge_preference_page.h"

#include "app/core/controller/chat_controller.h"
#include "app/core/controller/family_controller.h"
#include "app/core/model/chat/charge_global_option.h"
#include "app/core/network_api/charge/statistics_range_type.h"
#include "app/generated/l10n.h"
#include "app/page/chat_room/input/chat_charge_utils.h"
#include "app/page/mine/mine_tile.h"
#include "common/ui/dialog/show_dialog.h"
#include "common/ui/icons/material_icons.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/reorderable_list/reorderable_list.h"
#include "common/ui/views/kit_switch.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/logger/logged_failure.h"
#include "common/utils/platform_import/device_info_util.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "common/ui/tablet/padding_widget.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

using PreferenceRead = std::function<std::optional<bool>(const ChargeGlobalOption&)>;
using PreferenceWrite = std::function<void(ChargeGlobalOptionBuilder&, bool)>;

// One on/off option as data. `text` is the label and also the key in _toggles, so two switches of
// the page must not share a text. `unset` is what the switch shows while `read` returns no value;
// showing it does not store it.
struct PreferenceSwitch {
    QString text;
    bool unset;
    PreferenceRead read;
    PreferenceWrite write;
};

// `field` names both the option's getter and the builder's accessor, so it has to exist in both
// under one name, and the builder's has to return something assignable. The lambdas capture
// nothing, so they can be copied and kept past the build that made them.
#define QB_PREFERENCE(field, label, whenUnset)                                                               \
    PreferenceSwitch {                                                                                       \
        label, whenUnset, [](const ChargeGlobalOption& o) -> std::optional<bool> { return o.field(); },      \
            [](ChargeGlobalOptionBuilder& b, bool v) { b.field() = v; }                                      \
    }

// Without a controller the page still draws, from the defaults.
ChargeGlobalOption preferenceOption(ChatController* chat) {
    return chat != nullptr ? chat->chargeOption() : defaultChargeGlobalOption();
}

// A tile of the strip of the panel's optional fields: the option's icon above its name on one line,
// in a rounded border, at least 70 wide; the strip is the kit's reorderable list, so a pressed tile
// follows the pointer and the strip scrolls under it at its edges.
class PreferenceOptionTile : public QWidget {
public:
    static constexpr int kTileWidth = 70;
    // The gap is part of the widget's own width and stays unpainted at its right side.
    static constexpr int kGap = 8;

    explicit PreferenceOptionTile(ChargePanelAboveOption option) : _option(option) {
        setObjectName(QStringLiteral("option-") + enumName(option));
        setAccessibleName(ChargePanelAboveOptionExtension::toName(option));
        setCursor(Qt::OpenHandCursor);
        const QFontMetrics metrics(KitStyle::text(TextStyleName::f_12_black80).font());
        const int name = metrics.horizontalAdvance(ChargePanelAboveOptionExtension::toName(option)) + 12;
        // A name 50 wide gives 62, so the tile takes 70 and the widget 78; a name 80 wide gives 92
        // and 100. The height of 80 is also the strip's fixed height in buildBody, so the two
        // change together.
        setFixedSize(std::max(kTileWidth, name) + kGap, 80);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor text = KitStyle::color(PaletteColor::c_black80);
        // The half pixels put the thin border on pixel centres, which keeps it sharp. In a widget
        // of 78 by 80 the rectangle runs from 0.5 to 69.5 across and from 8.5 to 71.5 down.
        const QRectF tile(0.5, 8.5, width() - kGap - 1, height() - 17);
        painter.setPen(KitStyle::color(PaletteColor::c_grayCC));
        painter.setBrush(KitStyle::color(PaletteColor::c_bg_white));
        painter.drawRoundedRect(tile, 6, 6);
        const QPixmap icon = ChargePanelOptionView::toIcon(_option, text, 18, devicePixelRatioF());
        // 9 is half of the icon's 18, which centres it. The icon ends 30 below the tile's top, 6
        // above the box of the name.
        painter.drawPixmap(QPointF(tile.center().x() - 9, tile.top() + 12), icon);
        KitStyle::drawText(painter, QRectF(tile.left(), tile.top() + 36, tile.width(), 20), Qt::AlignCenter,
                           ChargePanelAboveOptionExtension::toName(_option), TextStyleName::f_12_black80);
    }

private:
    ChargePanelAboveOption _option;
};

// A row of the page: at least 50 high, with a thin line under it unless it is the last of its block.
class PreferenceRow : public QWidget {
public:
    explicit PreferenceRow(bool line) : _line(line) { setMinimumHeight(50); }
    bool hasLine() const { return _line; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!_line) {
            return;
        }
        QPainter painter(this);
        // The line takes the lowest pixel row inside the widget, so rows can be stacked without
        // spacing, and starts at 16, level with the margin addSwitch gives a row by default.
        painter.fillRect(QRect(16, height() - 1, width() - 16, 1), KitStyle::color(PaletteColor::c_grayDE));
    }

private:
    bool _line;
};

// The clear switches in columns: with W the width it is given (held to the screen's), floor(W / 180)
// columns of W / columns each, every switch indented by 32 in its column; below 180 one column of
// the full width. It lays out again at every width, so a switch never reaches past the page's edge.
class PreferenceColumnsLayout : public QLayout {
public:
    explicit PreferenceColumnsLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    ~PreferenceColumnsLayout() override {
        // A QLayout subclass has to delete its items itself. takeAt returns null once the list is
        // empty, which ends the loop; the widgets in the items belong to the parent widget and are
        // not deleted here.
        while (QLayoutItem* item = takeAt(0)) {
            delete item;
        }
    }

    void addItem(QLayoutItem* item) override { _items.append(item); }
    int count() const override { return int(_items.size()); }
    // QList::value gives null for an index out of range, which Qt's walk over a layout needs to
    // find the end.
    QLayoutItem* itemAt(int index) const override { return _items.value(index); }
    QLayoutItem* takeAt(int index) override {
        return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    // Measures with the same pass that setGeometry uses to place, so the height promised to the
    // parent and the height used come from one calculation.
    int heightForWidth(int width) const override { return _place(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override { return QSize(360, heightForWidth(360)); }
    // Any width will do: the switches share what there is.
    QSize minimumSize() const override { return QSize(0, 0); }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        _place(rect, true);
    }

private:
    // Walks the items row by row and returns the total height, moving them only when `apply` is
    // set. At width 400 clearColumns gives 2 columns of 168; with cells of 200 and an indent of 32
    // the columns start at 32 and 232, and the second ends at 400. Nine switches then take five
    // rows, the last holding one.
    int _place(const QRect& rect, bool apply) const {
        int width = rect.width();
        width = std::min(width, screenSizeOf(parentWidget()).width());
        // A width of 0 or less becomes 1, so the widths passed on stay positive. clearColumns
        // gives a count of at least 1, which the division and the loop's step below depend on.
        width = std::max(width, 1);
        const ChargePreferencePage::Columns columns = ChargePreferencePage::clearColumns(width);
        const int cell = width / columns.count;
        // Has to agree with clearColumns, which takes 32 off the column's width from 180 on and
        // nothing below. Changing either number in one place alone would push switches past their
        // cell or leave a hole beside them.
        const int indent = width >= 180 ? 32 : 0;
        int y = rect.y();
        for (int first = 0; first < _items.size(); first += columns.count) {
            int rowHeight = 0;
            for (int i = first; i < std::min<int>(first + columns.count, _items.size()); ++i) {
                QLayoutItem* item = _items.at(i);
                const int h = item->hasHeightForWidth() ? item->heightForWidth(columns.width)
                                                        : item->sizeHint().height();
                // The tallest switch sets the height of its row, never under the item's minimum.
                // All switches in the row get that height, so their bottom lines stay level when
                // one text wraps further than its neighbours.
                rowHeight = std::max({rowHeight, h, item->minimumSize().height()});
            }
            if (apply) {
                for (int i = first; i < std::min<int>(first + columns.count, _items.size()); ++i) {
                    const int column = i - first;
                    _items.at(i)->setGeometry(
                        QRect(rect.x() + column * cell + indent, y, columns.width, rowHeight));
                }
            }
            y += rowHeight;
        }
        return y - rect.y();
    }

    QList<QLayoutItem*> _items;
};

QLabel* preferenceHeading(const QString& text) {
    auto* heading = new QLabel(text);
    heading->setWordWrap(true);
    heading->setContentsMargins(16, 16, 16, 6);
    WidgetStyle::setTextStyle(heading, TextStyleName::f_b_15_black80);
    return heading;
}

}  // namespace

ChargePreferencePage::ChargePreferencePage(ChatController* chat, FamilyController* families, QWidget* parent)
    : MinePageFrame(QStringLiteral("chargePreferencePage"), parent), _chat(chat), _families(families) {
    // Either controller may be null; its signals are then not followed. The first read comes
    // before the connects, so a signal sent during it does not reach this page.
    if (chat != nullptr) {
        // Reading stores the default record when none is stored yet.
        chat->chargeOption();
        connect(chat, &ChatController::updated, this, [this] { scheduleRebuild(); });
        connect(chat, &ChatController::chargeOptionChanged, this, [this] { scheduleRebuild(); });
    }
    if (families != nullptr) {
        connect(families, &FamilyController::familiesChanged, this, [this] { scheduleRebuild(); });
    }
}

QString ChargePreferencePage::title() const {
    return S::current()->chargePreference();
}

// The number of columns and the width left for a switch in each, after the indent of 32. 179 gives
// {1, 179}, 180 gives {1, 148} and 400 gives {2, 168}.
ChargePreferencePage::Columns ChargePreferencePage::clearColumns(int available) {
    if (available < 180) {
        return {1, available};
    }
    const int count = available / 180;
    return {count, available / count - 32};
}

// Reads the label that buildBody made last, so the text ends with the space added there. Empty
// while there is no label.
QString ChargePreferencePage::rangeText() const {
    auto* label = qobject_cast<QLabel*>(_rangeLabel);
    return label != nullptr ? label->text() : QString();
}

void ChargePreferencePage::buildBody(QVBoxLayout* column) {
    // A toggle builds the page anew: each new switch goes on sliding from where its old one stood.
    QHash<QString, double> positions;
    // Has to run before _toggles is cleared. In the first build there is nothing to collect, so no
    // switch is told to slide.
    for (auto it = _toggles.cbegin(); it != _toggles.cend(); ++it) {
        if (const auto* old = qobject_cast<const KitSwitch*>(it.value())) {
            positions.insert(it.key(), old->position());
        }
    }
    _toggles.clear();
    // One reading serves the whole build, so the switches, the range and the order of the tiles
    // agree with each other.
    const ChargeGlobalOption option = preferenceOption(_chat);
    // Makes one row with its switch and returns it; with `into` null the caller places the row.
    // `option` and `positions` are locals held by reference, which works because addSwitch is used
    // within this build alone. The toggled handler lives as long as the switch and so takes
    // `write` and `ledgersShowIt` by copy.
    auto addSwitch = [this, &option, &positions](QBoxLayout* into, const PreferenceSwitch& entry,
                                                 const QPixmap& icon = {}, bool lined = true,
                                                 bool ledgersShowIt = false) {
        auto* row = new PreferenceRow(lined);
        row->setObjectName(QStringLiteral("preferenceRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(16, 0, 16, 0);
        line->setSpacing(8);
        if (!icon.isNull()) {
            auto* picture = new QLabel;
            picture->setPixmap(icon);
            line->addWidget(picture);
        }
        auto* text = new QLabel(entry.text);
        text->setWordWrap(true);
        // A narrow page wraps the text further rather than push the switch past the edge.
        text->setMinimumWidth(1);
        WidgetStyle::setTextStyle(text, TextStyleName::f_15_black80);
        line->addWidget(text, 1);
        // A stored false stays false even where `unset` is true; `unset` counts just when nothing
        // is stored. The value is given before toggled is connected, so building the page writes
        // nothing back.
        auto* toggle = new KitSwitch(entry.read(option).value_or(entry.unset));
        if (const auto before = positions.constFind(entry.text); before != positions.cend()) {
            toggle->slideFrom(*before);
        }
        // The chat controller announces the new options; whoever shows them follows.
        connect(toggle, &QAbstractButton::toggled, this, [this, write = entry.write, ledgersShowIt](bool value) {
            // _chat is looked up at the moment of the toggle, not kept from the build. Without a
            // chat nothing is written, and the rebuild below shows the default again.
            if (ChatController* chat = _chat) {
                // The callback holds `value` and `write` by reference, so rebuildChargeOption has
                // to run it before returning.
                chat->rebuildChargeOption([&](ChargeGlobalOptionBuilder& b) { write(b, value); });
            }
            // The ledgers' views read the hidden income too: they rebuild with it.
            if (FamilyController* families = _families; ledgersShowIt && families != nullptr) {
                // Of the switches below, hiding the income in the global statistics is the one
                // that passes `ledgersShowIt`.
                families->notifyListeners();
            }
            // Asked for here as well, since without a chat no signal of its would bring the
            // rebuild.
            scheduleRebuild();
        });
        line->addWidget(toggle);
        _toggles.insert(entry.text, toggle);
        if (into != nullptr) {
            into->addWidget(row);
        }
        return row;
    };
    // Adds a white rounded panel to `into` and returns the layout inside it. The layout has no
    // margins or spacing, so the rows touch and their thin lines are what parts them.
    auto group = [](QBoxLayout* into) {
        auto* panel = new KitPanel(PaletteColor::c_bg_white, 8);
        auto* rows = new QVBoxLayout(panel);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        into->addWidget(panel);
        return rows;
    };
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 12, 12, 10);
    body->setSpacing(12);
    column->addLayout(body);

    // Rows are parted by thin lines, the last of each block without one.
    auto* first = group(body);
    addSwitch(first, QB_PREFERENCE(noAutoEnterLastFamily, S::current()->preferenceNoAutoEnterLast(), false));
    addSwitch(first, QB_PREFERENCE(sendFailedMessageWhenEnterFamily, S::current()->preferenceResendFailed(), true), {},
              false);

    auto* second = group(body);
    auto* range = new QLabel(ChargeGlobalOptionExtension::getGlobalStatisticsRangeTypeDesc(option) + QStringLiteral(" "));
    range->setObjectName(QStringLiteral("preferenceRange"));
    WidgetStyle::setTextStyle(range, TextStyleName::f_14_black60);
    _rangeLabel = range;
    // -1 is the value for a range that is switched off, the same one changeRange offers as its
    // first choice.
    const bool rangeOn = ChargeGlobalOptionExtension::getGlobalStatisticsRange(option) != -1;
    auto* rangeTile = new MineTile({.title = S::current()->preferenceGlobalRange(),
                                    .trailing = range,
                                    .line = rangeOn,
                                    .onTap = [this] { startGuarded(changeRange(), QStringLiteral("statistics range")); }});
    _rangeRow = rangeTile;
    second->addWidget(rangeTile);
    // With the range off the two hide switches are left out, and the range tile, then the last of
    // its block, gets no line. As they are missing from _toggles too, they appear without a slide
    // when the range is switched on again.
    if (rangeOn) {
        addSwitch(second,
                  QB_PREFERENCE(globalStatisticsHideExpense, S::current()->preferenceGlobalHideExpense(), false));
        addSwitch(second, QB_PREFERENCE(globalStatisticsHideIncome, S::current()->preferenceGlobalHideIncome(), false),
                  {}, false, true);
    }

    body->addWidget(preferenceHeading(S::current()->preferenceBehaviourHeading()));
    auto* behaviour = group(body);
    // Adds to the row's own 16, so texts and lines of this block start 32 from the panel's edge.
    behaviour->setContentsMargins(16, 0, 0, 0);
    addSwitch(behaviour, QB_PREFERENCE(noChargeAnimation, S::current()->preferenceNoAnimation(), false));
    addSwitch(behaviour, QB_PREFERENCE(hideCategoryShortCut, S::current()->preferenceHideShortcuts(), false));
    addSwitch(behaviour,
              QB_PREFERENCE(noUseCategoryShortCutDetails, S::current()->preferenceNoShortcutDetails(), false));
    // Decided anew at each build. Leaving the switch out does not touch its stored value.
    if (DeviceInfoUtil::instance().isMobileUIMode(window())) {
        addSwitch(behaviour, QB_PREFERENCE(hideCategoryQuickBar, S::current()->preferenceHideQuickBar(), false));
    }
    addSwitch(behaviour, QB_PREFERENCE(optionAlwaysSingleMode, S::current()->preferenceSingleRowOptions(), false));
    addSwitch(behaviour, QB_PREFERENCE(noClickVibrateAndSound, S::current()->preferenceNoVibrateSound(), false));
    addSwitch(behaviour, QB_PREFERENCE(noChargeZeroMoney, S::current()->preferenceNoZeroMoney(), false));
    addSwitch(behaviour, QB_PREFERENCE(noAutoOrderTextField, S::current()->preferenceNoAutoOrder(), false));
    addSwitch(behaviour, QB_PREFERENCE(noAutoWeatherInfo, S::current()->preferenceNoAutoWeather(), false), {}, false);

    body->addWidget(preferenceHeading(S::current()->preferenceClearHeading()));
    auto* clearPanel = new KitPanel(PaletteColor::c_bg_white, 8);
    auto* grid = new PreferenceColumnsLayout(clearPanel);
    const qreal ratio = devicePixelRatioF();
    const QColor iconColor = KitStyle::color(PaletteColor::c_black60);
    using Option = ChargePanelAboveOption;
    // The closing true or false of an entry is its `unset`: with nothing stored, money, desc and
    // image show as cleared after a submit and the others as kept.
    const QList<std::pair<PreferenceSwitch, QPixmap>> clears = {
        {QB_PREFERENCE(clearMoneyAfterSubmit, S::current()->preferenceClearMoney(), true),
         MaterialIcons::pixmap(QStringLiteral("attach_money"), 18, iconColor, ratio)},
        {QB_PREFERENCE(clearTimeAfterSubmit, ChargePanelAboveOptionExtension::toName(Option::time), false),
         ChargePanelOptionView::toIcon(Option::time, iconColor, 18, ratio)},
        {QB_PREFERENCE(clearMembersAfterSubmit, ChargePanelAboveOptionExtension::toName(Option::member), false),
         ChargePanelOptionView::toIcon(Option::member, iconColor, 18, ratio)},
        {QB_PREFERENCE(clearDescAfterSubmit, ChargePanelAboveOptionExtension::toName(Option::desc), true),
         ChargePanelOptionView::toIcon(Option::desc, iconColor, 18, ratio)},
        {QB_PREFERENCE(clearImagesAfterSubmit, ChargePanelAboveOptionExtension::toName(Option::image), true),
         ChargePanelOptionView::toIcon(Option::image, iconColor, 18, ratio)},
        {QB_PREFERENCE(clearShopAfterSubmit, ChargePanelAboveOptionExtension::toName(Option::shop), false),
         ChargePanelOptionView::toIcon(Option::shop, iconColor, 18, ratio)},
        {QB_PREFERENCE(clearProjectAfterSubmit, ChargePanelAboveOptionExtension::toName(Option::project), false),
         ChargePanelOptionView::toIcon(Option::project, iconColor, 18, ratio)},
        {QB_PREFERENCE(clearCurrencyAfterSubmit, ChargePanelAboveOptionExtension::toName(Option::currency), false),
         ChargePanelOptionView::toIcon(Option::currency, iconColor, 18, ratio)},
        {QB_PREFERENCE(clearCashierAfterSubmit, ChargePanelAboveOptionExtension::toName(Option::cashier), false),
         ChargePanelOptionView::toIcon(Option::cashier, iconColor, 18, ratio)},
    };
    for (qsizetype i = 0; i < clears.size(); ++i) {
        const auto& [entry, icon] = clears.at(i);
        // How many switches share a row depends on the width, so the line cannot be chosen per
        // row: the very last switch alone goes without one, and its neighbours in the same row
        // keep theirs.
        QWidget* row = addSwitch(nullptr, entry, icon, i + 1 < clears.size());
        // The layout already indents each switch by 32, so the row's usual left margin of 16 is
        // dropped.
        row->layout()->setContentsMargins(0, 0, 8, 0);
        grid->addWidget(row);
    }
    body->addWidget(clearPanel);

    auto* sortHeading = new QWidget;
    auto* sortLine = new QHBoxLayout(sortHeading);
    // No left margin here, because the heading brings its own 16.
    sortLine->setContentsMargins(0, 0, 16, 0);
    sortLine->addWidget(preferenceHeading(S::current()->preferenceSortHeading()));
    sortLine->addStretch(1);
    auto* hint = new QLabel(S::current()->preferenceSortHint());
    hint->setWordWrap(true);
    WidgetStyle::setTextStyle(hint, TextStyleName::f_12_black40);
    sortLine->addWidget(hint);
    body->addWidget(sortHeading);
    // The tiles in the current order; a tile dragged into another gap moves there, its key
    // "option-" and the option.
    auto* strip = new ReorderableList(Qt::Horizontal);
    strip->setObjectName(QStringLiteral("preferenceOptionStrip"));
    QList<ReorderableList::Row> tiles;
    // The tiles follow the stored order, and moveOption reads that same order again, so the
    // positions the strip reports fit the list it changes.
    for (const ChargePanelAboveOption tile : ChargeGlobalOptionExtension::getChargeAboveOptionsSort(option)) {
        tiles << ReorderableList::Row{QStringLiteral("option-") + enumName(tile), new PreferenceOptionTile(tile)};
    }
    strip->setRows(tiles);
    strip->setFixedHeight(80);
    connect(strip, &ReorderableList::moved, this, [this](int from, int to) { moveOption(from, to); });
    _strip = strip;
    // The strip scrolls sideways where the page is narrower than its tiles.
    auto* stripScroll = new QScrollArea;
    stripScroll->setObjectName(QStringLiteral("preferenceOptionScroll"));
    stripScroll->setFrameShape(QFrame::NoFrame);
    stripScroll->setWidgetResizable(true);
    stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    stripScroll->viewport()->setAutoFillBackground(false);
    // setWidget turns on the strip's background fill, so the call that turns it off has to stay
    // after it.
    stripScroll->setWidget(strip);
    // On the page's background, as the tiles' gaps show it (the scroll area would fill it).
    strip->setAutoFillBackground(false);
    // Leaves room for the scroll bar below the tiles, so it does not cover them: a bar 14 high
    // makes 94. Needs the strip's fixed height to be set already.
    stripScroll->setFixedHeight(strip->height() + stripScroll->horizontalScrollBar()->sizeHint().height());
    body->addWidget(stripScroll);
    body->addSpacing(10);
}

QCoro::Task<void> ChargePreferencePage::changeRange() {
    ChatController* chat = _chat;
    if (chat == nullptr) {
        co_return;
    }
    // Runs parallel to options.texts below: index 0 is off, 1 day, 2 month. A new choice has to go
    // into both lists at the same place.
    const QList<qint64> values = {-1, qint64(StatisticsRangeType::day), qint64(StatisticsRangeType::month)};
    const qint64 current = ChargeGlobalOptionExtension::getGlobalStatisticsRange(chat->chargeOption());
    // indexOf gives -1 for a stored range that is not among the three; the dialog then opens
    // without a selected entry.
    const int selected = int(values.indexOf(current));
    IconTextSelectOptions options;
    options.texts = {S::current()->chatRangeClose(), StatisticsRangeTypeExtension::toFullText(StatisticsRangeType::day),
                     StatisticsRangeTypeExtension::toFullText(StatisticsRangeType::month)};
    options.title = S::current()->accountStatisticsRangeType();
    if (selected >= 0) {
        options.selectedIndex = selected;
    }
    const std::optional<int> chosen = co_await _life.guard(ShowDialog::showIconTextSelectDialog(std::move(options)));
    // The dialog may have been open for long, so the controller is looked up again and the pointer
    // from before the wait is not used. A dialog closed without a choice leaves the range as it
    // was.
    chat = _chat;
    if (chat != nullptr && chosen && *chosen >= 0 && *chosen < int(values.size())) {
        // Choosing the range in the options changes nothing.
        logFailure(chat->changeGlobalStatisticsRangeType(values[*chosen]), QStringLiteral("choosing the statistics range"));
    }
    scheduleRebuild();
}

// Moves the option at `from` in the stored order and stores the whole new order, from which the
// rebuild makes the strip again.
void ChargePreferencePage::moveOption(int from, int to) {
    ChatController* chat = _chat;
    if (chat == nullptr) {
        return;
    }
    QList<ChargePanelAboveOption> order = ChargeGlobalOptionExtension::getChargeAboveOptionsSort(chat->chargeOption());
    // `from` is a tile, `to` a gap, so `to` may equal the size: with 3 tiles, 0 to 3 passes and
    // means behind the last, while a `from` of 3 is turned away.
    if (from < 0 || from >= order.size() || to < 0 || to > order.size()) {
        return;
    }
    ChargeGlobalOptionExtension::reorderChargeAboveOptions(order, from, to);
    // `order` is held by reference, so the callback has to run before this method returns.
    chat->rebuildChargeOption([&order](ChargeGlobalOptionBuilder& b) {
        b.chargeAboveOptionsSort() = ImmutableList<ChargePanelAboveOption>(std::vector<ChargePanelAboveOption>(order.begin(), order.end()));
    });
    scheduleRebuild();
}
