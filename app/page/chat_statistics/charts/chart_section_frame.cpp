/*
 * Frames a statistics section whose body is either a chart or a table, each made on demand by a
 * Builder callback. A tap on the IconTextSwitcher in the title bar runs toggleMode, then setMode,
 * which relabels the switch and calls rebuildBody to replace the body and start an animation if a
 * chart follows a chart of the same kind. The title shrinks to leave room for the switch and for
 * the actions a caller adds to the bar. ChargeKindSelector stands apart from this path: it keeps
 * the chosen kinds and reports changes by signal.
 */
#include "app/page/chat_statistics/charts/chart_section_frame.h"
#include "app/page/chat_statistics/charts/data_chart_pie_view.h"
#include "app/page/chat_statistics/charts/data_bar_chart_view.h"

#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "common/ui/icons/material_icons.h"
#include "common/ui/style/fitted_text.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

QFont sectionFont(const QWidget* widget, int pixels) {
    QFont font = widget->font();
    font.setPixelSize(pixels);
    return font;
}

constexpr int kKindButtonPadding = 10;
// The least size a section title shrinks to before it is cut.
constexpr int kLeastTitlePixels = 10;

// The section's title, in the free width of the bar: a title longer than that (a long English one
// in a narrow window) is drawn smaller until it fits, and cut only below the least size. The size is
// fitted when the width, the font or the text changes.
class SectionTitle : public QLabel {
public:
    SectionTitle(const QString& text, QWidget* parent) : QLabel(text, parent) {
        FittedText::refitOn(this, [this] { _fitTitle(); });
    }
    // A minimum width of 0 lets the layout take space from the title first, so the actions and the
    // switch keep their size.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        // QLabel::setText tells nobody: a title set since the last fit is fitted once here.
        if (_fit.text() != text()) {
            // This also schedules one more paint, which finds the texts equal and stops there.
            _fitTitle();
        }
        QPainter painter(this);
        painter.setFont(_fit.font());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, _shown);
    }

private:
    void _fitTitle() {
        const QRect area = contentsRect();
        _fit.fit(font(), text(), area.width());
        // Measured in the fitted font, so a title that fits comes back unchanged. Only _shown may
        // be cut; text() keeps the full title.
        _shown = QFontMetrics(_fit.font()).elidedText(text(), Qt::ElideRight, area.width());
        update();
    }

    FittedText _fit{kLeastTitlePixels};
    QString _shown;
};

}  // namespace

IconTextSwitcher::IconTextSwitcher(QString glyph, QString text, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _glyph(std::move(glyph)), _text(std::move(text)), _onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    // 48 high, as much of it as the title bar holds (inside the frame's line).
    setFixedHeight(std::min(kSwitcherHeight, ChartSectionFrame::kTitleHeight - 1));
    setAccessibleName(_text);
}

// The new text changes the width that sizeHint reports, but a fixed width set earlier stays in
// force until the caller sets it again, as ChartSectionFrame::setMode does.
void IconTextSwitcher::setContent(QString glyph, QString text) {
    _glyph = std::move(glyph);
    _text = std::move(text);
    setAccessibleName(_text);
    updateGeometry();
    update();
}

QSize IconTextSwitcher::sizeHint() const {
    // Padding 8, icon 16, gap 2, text, padding 8: a text of 40 gives 74. paintEvent starts the
    // text at the same 26, so both must change together.
    return {8 + 16 + 2 + QFontMetrics(sectionFont(this, 12)).horizontalAdvance(_text) + 8, height()};
}

void IconTextSwitcher::paintEvent(QPaintEvent*) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    QPainter painter(this);
    painter.fillRect(rect(), ext.grayF6);
    const int top = (height() - 16) / 2;
    painter.drawPixmap(8, top, MaterialIcons::pixmap(_glyph, 16, ext.gray5A, devicePixelRatioF()));
    painter.setFont(sectionFont(this, 12));
    painter.setPen(ext.gray5A);
    painter.drawText(QRect(8 + 16 + 2, 0, width() - 26, height()), Qt::AlignLeft | Qt::AlignVCenter, _text);
}

void IconTextSwitcher::mouseReleaseEvent(QMouseEvent* event) {
    // Dragging off the switch before letting go cancels the tap.
    if (_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        _onTap();
    }
}

ChargeKindSelector* ChargeKindSelector::single(ChargeKind selected, QMap<ChargeKind, QString> names) {
    return new ChargeKindSelector(false, {selected}, std::move(names));
}

