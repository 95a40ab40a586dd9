/*
 * Builds three developer pages: an empty column, a column with one flat button, and a list that
 * grows at both ends while the rows on screen stay put. Each new list row goes through insert(),
 * which updates _items and the row widgets together, so an index means the same row in both.
 * Requests for more rows come from the scroll bar and from an event filter on the viewport, and
 * meet in one single-shot timer that ends in loadMore().
 */
#include "app/page/developer/test_pages.h"

#include "app/generated/l10n.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/locale/locale_messages.h"

#include <QApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

constexpr int kRowHeight = 48;
constexpr int kBarHeight = 50;
constexpr int kBadgeTop = 20;

}  // namespace

FragTestPage::FragTestPage(QWidget* parent) : MinePageFrame(QStringLiteral("fragTestPage"), parent) {}

QString FragTestPage::title() const {
    return QStringLiteral("FragTestPage");
}

void FragTestPage::buildBody(QVBoxLayout* column) {
    column->addStretch(1);
}

PellamTestPage::PellamTestPage(QWidget* parent) : MinePageFrame(QStringLiteral("pellamTestPage"), parent) {}

QString PellamTestPage::title() const {
    return S::current()->devPellamTitle();
}

void PellamTestPage::buildBody(QVBoxLayout* column) {
    auto* button = new QPushButton(S::current()->devPellamButton());
    button->setFlat(true);
    // Adds to the margins the column already has, so the spacing set by the frame stays.
    column->setContentsMargins(column->contentsMargins() + QMargins(16, 10, 16, 0));
    column->addWidget(button, 0, Qt::AlignLeft);
    column->addStretch(1);
}

QString TestScrollPage::itemText(int number) {
    // The text must hold %s: tapBadge() finds its row by comparing whole texts, so the numbers
    // have to make them differ.
    return QString(S::current()->devListItem()).replace(QStringLiteral("%s"), QString::number(number));
}

TestScrollPage::TestScrollPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("testScrollPage"));
    setAutoFillBackground(true);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new AppBarNormal(S::current()->devScrollTest()));

    _scroll = new QScrollArea;
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _column = new QWidget;
    auto* rows = new QVBoxLayout(_column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // This stretch stays the last layout item: row() leaves it out of its count and insert() puts
    // rows before it.
    rows->addStretch(1);
    _scroll->setWidget(_column);
    page->addWidget(_scroll, 1);

    const QString first = itemText(1);
    // The first row repeats its text five times, so rows can differ in height once it wraps.
    // insert() reads _scroll and _column, so both must be set before this loop.
    for (const QString& text : {first + first + first + first + first, itemText(2), itemText(3), itemText(4), itemText(5)}) {
        insert(int(_items.size()), text);
    }

    _submit = new QPushButton(S::current()->devSubmit());
    _submit->setFixedHeight(kBarHeight);
    WidgetStyle::setLook(_submit, {.text = QColor(Qt::white), .background = QColor::fromRgb(0x1BD689), .borderless = true});
    connect(_submit, &QPushButton::clicked, this, &TestScrollPage::insertAtTop);
    page->addWidget(_submit);

    // Reaching the end asks for more, once per load; so does pulling up at the end (a wheel turn or
    // an upward drag there), also while the rows do not fill the list and nothing scrolls.
    _loadTimer = new QTimer(this);
    // One start gives one load; the next load needs a new request.
    _loadTimer->setSingleShot(true);
    _loadTimer->setInterval(kLoadDelayMs);
    connect(_loadTimer, &QTimer::timeout, this, &TestScrollPage::loadMore);
    // The value > 0 test leaves out a list that does not scroll, where value and maximum are both
    // 0. Moves made by code count too, so a badge scroll that ends at the maximum also asks for
    // more.
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value > 0 && value == _scroll->verticalScrollBar()->maximum()) {
            _askForMore();
        }
    });
    _scroll->viewport()->installEventFilter(this);

    _badge = new QLabel(S::current()->devNewMessagesBadge(), this);
    _badge->setObjectName(QStringLiteral("newMessagesBadge"));
    // 12 points at the desktop's 96 dots an inch.
    WidgetStyle::setLook(_badge, {.text = QColor::fromRgb(0x1BD689),
                                  .background = QColor(Qt::white),
                                  .radius = 12,
                                  .rounded = WidgetLook::Corners::left,
                                  .fontPixelSize = 16,
                                  .padding = QMargins(8, 4, 8, 4)});
    // The look comes first because font and padding decide this size, and the tap button below
    // copies it without a layout.
    _badge->adjustSize();
    _badge->setCursor(Qt::PointingHandCursor);
    auto* tap = new QPushButton(_badge);
    tap->setFlat(true);
    WidgetStyle::setLook(tap, {.background = QColor(Qt::transparent), .borderless = true});
    tap->resize(_badge->size());
    connect(tap, &QPushButton::clicked, this, &TestScrollPage::tapBadge);
    placeBadge();
}

void TestScrollPage::_askForMore() {
    // A running wait is not restarted, so a burst of wheel turns gives one load and does not push
    // it back.
    if (!_loadTimer->isActive()) {
        _loadTimer->start();
    }
}

