/*
 * Draws a charge's change history by discarding its widgets and building them anew whenever the
 * entries, the expanded ids or the theme change. setEntries, toggle and toggleAll alter the state
 * and then call _rebuild, which reads it back through _buildTitle, _buildBlock and _buildSide;
 * what differs and how a value is shown comes from ChargeChangeLog. The state that outlives a
 * rebuild is _entries, _kind and _expanded, while _header, _titles and _blocks point into the
 * present widgets and are reset with them.
 */
#include "app/page/charge/change_log/charge_change_log_view.h"

#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/views/flow_layout.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/datetime/date_time_util.h"
#include "common/utils/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The small drawn marks of the section: the expand-all toggle, the entry's triangle and the arrow
// between the two sides of a difference.
class ChangeLogMark : public QWidget {
public:
    enum class Shape { circleDown, circleUp, triangleUp, triangleDown, arrowLeft };

    ChangeLogMark(Shape shape, int side, QColor colour, QWidget* parent = nullptr)
        : QWidget(parent), _shape(shape), _colour(colour) {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by the pen's 1.5 so that the strokes stay within the widget: a side of 20 leaves a
        // box of 17 and an r of 8.5, and the shapes below are sized in parts of r.
        const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        const QPointF c = box.center();
        const qreal r = box.width() / 2;
        painter.setPen(QPen(_colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        switch (_shape) {
        case Shape::circleDown:
        case Shape::circleUp: {
            painter.drawEllipse(box);
            // The sign of dy flips the chevron: with r at 8.5 it is 1.87 for circleDown, so the
            // ends lie above the centre and the tip below it, since y grows downwards.
            const qreal dy = _shape == Shape::circleDown ? r * 0.22 : -r * 0.22;
            painter.drawPolyline(QList<QPointF>{{c.x() - r * 0.4, c.y() - dy}, {c.x(), c.y() + dy},
                                                {c.x() + r * 0.4, c.y() - dy}});
            break;
        }
        case Shape::triangleUp:
        case Shape::triangleDown: {
            const qreal dy = _shape == Shape::triangleDown ? r * 0.35 : -r * 0.35;
            QPainterPath path;
            path.moveTo(c.x() - r * 0.5, c.y() - dy);
            path.lineTo(c.x() + r * 0.5, c.y() - dy);
            path.lineTo(c.x(), c.y() + dy);
            path.closeSubpath();
            painter.setPen(QPen(_colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(_colour);
            painter.drawPath(path);
            break;
        }
        case Shape::arrowLeft:
            painter.drawLine(QPointF(box.left() + 1, c.y()), QPointF(box.right() - 1, c.y()));
            painter.drawPolyline(QList<QPointF>{{c.x() - r * 0.1, c.y() - r * 0.55}, {box.left() + 1, c.y()},
                                                {c.x() - r * 0.1, c.y() + r * 0.55}});
            break;
        }
    }

private:
    Shape _shape;
    QColor _colour;
};

// A rounded bar in one colour of the application's own.
KitPanel* changeLogBar(const QColor& colour, double radius) {
    auto* bar = new KitPanel(std::nullopt, radius);
    bar->setFillColor(colour);
    return bar;
}

QLabel* changeLogLabel(const QString& text, const AppTextStyle& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    style.applyTo(label);
    return label;
}

// The key under which an entry is held in _expanded. Entries without an id share the key 0, so
// expand-all opens them together, while toggle refuses them one by one.
qint64 changeLogId(const ChangeLogEntry& entry) {
    return entry.msgId.value_or(0);
}

}  // namespace

ChargeChangeLogView::ChargeChangeLogView(MemberChip memberChip, QWidget* parent)
    : KitPanel(std::nullopt, 8, parent), _memberChip(std::move(memberChip)), _layout(new QVBoxLayout(this)) {
    // Drawn over what the page drew beneath: inside the sheet's rounded clip, a panel marked as having
    // no background left the sheet's corners black.
    setAttribute(Qt::WA_NoSystemBackground, false);
    _layout->setContentsMargins(12, 0, 12, 12);
    _layout->setSpacing(0);
    // Colours and text styles are fixed into the widgets when they are built, so a new theme is
    // shown by building them again.
    AppTheme::listen(this, [this] { _rebuild(); });
    _rebuild();
}

// _expanded is left as it is, so ids of entries that are gone may remain in it; allExpanded and
// _rebuild look up the present ids and are not disturbed by them.
void ChargeChangeLogView::setEntries(QList<ChangeLogEntry> entries, std::optional<ChargeKind> kind) {
    _entries = std::move(entries);
    _kind = kind;
    _rebuild();
}

// Tests that the present ids are a subset of _expanded, not that the two sets are equal: with 5, 7
// and 9 expanded and entries 7 and 9 the answer is true. Collecting into a set first makes
// duplicate ids count once. The last entry's id counts too, although it has no block.
bool ChargeChangeLogView::allExpanded() const {
    QSet<qint64> all;
    for (const ChangeLogEntry& entry : _entries) {
        all.insert(changeLogId(entry));
    }
    return _expanded.size() >= all.size() && _expanded.contains(all);
}

// Collapsing clears the whole set, leftover ids included. Expanding inserts the last entry's id as
// well, which draws no block but is needed for allExpanded to turn true and the next tap to
// collapse.
void ChargeChangeLogView::toggleAll() {
    if (allExpanded()) {
        _expanded.clear();
    } else {
        for (const ChangeLogEntry& entry : _entries) {
            _expanded.insert(changeLogId(entry));
        }
    }
    _rebuild();
}

void ChargeChangeLogView::toggle(int index) {
    // The index was captured when the title was built, so it is checked against the present list
    // before use.
    if (index < 0 || index >= _entries.size() || !_entries[index].msgId) {
        return;
    }
    const qint64 id = *_entries[index].msgId;
    if (!_expanded.remove(id)) {
        _expanded.insert(id);
    }
    _rebuild();
}

void ChargeChangeLogView::_rebuild() {
    // takeAt hands over the layout item but not its widget, so the two are freed separately. The
    // widget is hidden at once because deleteLater leaves it a child of this view until the event
    // loop runs, and it would overlap the new ones.
    while (QLayoutItem* item = _layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Reset before the early return below, so that the accessors give no widget that is waiting
    // for deletion.
    _titles.clear();
    _blocks.clear();
    _header = nullptr;
    const AppThemeExtension& ext = getAppThemeExt(this);
    setFillColor(ext.whiteAlt);
    setVisible(!_entries.isEmpty());
    if (_entries.isEmpty()) {
        return;
    }

    auto* headerBar = new KitPanel(std::nullopt);
    auto* headerRow = new QHBoxLayout(headerBar);
    headerRow->setContentsMargins(0, 10, 0, 10);
    headerRow->addWidget(changeLogLabel(S::current()->chargeChangeLogs(), ext.f_13_gray99(), headerBar));
    headerRow->addStretch(1);
    auto* mark = new ChangeLogMark(allExpanded() ? ChangeLogMark::Shape::circleDown : ChangeLogMark::Shape::circleUp,
                                   20, ext.gray99);
    // Only the icon toggles. The tap rebuilds the view, the icon included: it runs once the event is done.
    QWidget* toggle = TapArea::around(mark, {.onTap = [this] { toggleAll(); }, .feedback = false, .queued = true});
    toggle->setAccessibleName(S::current()->chargeChangeLogs());
    headerRow->addWidget(toggle);
    _header = headerBar;
    _layout->addWidget(_header);

    for (int i = 0; i < _entries.size(); ++i) {
        // An entry is compared with the one after it, so _buildBlock needs an index with a
        // successor: with three entries 0 and 1 can open, 2 cannot.
        const bool expandable = i + 1 < _entries.size();
        QWidget* title = _buildTitle(i, expandable);
        _titles.append(title);
        _layout->addWidget(title);
        if (expandable && _expanded.contains(changeLogId(_entries[i]))) {
            QWidget* block = _buildBlock(i);
            _blocks.append(block);
            _layout->addWidget(block);
        }
    }
}

QWidget* ChargeChangeLogView::_buildTitle(int index, bool expandable) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    const ChangeLogEntry& entry = _entries[index];
    auto* holder = new QWidget(this);
    auto* outer = new QVBoxLayout(holder);
    outer->setContentsMargins(0, 6, 0, 6);
    std::function<void()> onTap;
    if (entry.msgId) {
        onTap = [this, index] { toggle(index); };
    }
    auto* bar = changeLogBar(ext.grayF6, 10);
    bar->setFixedHeight(kTitleHeight);
    outer->addWidget(TapArea::around(bar, {.onTap = std::move(onTap), .feedback = false, .queued = true}));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(0);
    if (_memberChip && entry.memId) {
        row->addWidget(_memberChip(*entry.memId, 18, 13, ext.black06));
    }
    row->addStretch(1);
    row->addWidget(changeLogLabel(DateTimeUtil::formatDateTimeString(entry.localTime), ext.f_15_black06(), bar));
    if (expandable) {
        const bool open = _expanded.contains(changeLogId(entry));
        row->addWidget(new ChangeLogMark(open ? ChangeLogMark::Shape::triangleUp : ChangeLogMark::Shape::triangleDown,
                                         20, ext.gray99, bar));
    } else {
        // As wide as the triangle mark, so the time stays in line with the titles that have one.
        row->addSpacing(20);
    }
    return holder;
}

// Precondition: index + 1 is a valid index, which _rebuild checks through expandable. Two versions
// that do not differ give an empty block.
QWidget* ChargeChangeLogView::_buildBlock(int index) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    auto* block = new QWidget(this);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const ChangeLogRow& diff : ChargeChangeLog::rows(_entries[index].item, _entries[index + 1].item)) {
        auto* line = new QWidget(block);
        line->setMinimumHeight(kRowMinHeight);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 2, 0, 2);
        row->setSpacing(4);
        QLabel* label = changeLogLabel(ChargeChangeLog::label(diff.key, _kind) + QStringLiteral(":"),
                                       ext.f_13_gray99(), line);
        label->setMinimumWidth(kLabelMinWidth);
        row->addWidget(label);
        row->addWidget(_buildSide(diff.key, diff.value, true), 1);
        row->addWidget(new ChangeLogMark(ChangeLogMark::Shape::arrowLeft, 16, ext.gray99, line));
        row->addWidget(_buildSide(diff.key, diff.next, false), 1);
        column->addWidget(line);
    }
    return block;
}