// No names are passed, so textOf falls back to the general words for income and expense.
ChargeKindSelector* ChargeKindSelector::set(QList<ChargeKind> selected) {
    return new ChargeKindSelector(true, std::move(selected), {});
}

ChargeKindSelector::ChargeKindSelector(bool multiple, QList<ChargeKind> selected, QMap<ChargeKind, QString> names)
    : _multiple(multiple), _selected(std::move(selected)), _names(std::move(names)) {
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString ChargeKindSelector::textOf(ChargeKind kind) const {
    if (const auto named = _names.constFind(kind); named != _names.constEnd()) {
        return *named;
    }
    const auto texts = S::current();
    return kind == ChargeKind::income ? texts->income() : texts->expense();
}

// Taps that change nothing return before the signal, so listeners hear only of real changes. With
// a set of {expense}, tapping income gives {expense, income}, tapping expense then leaves
// {income}, and tapping income again is ignored. Kinds are kept in the order they were added, not
// in the order of the buttons.
void ChargeKindSelector::tap(ChargeKind kind) {
    if (!_multiple) {
        if (_selected == QList<ChargeKind>{kind}) {
            return;
        }
        _selected = {kind};
    } else if (!_selected.contains(kind)) {
        _selected.append(kind);
    } else if (_selected.size() > 1) {
        _selected.removeAll(kind);
    } else {
        return;  // the set never becomes empty
    }
    update();
    Q_EMIT selectionChanged();
}

int ChargeKindSelector::_buttonWidth(ChargeKind kind) const {
    return QFontMetrics(sectionFont(this, 12)).horizontalAdvance(textOf(kind)) + 2 * kKindButtonPadding;
}

// Painting and hit testing both use these rectangles, so they cannot drift apart. Texts of 24 and
// 30 make buttons of 44 and 50: expense covers x from 0, income starts at 44, and sizeHint is
// their sum, 94.
QRect ChargeKindSelector::buttonRect(ChargeKind kind) const {
    const int expense = _buttonWidth(ChargeKind::expense);
    return kind == ChargeKind::expense ? QRect(0, 0, expense, height())
                                       : QRect(expense, 0, _buttonWidth(ChargeKind::income), height());
}

QSize ChargeKindSelector::sizeHint() const {
    return {_buttonWidth(ChargeKind::expense) + _buttonWidth(ChargeKind::income), kHeight};
}

void ChargeKindSelector::paintEvent(QPaintEvent*) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    // Clipping the whole widget rounds only its outer corners; the edge between the two buttons
    // stays straight.
    painter.setClipPath(clip);
    painter.setFont(sectionFont(this, 12));
    for (const ChargeKind kind : {ChargeKind::expense, ChargeKind::income}) {
        const QRect box = buttonRect(kind);
        const bool on = isSelected(kind);
        painter.fillRect(box, on ? (kind == ChargeKind::income ? ext.incomeYellow : ext.expenseGreen) : ext.grayD8);
        painter.setPen(on ? QColor(0xFF111111) : ext.gray99);
        painter.drawText(box, Qt::AlignCenter, textOf(kind));
    }
}

void ChargeKindSelector::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    for (const ChargeKind kind : {ChargeKind::expense, ChargeKind::income}) {
        if (buttonRect(kind).contains(event->position().toPoint())) {
            tap(kind);
            return;
        }
    }
}

void ChargeKindSelector::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange) {
        // The button widths are measured from the texts and the font, and the size policy is
        // fixed, so the layout must ask for the hint again.
        updateGeometry();
    }
}

// The body is built before the constructor returns, through setMode, so the chart builder must be
// ready to be called at this point. The title and the switch are made first because _styleTitle
// and setMode use them. The margin of 1 keeps the children off the frame's line, and together with
// the bar's height it makes up the kTitleHeight that paintEvent fills.
ChartSectionFrame::ChartSectionFrame(QString title, Builder chart, Builder table, QWidget* parent)
    : QWidget(parent), _chart(std::move(chart)), _table(std::move(table)) {
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(1, 1, 1, 1);
    _column->setSpacing(8);
    auto* bar = new QWidget(this);
    bar->setFixedHeight(kTitleHeight - 1);
    _bar = new QHBoxLayout(bar);
    _bar->setContentsMargins(12, 0, 4, 0);
    _bar->setSpacing(0);
    _title = new SectionTitle(std::move(title), bar);
    _title->setTextFormat(Qt::PlainText);
    _title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    _bar->addWidget(_title, 1);
    _switch = new IconTextSwitcher(QString(), QString(), [this] { toggleMode(); }, bar);
    _bar->addWidget(_switch);
    _column->addWidget(bar);
    _styleTitle();
    setMode(StatisticsDataViewMode::chart);
}

