/*
 * Draws the settlement tab as one scrollable column of hand-painted cells. A change of charts,
 * mode, palette or language ends in _rebuild, which asks AAShareContentBuilder for an
 * AAShareContent and turns it into new widgets; handing the new column to the scroll area deletes
 * the earlier one. The small painting classes keep copies of the data they show, and taps travel
 * back through std::function callbacks to the hooks given by the caller. With no room or no charts
 * only a loading view is built, so the helpers called after that check may use _room and _content
 * unguarded.
 */
#include "app/page/chat_statistics/aa_share/chat_room_statistics_aa_share.h"

#include "app/core/room/chat_room.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/widgets/fitted_name_label.h"
#include "app/page/widgets/member_icon_view.h"
#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/icons/material_icons.h"
#include "common/ui/style/fitted_text.h"
#include "common/ui/style/kit_icons.h"
#include "common/ui/views/empty_view.h"
#include "common/ui/views/checked_circle_label.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/runtime/rx.h"
#include "common/ui/tablet/padding_widget.h"
#include "common/ui/tablet/window_size_follower.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Starts from the widget's own font, so the family carries over and only pixel size and weight are
// replaced. Measuring and painting must ask for the same size, or the fitted widths no longer
// match what is drawn.
QFont fontOf(const QWidget* widget, int pixels, bool bold = false) {
    QFont font = widget->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The widget in a tap area when it answers taps; the tap area shows nothing of its own.
QWidget* tappable(QWidget* widget, std::function<void()> tapped) {
    return TapArea::around(widget, {.onTap = std::move(tapped), .feedback = false});
}

// One figure: a rounded outline in the row's colour (filled for a total), the label and count above,
// the money below at the right, shrunk to fit (fitted when the cell's width or font changes).
class FigureCell : public QWidget {
public:
    FigureCell(AAFigureCell cell, QColor colour) : _cell(std::move(cell)), _colour(std::move(colour)) {
        // Together with the Fixed policy and the same height in sizeHint this keeps each cell 72
        // high. The painted box is 55 high, because _box takes 8.5 off the top and the bottom;
        // rows stacked without spacing therefore still show 17 px between their outlines.
        setMinimumHeight(56 + 16);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(_cell.label);
        FittedText::refitOn(this, [this] { _fit(); });
    }
    QSize sizeHint() const override { return {80, 56 + 16}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppThemeExtension& ext = getAppThemeExt(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = _box();
        QPainterPath path;
        path.addRoundedRect(box, 6, 6);
        if (_cell.filled) {
            painter.fillPath(path, _colour);
        }
        painter.setPen(QPen(_colour, 1));
        painter.drawPath(path);
        const QRectF inner = _inner();
        // Text on a filled cell stands on the row's colour and not on the page background, so it
        // takes its own colour from the theme.
        const QColor text = _cell.filled ? ext.black06Fixed : ext.black06;
        painter.setPen(text);
        painter.setFont(_upper.font());
        // The label is elided as well, for the case that it is still too wide at its least size;
        // the money below is drawn whole.
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignTop,
                         QFontMetricsF(_upper.font()).elidedText(_upper.text(), Qt::ElideRight, inner.width()));
        painter.setFont(_money.font());
        painter.drawText(inner, Qt::AlignRight | Qt::AlignBottom, _cell.money);
    }

private:
    // The half pixels put the 1 px pen on pixel centres, which keeps the antialiased outline
    // sharp.
    QRectF _box() const { return QRectF(rect()).adjusted(4.5, 8.5, -4.5, -8.5); }
    QRectF _inner() const { return _box().adjusted(6, 4, -6, -4); }
    void _fit() {
        const double width = _inner().width();
        // A label "Paid" with a count of 3 becomes "Paid 3"; without a count only the label and a
        // trailing space remain. Both texts are fitted to the inner width, which is the cell's
        // width less 21: 9 for the box and 12 for its padding, so a cell of 80 leaves 59.
        const QString upper = _cell.label + QLatin1Char(' ') + (_cell.count ? QString::number(*_cell.count) : QString());
        _upper.fit(fontOf(this, 10), upper, width);
        _money.fit(fontOf(this, 15, true), _cell.money, width);
    }

    AAFigureCell _cell;
    QColor _colour;
    FittedText _upper{7};
    FittedText _money{6};
};

// The fixed width of 10 keeps the signs from taking part in the stretching, so the figure cells of
// a row share the remaining width equally.
QLabel* sign(const QString& text, QWidget* owner) {
    auto* label = new QLabel(text);
    label->setFont(fontOf(owner, 12));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedWidth(10);
    return label;
}

// The sum text at the right of a member's header, with the add icon when it settles the balance.
class MemberSum : public QWidget {
public:
    MemberSum(const AAMemberBlock& block, bool settles) : _block(block), _settles(settles) {
        setObjectName(QStringLiteral("aaShareMemberSum"));
        setFixedHeight(32);
    }
    QSize sizeHint() const override {
        // Rounded up so that the painted text never exceeds the hint; the icon adds a gap of 4 and
        // its own 18. A text of 50.3 gives 51 + 22 = 73, and paintEvent then puts the icon at 73 -
        // 50.3 - 22 = 0.7, just inside the left edge. The two calculations must change together.
        const double text = QFontMetricsF(_font()).horizontalAdvance(_block.sumText);
        return {int(std::ceil(text)) + (_showsAdd() ? 4 + 18 : 0), 32};
    }
    // The minimum equals the hint because the sum is painted without elision: a layout that
    // squeezed this widget would cut the amount or push the icon out at the left.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppThemeExtension& ext = getAppThemeExt(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool balanced = _block.state == ShareBalanceState::balanced;
        const QColor colour = balanced ? ext.gray99 : _block.state == ShareBalanceState::toRefund ? ext.orange : ext.green;
        painter.setPen(colour);
        painter.setFont(_font());
        const double textWidth = QFontMetricsF(painter.font()).horizontalAdvance(_block.sumText);
        painter.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, _block.sumText);
        if (_showsAdd()) {
            const QPixmap add = MaterialIcons::pixmap(QStringLiteral("add_circle"), 18, ext.blueStandard, devicePixelRatioF());
            painter.drawPixmap(QPointF(width() - textWidth - 4 - 18, (height() - 18) / 2.0), add);
        }
    }