bool TestScrollPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _scroll->viewport()) {
        return QWidget::eventFilter(watched, event);
    }
    const QScrollBar* bar = _scroll->verticalScrollBar();
    // Also true when the rows do not fill the list, as 0 equals 0. For a wheel turn this is the
    // position before the turn scrolls, so the turn that arrives at the end is left to the
    // valueChanged handler.
    const bool atEnd = bar->value() == bar->maximum();
    switch (event->type()) {
    case QEvent::Wheel:
        if (static_cast<QWheelEvent*>(event)->angleDelta().y() < 0 && atEnd) {
            _askForMore();
        }
        break;
    case QEvent::MouseButtonPress:
        _pullFrom = static_cast<QMouseEvent*>(event)->position().y();
        break;
    case QEvent::MouseMove:
        if (_pullFrom && atEnd &&
            *_pullFrom - static_cast<QMouseEvent*>(event)->position().y() > QApplication::startDragDistance()) {
            // With a press at y 300 and a drag distance of 10, a move to 289 gets here. Clearing
            // the start lets one press ask only once.
            _pullFrom.reset();
            _askForMore();
        }
        break;
    case QEvent::MouseButtonRelease:
        _pullFrom.reset();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* TestScrollPage::row(int index) const {
    auto* rows = static_cast<QVBoxLayout*>(_column->layout());
    // The last layout item is the stretch: with five rows count() is 6, so 0 to 4 are valid and
    // other indexes give null.
    return index >= 0 && index < rows->count() - 1 ? rows->itemAt(index)->widget() : nullptr;
}

QWidget* TestScrollPage::makeRow(const QString& text) {
    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("scrollTestRow"));
    row->setMinimumHeight(kRowHeight);
    auto* line = new QVBoxLayout(row);
    line->setContentsMargins(16, 8, 0, 0);
    line->setSpacing(8);
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    // The badge's row is known by its text alone.
    if (text == S::current()->devNewMessage()) {
        WidgetStyle::setLook(label, {.text = QColor::fromRgb(0x2F6FED)});
    }
    line->addWidget(label, 1);
    // The divider under the row, one high; the last row has none (see _showDividers).
    auto* divider = new QFrame;
    divider->setObjectName(QStringLiteral("scrollTestDivider"));
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    divider->setBackgroundRole(QPalette::Mid);
    line->addWidget(divider);
    return row;
}

void TestScrollPage::insert(int index, const QString& text) {
    auto* rows = static_cast<QVBoxLayout*>(_column->layout());
    QScrollBar* bar = _scroll->verticalScrollBar();
    // The first row on screen, and where it is now.
    QWidget* anchor = nullptr;
    for (int i = 0; i < _items.size() && anchor == nullptr; ++i) {
        // Row positions and the scroll value share the column's coordinates, so the first bottom
        // edge at or below the value belongs to the first visible row.
        if (row(i)->geometry().bottom() >= bar->value()) {
            anchor = row(i);
        }
    }
    // With 48-high rows and a value of 100, the anchor is the third row at y 96, and this is -4.
    // One row added on top moves it to 144, and the value becomes 148.
    const int before = anchor != nullptr ? anchor->y() - bar->value() : 0;
    _items.insert(index, text);
    QWidget* made = makeRow(text);
    rows->insertWidget(index, made);
    // Must come before measuring, since a hidden divider takes no height in its row.
    _showDividers();
    if (anchor == nullptr) {
        return;
    }
    // Lay out now, before the next paint, and move by what arrived above the anchor.
    made->show();
    const int width = _column->width();
    const int needed = rows->hasHeightForWidth() ? rows->totalHeightForWidth(width) : rows->totalSizeHint().height();
    // The scroll range follows the column's size. Without this resize the new value could be cut
    // to the old maximum.
    _column->resize(width, qMax(_column->height(), needed));
    rows->activate();
    bar->setValue(anchor->y() - before);
}

// Dividers part the rows: every row but the last has one.
void TestScrollPage::_showDividers() {
    for (int i = 0; i < _items.size(); ++i) {
        if (auto* divider = row(i)->findChild<QFrame*>(QStringLiteral("scrollTestDivider"))) {
            divider->setVisible(i + 1 < _items.size());
        }
    }
}

void TestScrollPage::loadMore() {
    for (int i = 0; i < kLoadCount; ++i) {
        // Numbers go on from the row count: five rows are followed by 6 to 15. A new-message row
        // counts as well, so it uses up a number.
        insert(int(_items.size()), itemText(int(_items.size()) + 1));
    }
}

void TestScrollPage::insertAtTop() {
    insert(0, itemText(int(_items.size()) + 1));
}

void TestScrollPage::tapBadge() {
    // Gives -1 while that row is not loaded, and found + 1 then puts the message at the top. Loads
    // alone take the list from 5 rows to 85 in eight rounds before it exists.
    const int found = int(_items.indexOf(itemText(77)));
    insert(found + 1, S::current()->devNewMessage());
    _badge->hide();
    // Without the item there is nowhere to go.
    if (found < 0) {
        return;
    }
    QScrollBar* bar = _scroll->verticalScrollBar();
    // Settles the row positions before target->y() is read.
    _column->layout()->activate();
    if (QWidget* target = row(found)) {
        // Scrolled to with animation, as a person sees the list move to the row.
        if (_scrollTo == nullptr) {
            _scrollTo = new QPropertyAnimation(bar, "value", this);
            _scrollTo->setDuration(kBadgeScrollMs);
            _scrollTo->setEasingCurve(QEasingCurve::OutCubic);
        }
        _scrollTo->stop();
        _scrollTo->setStartValue(bar->value());
        // A row near the end cannot reach the top of the view, so the scroll stops at the maximum.
        _scrollTo->setEndValue(qMin(target->y(), bar->maximum()));
        _scrollTo->start();
    }
}

void TestScrollPage::placeBadge() {
    // The badge is in no layout, so its place at the right edge must be worked out again on every
    // resize.
    _badge->move(width() - _badge->width(), AppBarNormal::kHeight + kBadgeTop);
    _badge->raise();
}

void TestScrollPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeBadge();
}