// Takes ownership and deletes the earlier actions at once. The new list must therefore share no
// widget with the old one, and the call must not come from an event or signal of an old action.
void ChartSectionFrame::setActions(const QList<QWidget*>& actions) {
    for (QWidget* old : std::as_const(_actions)) {
        delete old;
    }
    _actions = actions;
    int at = 1;
    for (QWidget* action : actions) {
        // Index 0 is the title, so actions a and b give the order title, a, b, switch.
        _bar->insertWidget(at++, action, 0, Qt::AlignVCenter);
    }
}

void ChartSectionFrame::toggleMode() {
    setMode(_mode == StatisticsDataViewMode::chart ? StatisticsDataViewMode::table : StatisticsDataViewMode::chart);
}

// Rebuilds the body even if the mode is unchanged.
void ChartSectionFrame::setMode(StatisticsDataViewMode mode) {
    _mode = mode;
    const auto texts = S::current();
    // The switch offers the other view.
    if (_mode == StatisticsDataViewMode::chart) {
        _switch->setContent(QStringLiteral("table_chart"), texts->chartsShowTable());
    } else {
        _switch->setContent(QStringLiteral("add_chart"), texts->chartsShowChart());
    }
    // Follows setContent because the two labels differ in length and the width is pinned to the
    // current one.
    _switch->setFixedWidth(_switch->sizeHint().width());
    rebuildBody();
}

namespace {
// `View` at or inside `body`.
template <typename View>
View* chartIn(QWidget* body) {
    if (body == nullptr) {
        // The first build has no earlier body to search.
        return nullptr;
    }
    if (auto* view = qobject_cast<View*>(body)) {
        return view;
    }
    return body->findChild<View*>();
}
}  // namespace

void ChartSectionFrame::rebuildBody() {
    // The old body may be the one whose tap led here: it goes once its event is over.
    QWidget* old = _body;
    if (_body != nullptr) {
        // The old body stays in the layout until it is deleted; hidden, it takes no space beside
        // the new one. It can still be read below, as deleteLater does not act before control is
        // back in the event loop.
        _body->hide();
        _body->deleteLater();
    }
    const Builder& build = _mode == StatisticsDataViewMode::chart ? _chart : _table;
    _body = build ? build() : nullptr;
    if (_body == nullptr) {
        // A missing builder, or one that returns null, gets an empty widget, so _body is never
        // null after this.
        _body = new QWidget;
    }
    // A chart that follows a chart of its kind moves from the earlier values to its own.
    if (auto* bars = chartIn<DataBarChartView>(_body); bars != nullptr && chartIn<DataBarChartView>(old) != nullptr) {
        // The start values come from the old chart while it still exists. After a table there is
        // no such chart, so the new one appears without this move.
        bars->animateFrom(chartIn<DataBarChartView>(old)->input());
    }
    if (auto* pie = chartIn<DataChartPieView>(_body); pie != nullptr && chartIn<DataChartPieView>(old) != nullptr) {
        pie->animateFrom(chartIn<DataChartPieView>(old)->items());
    }
    _column->addWidget(_body);
}

void ChartSectionFrame::paintEvent(QPaintEvent*) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(box, kRadius, kRadius);
    painter.save();
    painter.setClipPath(outline);
    painter.fillRect(QRectF(0, 0, width(), kTitleHeight), ext.grayF6);
    // Lifts the clip, which would otherwise cut off the outer half of the outline's pen.
    painter.restore();
    painter.setPen(QPen(ext.grayF6, 1));
    painter.drawPath(outline);
}

void ChartSectionFrame::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        // Only the child label is changed, so this event does not come back to the frame.
        _styleTitle();
    }
}

void ChartSectionFrame::_styleTitle() {
    const AppThemeExtension& ext = getAppThemeExt(this);
    // Only the font is taken from this text style; the colour comes from the WindowText role set
    // below, which SectionTitle reads when painting.
    _title->setFont(ext.f_15_greyA5().font());
    QPalette pal = _title->palette();
    pal.setColor(QPalette::WindowText, ext.gray5A);
    _title->setPalette(pal);
}