private:
    // The weight depends on the state, bold unless balanced, and sizeHint measures with this same
    // font; measuring with another one would give the wrong width.
    QFont _font() const { return fontOf(this, 15, _block.state != ShareBalanceState::balanced); }
    // A balanced member gets no icon even when a settle action was passed in.
    bool _showsAdd() const { return _settles && _block.state != ShareBalanceState::balanced; }

    AAMemberBlock _block;
    bool _settles;
};

// The member's header: light band with rounded top corners, the name at the left and the sum text
// at the right; only the sum text settles the balance.
class MemberHeader : public QWidget {
public:
    MemberHeader(const AAMemberBlock& block, std::function<void()> settle) : _block(block) {
        setFixedHeight(32);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 0, 10, 0);
        row->addStretch(1);
        // Read before the call below, which moves settle away. The order in which function
        // arguments are evaluated is unspecified, so testing it inside that call could find it
        // already empty and hide the add icon.
        const bool settles = static_cast<bool>(settle);
        row->addWidget(tappable(new MemberSum(block, settles), std::move(settle)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppThemeExtension& ext = getAppThemeExt(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath band;
        const QRectF r = rect();
        // The shape reaches 8 px below the widget and the clip cuts that part off, so the lower
        // rounded corners fall outside: the band is round at the top and straight at the bottom,
        // where the figure rows follow.
        band.addRoundedRect(r.adjusted(0, 0, 0, 8), 8, 8);
        painter.setClipRect(r);
        painter.fillPath(band, ext.grayF6);
        painter.setPen(ext.black06);
        painter.setFont(fontOf(this, 14));
        painter.drawText(r.adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter, _block.name);
    }

private:
    AAMemberBlock _block;
};

// A member of a transfer: icon and name, with the arrow at the inner edge.
class MemberCell : public QWidget {
public:
    MemberCell(const ChatRoom& room, qint64 memId, bool atLeft) : _atLeft(atLeft) {
        setFixedHeight(60);
        const std::optional<FamilyResponseMember> member = room.getMember(memId);  // removed ones too
        // A member the room cannot find, or one without a name, is shown by its id, so the
        // transfer stays identifiable. The icon needs the member itself and is left out when there
        // is none.
        _name = member && member->name() ? *member->name() : QString::number(memId);
        auto* column = new QVBoxLayout(this);
        // The wide margin of 18 is on the arrow's side: the 12 px arrow stands 2 px from the edge,
        // at width - 14 in the left cell and at 2 in the right one, which leaves 4 px between it
        // and the content.
        column->setContentsMargins(atLeft ? 4 : 18, 6, atLeft ? 18 : 4, 6);
        column->setSpacing(6);
        const Qt::Alignment side = atLeft ? Qt::AlignLeft : Qt::AlignRight;
        if (member) {
            column->addWidget(getIconWidget(*member, std::nullopt, 24), 0, side);
        }
        // _fitName uses _label unchecked and the field has no default value, so the label is made
        // before the follower below is registered.
        _label = new FittedNameLabel(_name, getAppThemeExt(this).black06, 13);
        _label->setAlignment(side | Qt::AlignVCenter);
        column->addWidget(_label, 0, side);
        column->addStretch();
        WindowSizeFollower::follow(this, [this](QSize) { _fitName(); });
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // The limit depends on two widths that change independently: this call covers the cell's
        // own, the follower in the constructor covers the window's. With a window of 390 and a
        // cell of 120 the limit is min(130, 76) = 76; for a cell narrower than 44 it is 0.
        _fitName();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QPixmap arrow = MaterialIcons::pixmap(QStringLiteral("arrow_forward_ios"), 12, getAppThemeExt(this).gray99,
                                                    devicePixelRatioF());
        const double x = _atLeft ? width() - 14 : 2;
        painter.drawPixmap(QPointF(x, (height() - 12) / 2.0), arrow);
    }

private:
    // Shrunk to fit before it is cut: within a third of the window and the cell less 44 px.
    void _fitName() { _label->fitWithin(std::max(0, std::min(screenSizeOf(this).width() / 3, width() - 44))); }

    bool _atLeft;
    QString _name;
    FittedNameLabel* _label;
};

// The transfer's button: "to transfer" above the amount, in a blue rounded outline; the amount
// shrinks to fit down to 12 px (fitted when the button's width or font changes).
class TransferButton : public QWidget {
public:
    explicit TransferButton(QString money) : _money(std::move(money)) {
        setFixedHeight(60);
        setAccessibleName(_money);
        FittedText::refitOn(this, [this] { _fit(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppThemeExtension& ext = getAppThemeExt(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = _box();
        painter.setPen(QPen(ext.blueStandard, 1));
        // The box is 47 high, so a radius of 24 gives fully rounded ends.
        painter.drawRoundedRect(box, 24, 24);
        painter.setFont(fontOf(this, 12));
        painter.setPen(ext.black06);
        const QRectF top(box.left(), box.top() + 3, box.width(), box.height() / 2 - 3);
        painter.drawText(top, Qt::AlignCenter, S::of(this)->aaSharePayerToTransfer());
        const QRectF bottom = _bottom();
        // Icon and amount are centred as one group, where 20 stands for the 16 px icon and a gap
        // of 4. An amount of 50 makes a group of 70 that starts 35 left of the centre. Capping the
        // text width keeps the group inside the bottom area when the amount is too long even at
        // its least size.
        const double textWidth = std::min(bottom.width() - 20, QFontMetricsF(_fitted.font()).horizontalAdvance(_money));
        const double left = bottom.center().x() - (textWidth + 20) / 2;
        painter.drawPixmap(QPointF(left, bottom.center().y() - 8),
                           MaterialIcons::pixmap(QStringLiteral("add_circle"), 16, ext.blueStandard, devicePixelRatioF()));
        painter.setFont(_fitted.font());
        painter.setPen(ext.blueStandard);
        painter.drawText(QRectF(left + 20, bottom.top(), textWidth + 1, bottom.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         _money);
    }

private:
    QRectF _box() const { return QRectF(rect()).adjusted(6.5, 6.5, -6.5, -6.5); }
    // The lower half of the outline, 8 px in from each side to stay clear of the round ends. A
    // button 120 wide has a box of 107 and a bottom area of 91, of which _fit leaves 71 for the
    // amount once the icon's 20 are taken off.
    QRectF _bottom() const {
        const QRectF box = _box();
        return {box.left() + 8, box.center().y(), box.width() - 16, box.height() / 2 - 3};
    }
    void _fit() { _fitted.fit(fontOf(this, 15), _money, _bottom().width() - 20); }

    QString _money;
    FittedText _fitted{12};
};

}  // namespace

// The mode is read from the room, so the tab opens in the one last stored by setMode; without a
// room the index is 0. The initialiser reads the member _room, as the parameter has been moved
// from by then, and so relies on _room being declared before _mode.
ChatRoomStatisticsAAShare::ChatRoomStatisticsAAShare(std::shared_ptr<ChatRoom> room, Hooks hooks, QWidget* parent)
    : QWidget(parent),
      _room(std::move(room)),
      _hooks(std::move(hooks)),
      _mode(AAShareContentBuilder::modeOfIndex(_room ? _room->statisticsAAShareTabIndex() : 0)) {
    // _rebuild and the continue button dereference this pointer without a check. A caller that
    // passes none gets a flag that lives only as long as this tab; a passed one is shared, so the
    // answer outlives the widget.
    if (!_hooks.showPayFirst) {
        _hooks.showPayFirst = std::make_shared<std::optional<bool>>();
    }
    setObjectName(QStringLiteral("aaShareTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(_scroll);
    // The continue button is a share of the window's width: it follows the window and the tab.
    WindowSizeFollower::follow(this, [this](QSize) { _fitContinue(); });
    // Comes last because it needs _scroll. No charts have been set yet, so the first column is the
    // loading view.
    _rebuild();
}

int ChatRoomStatisticsAAShare::continueWidth() const {
    const int share = int(screenSizeOf(this).width() * 0.6);
    // Never wider than the column it stands in (the tab in a sheet narrower than the window).
    const int column = width() > 0 ? width() - 2 * 12 : share;
    // The lower bound is applied last and wins. In a window 400 wide the share is 240; a tab of
    // 230 leaves a column of 206, so 206 is used, while a tab of 130 leaves 106 and the result is
    // 120. The 2 * 12 above repeats the side margins that _rebuild gives the column, so the two
    // must change together.
    return std::max(120, std::min(share, column));
}

void ChatRoomStatisticsAAShare::_fitContinue() {
    // The button exists only while a column with the prepaid warning offers it. _continue is a
    // QPointer and turns null when that column is deleted, which lets resize events arrive at any
    // time.
    if (_continue != nullptr) {
        _continue->setWidth(continueWidth());
    }
}

void ChatRoomStatisticsAAShare::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _fitContinue();
}

// Rebuilds without comparing, so passing equal charts again is also a refresh. An empty optional
// brings the loading view back and clears content().
void ChatRoomStatisticsAAShare::setCharts(const std::optional<ChargeOverviewResponseCharts>& charts) {
    _charts = charts;
    _rebuild();
}

// The choice is written to the room even if the mode stays the same; only a real change costs a
// rebuild. Index 1 stands for payFirst and 0 for the other mode, and the constructor reads the
// stored index back through modeOfIndex.
void ChatRoomStatisticsAAShare::setMode(AAShareMode mode) {
    if (_room) {
        _room->setStatisticsAAShareTabIndex(mode == AAShareMode::payFirst ? 1 : 0);
    }
    if (_mode != mode) {
        _mode = mode;
        _rebuild();
    }
}

void ChatRoomStatisticsAAShare::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange) {
        // Colours and texts are copied into the labels and cells while they are built, so a new
        // palette or language needs new widgets. _rebuild sets palettes on the new children and
        // not on this widget, so it does not cause this event again.
        _rebuild();
    }
}

QWidget* ChatRoomStatisticsAAShare::_modeSelector() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    const auto texts = S::of(this);
    const AppThemeExtension& ext = getAppThemeExt(this);
    const std::pair<AAShareMode, QString> modes[] = {{AAShareMode::inOutBalance, texts->aaShareModeBalance()},
                                                     {AAShareMode::payFirst, texts->aaShareModeCashier()}};
    layout->addStretch();
    for (const auto& [mode, label] : modes) {
        // The chosen mode ticked and written in green, the other in the ordinary text colour.
        const bool chosen = mode == _mode;
        // The mode is copied into the callback as m, because the local array is gone by the time a
        // tap comes. setMode then rebuilds the tab, which draws the tick at its new place.
        auto* choice = new CheckedCircleLabel(ext.green, chosen, [this, m = mode] { setMode(m); },
                                              TextStyleName::f_15_black80, label, nullptr,
                                              chosen ? ext.green : ext.black06);
        choice->setAccessibleName(label);
        layout->addWidget(choice);
        layout->addStretch();
    }
    return row;
}

QWidget* ChatRoomStatisticsAAShare::_figureRow(const AAFigureRow& row) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    const QColor colour = row.colour == ChargeKind::income ? ext.orangeFF : ext.green;
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (qsizetype i = 0; i < row.cells.size(); ++i) {
        if (i > 0) {
            // The last cell is the result of the row: three cells read a + b = c, two read a = b,
            // and a single one has no sign. The builder must therefore put the total last.
            layout->addWidget(sign(i + 1 == row.cells.size() ? QStringLiteral("=") : QStringLiteral("+"), this));
        }
        const AAFigureCell& cell = row.cells.at(i);
        std::function<void()> tap;
        if (cell.filter && _hooks.drillDown) {
            // The filter is copied because row refers into _content, which the next _rebuild
            // replaces. Without a filter or a drillDown hook the callback stays empty.
            tap = [this, filter = *cell.filter] { _hooks.drillDown(filter); };
        }
        layout->addWidget(tappable(new FigureCell(cell, colour), tap), 1);
    }
    return widget;
}

QWidget* ChatRoomStatisticsAAShare::_memberBlock(const AAMemberBlock& block, bool offerSettle) {
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(0);
    std::function<void()> settle;
    // All three conditions are needed, and the charge is copied out of the block. Otherwise settle
    // stays empty, and MemberHeader takes that as the sign to leave out the add icon.
    if (offerSettle && block.settle && _hooks.addCharge) {
        settle = [this, charge = *block.settle] { _hooks.addCharge(charge); };
    }
    layout->addWidget(new MemberHeader(block, std::move(settle)));
    for (const AAFigureRow& row : block.rows) {
        layout->addWidget(_figureRow(row));
    }
    return widget;
}

QWidget* ChatRoomStatisticsAAShare::_heading(const QString& text, const QColor& colour) {
    auto* label = new QLabel(text);
    label->setFont(fontOf(this, 15, true));
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setContentsMargins(0, 12, 0, 12);
    return label;
}

// Lays out one grid row per transfer: payer, button, receiver. It dereferences _room, so it may
// only be called where the room is known to exist, as _rebuild does after its early return.
QWidget* ChatRoomStatisticsAAShare::_transferTable() {
    const AppThemeExtension& ext = getAppThemeExt(this);
    auto* table = new QWidget;
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (qsizetype i = 0; i < _content.transfers.size(); ++i) {
        const AATransferRow& row = _content.transfers.at(i);
        std::function<void()> settle;
        if (_hooks.addCharge) {
            settle = [this, charge = row.settle] { _hooks.addCharge(charge); };
        }
        QWidget* cells[] = {new MemberCell(*_room, row.transfer.fromMemId, true), tappable(new TransferButton(row.money), settle),
                            new MemberCell(*_room, row.transfer.toMemId, false)};
        for (int c = 0; c < 3; ++c) {
            auto* frame = new QFrame;
            // A plain box frame is drawn in the WindowText colour, which is why the line's grey is
            // set through that role of the palette.
            frame->setFrameShape(QFrame::Box);
            QPalette palette = frame->palette();
            palette.setColor(QPalette::WindowText, ext.grayD8);
            frame->setPalette(palette);
            auto* inside = new QVBoxLayout(frame);
            inside->setContentsMargins(1, 1, 1, 1);
            inside->addWidget(cells[c]);
            grid->addWidget(frame, int(i), c);
        }
    }
    // Equal stretch gives payer, button and receiver the same share of the width.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    return table;
}

// Sets no colour of its own: the text takes the WindowText colour that _rebuild puts on the
// column, which child widgets inherit.
QWidget* ChatRoomStatisticsAAShare::_ruleText() {
    auto* label = new QLabel(_content.rule);
    label->setWordWrap(true);
    label->setFont(fontOf(this, 15));
    label->setContentsMargins(0, 12, 0, 12);
    return label;
}

void ChatRoomStatisticsAAShare::_rebuild() {
    const AppThemeExtension& ext = getAppThemeExt(this);
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("aaShareColumn"));
    column->setAutoFillBackground(true);
    QPalette background = column->palette();
    background.setColor(QPalette::Window, ext.white);
    background.setColor(QPalette::WindowText, ext.black06);
    column->setPalette(background);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(12, 0, 12, 12);
    layout->setSpacing(0);
    if (!_charts || !_room) {  // loading, or a ledger this client does not know
        // Drops the earlier figures so that content() does not report a range that is no longer
        // shown; the mode is kept because it stays valid while loading.
        _content = AAShareContent{};
        _content.mode = _mode;
        layout->addWidget(EmptyView::loading());
        layout->addStretch();
        _scroll->setWidget(column);
        return;
    }
    // Assigned before any helper runs, since _transferTable and _ruleText read _content. The
    // pay-first flag is passed in on each build, so setting it and rebuilding is enough to get a
    // different content.
    _content = AAShareContentBuilder::build(_mode, *_room, *_charts, *_hooks.showPayFirst,
                                            QDateTime::currentDateTimeUtc());
    layout->addWidget(_modeSelector());
    const auto texts = S::of(this);
    if (_content.warning) {
        auto* warning = new QLabel(texts->aaSharePrepaidModeWarning());
        warning->setWordWrap(true);
        warning->setFont(fontOf(this, 14));
        QPalette palette = warning->palette();
        palette.setColor(QPalette::WindowText, ext.red);
        warning->setPalette(palette);
        layout->addWidget(warning);
        auto* cells = new QWidget;
        auto* cellRow = new QHBoxLayout(cells);
        cellRow->setContentsMargins(0, 0, 0, 0);
        // The array holds pointers to the optionals to avoid copying the figures: *cell asks
        // whether there is one, **cell is the figure itself.
        const std::pair<const std::optional<AAFigureCell>*, QColor> both[] = {
            {&_content.expenseNoPayer, ext.green}, {&_content.incomeNoReceiver, ext.orangeFF}};
        for (const auto& [cell, colour] : both) {
            if (*cell) {
                std::function<void()> tap;
                if ((*cell)->filter && _hooks.drillDown) {
                    tap = [this, filter = *(*cell)->filter] { _hooks.drillDown(filter); };
                }
                cellRow->addWidget(tappable(new FigureCell(**cell, colour), tap), 1);
            } else {
                // An absent figure leaves an equal stretch in its place, so a lone income figure
                // still stands in the right half instead of spreading over the row.
                cellRow->addStretch(1);
            }
        }
        layout->addWidget(cells);
        if (_content.showContinue) {
            // Being static, this value outlives each rebuilt button and is shared by all tabs;
            // nothing here changes it from true.
            static Rx<bool> active(true);
            auto* button = new UserFormSubmitButton(active, texts->aaShareContinue(), [this] {
                *_hooks.showPayFirst = true;
                // The rebuild deletes the column that holds this button, so it is queued until the
                // button's own callback has returned. The flag is set before, so the queued build
                // already sees it, and with this as context object the call is dropped if the tab
                // is destroyed first.
                QMetaObject::invokeMethod(this, [this] { _rebuild(); }, Qt::QueuedConnection);
            }, 44, continueWidth());
            button->setObjectName(QStringLiteral("aaShareContinue"));
            _continue = button;
            layout->addWidget(button, 0, Qt::AlignHCenter);
        }
    }
    if (_content.showDetails) {
        const bool payFirst = _mode == AAShareMode::payFirst;
        // The heading depends on the transfers too, so it never stands above an empty table.
        if (payFirst && !_content.transfers.isEmpty()) {
            layout->addWidget(_heading(texts->aaSharePayMethod(), ext.green));
            layout->addWidget(_transferTable());
        }
        if (payFirst) {
            layout->addWidget(_heading(texts->aaSharePayedStatistics(), ext.orange));
        }
        for (const AAMemberBlock& block : _content.blocks) {
            // In pay-first mode the transfers carry the settling charges, so the balances offer
            // none there; in the other mode the member headers do.
            layout->addWidget(_memberBlock(block, !payFirst));
        }
    }
    layout->addWidget(_ruleText());
    layout->addStretch();
    // The scroll area takes ownership and deletes the earlier column with everything in it, so no
    // plain pointer to a widget of a column may be kept across this call.
    _scroll->setWidget(column);
}