QWidget* ChargeChangeLogView::_buildSide(const QString& key, const nlohmann::ordered_json& raw, bool left) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    const ChangeLogValue value = ChargeChangeLog::value(key, raw);
    auto* side = new QWidget(this);
    const Qt::Alignment align = left ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter;
    switch (value.kind) {
    // The empty side is still returned, not null, so the caller's row keeps its two columns.
    case ChangeLogValue::Kind::nothing:
        break;
    case ChangeLogValue::Kind::text: {
        auto* box = new QVBoxLayout(side);
        box->setContentsMargins(0, 0, 0, 0);
        QLabel* text = changeLogLabel(value.text, left ? ext.f_15_black06() : ext.f_13_gray99(), side);
        text->setWordWrap(true);
        text->setAlignment(align);
        box->addWidget(text);
        break;
    }
    case ChangeLogValue::Kind::members: {
        auto* box = new QVBoxLayout(side);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(2);
        for (const qint64 id : value.memberIds) {
            // The chip maker may be an empty std::function, and calling one throws; the members
            // are then left out.
            if (_memberChip) {
                box->addWidget(_memberChip(id, 14, 13, left ? ext.black06 : ext.gray5A), 0, align);
            }
        }
        break;
    }
    case ChangeLogValue::Kind::images: {
        // Wrapped, 2 px between pictures and lines; the right side's from its end.
        auto* flow = new FlowLayout({.right = 2, .betweenLines = 2}, side);
        if (!left) {
            side->setLayoutDirection(Qt::RightToLeft);
        }
        for (const QString& url : value.imageUrls) {
            UrlImageOptions options;
            options.url = url;
            options.width = kPictureSide;
            options.height = kPictureSide;
            options.radius = 4;
            options.fit = BoxFit::cover;
            auto* picture = new UrlImage(options, side);
            picture->setFixedSize(kPictureSide, kPictureSide);
            flow->addWidget(picture);
        }
        break;
    }
    }
    return side;
}
