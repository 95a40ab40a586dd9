/*
 * Cuts coloured text to the width it is given and paints the result itself. The setters that
 * change the text or the line limit store their value and call `_refit`, which caches the shown
 * lines, their colours, the tooltip and the cut flag; painting reads only these caches. Whatever
 * changes the text, the font, the line limit or the inner width therefore has to pass through
 * `_refit`. Layout questions go through `_linesAt`, which measures at a trial width and leaves the
 * caches alone.
 */
#include "common/ui/views/elided_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace {

const QChar kEllipsis(0x2026);

QString joinedRuns(const QList<ElidedLabel::Run>& runs) {
    QString text;
    for (const ElidedLabel::Run& run : runs) {
        text += run.text;
    }
    return text;
}

bool hasColouredRun(const QList<ElidedLabel::Run>& runs) {
    return std::any_of(runs.begin(), runs.end(), [](const ElidedLabel::Run& run) { return run.color.has_value(); });
}

// The colour of the run holding `position` of the joined text (the last run's past its end).
std::optional<QColor> colourAt(const QList<ElidedLabel::Run>& runs, qsizetype position) {
    qsizetype start = 0;
    for (const ElidedLabel::Run& run : runs) {
        // Each run covers its start up to but not including its end, so an empty run is passed
        // over. With runs "ab" and "cd", position 2 fails 2 < 2, then matches 2 < 4 and gets the
        // second run's colour.
        if (position < start + run.text.size()) {
            return run.color;
        }
        start += run.text.size();
    }
    return runs.isEmpty() ? std::nullopt : runs.back().color;
}

}  // namespace

ElidedLabel::ElidedLabel(const QString& text, int maxLines, QWidget* parent)
    : QFrame(parent), _maxLines(std::max(1, maxLines)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text) {
    setRuns({Run{text}});
}

void ElidedLabel::setRuns(QList<Run> runs) {
    _runs = std::move(runs);
    // The accessible name is the full text, so a screen reader gets it even when the label is cut.
    setAccessibleName(fullText());
    _fittedWidth = -1;
    _refit();
    // The size hints depend on the text, so the parent layout has to ask for them again.
    updateGeometry();
}

QString ElidedLabel::fullText() const {
    return joinedRuns(_runs);
}

void ElidedLabel::setMaxLines(int lines) {
    _maxLines = std::max(1, lines);
    _fittedWidth = -1;
    _refit();
    // The limit also decides `hasHeightForWidth`, so the layout must ask again even if the shown
    // lines stay the same.
    updateGeometry();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment) {
    _alignment = alignment;
    update();
}

// Works on its arguments alone, so it serves both the fit at the present width and trial widths.
// Zero or negative widths are raised to what the metrics and the layout accept.
QStringList ElidedLabel::elidedLines(const QString& text, const QFont& font, int width, int maxLines) {
    const QFontMetrics metrics(font);
    if (maxLines <= 1) {
        QString line = text;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return {metrics.elidedText(line, Qt::ElideRight, std::max(0, width))};
    }
    QString laid = text;
    // QTextLayout breaks lines at the line separator, not at a newline. One character replaces
    // one, so offsets into `laid` still match `text`.
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        // The line has no extent until its width is set; `textLength()` below depends on this
        // call.
        line.setLineWidth(std::max(1, width));
        // With `maxLines` 3 this holds once two lines are stored: the third starts at its own
        // `textStart()` and takes everything from there, later paragraphs included.
        if (int(lines.size()) == maxLines - 1) {
            // The last line allowed takes the rest of the text, cut where it does not fit.
            QString rest = laid.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            lines << metrics.elidedText(rest, Qt::ElideRight, std::max(0, width));
            break;
        }
        QString part = laid.mid(line.textStart(), line.textLength());
        // A separator counts as part of the line it ends, so it is taken out of the shown text.
        part.remove(QChar::LineSeparator);
        lines << part;
    }
    layout.endLayout();
    // Trailing blanks of a wrapped line take no room.
    for (QString& line : lines) {
        while (line.endsWith(QLatin1Char(' '))) {
            line.chop(1);
        }
    }
    return lines;
}

// Counts at least one line, so the height never falls below one line of text.
int ElidedLabel::_linesAt(int width) const {
    return std::max(1, int(elidedLines(fullText(), font(), width, _maxLines).size()));
}

// Cuts at the present inner width whatever `_fittedWidth` held before, and records that width so
// `resizeEvent` can tell when a new cut is needed.
void ElidedLabel::_refit() {
    const int width = contentsRect().width();
    _fittedWidth = width;
    const QString full = fullText();
    // Before the first layout the whole text shows.
    _lines = width > 0 ? elidedLines(full, font(), width, _maxLines) : QStringList{full};
    // A cut is recognised by an ellipsis in the shown lines that the full text does not contain.
    _elided = _lines.join(QString()).contains(kEllipsis) && !full.contains(kEllipsis);
    setToolTip(_elided ? full : QString());
    // Must follow the assignment of `_lines`, whose characters it walks.
    _colourLines();
    update();
}

void ElidedLabel::_colourLines() {
    _colours.clear();
    if (!hasColouredRun(_runs)) {
        return;
    }
    // The shown lines are the joined text in order, less the blanks and breaks the wrapping dropped;
    // an ellipsis takes the colour of what it stands for.
    const QString full = fullText();
    qsizetype source = 0;
    for (int i = 0; i < _lines.size(); ++i) {
        // For "ab cd" shown as "ab" and "cd", `source` stands at 2 after the first line; skipping
        // the blank there moves it to 3, the "c".
        if (i > 0) {
            while (source < full.size() && (full.at(source) == QLatin1Char(' ') || full.at(source) == QLatin1Char('\n'))) {
                ++source;
            }
        }
        QList<std::optional<QColor>> colours;
        for (const QChar c : _lines.at(i)) {
            colours << colourAt(_runs, source);
            if (c != kEllipsis && source < full.size()) {
                ++source;
            }
        }
        // One entry per shown line, so the painter can use the same index for `_lines` and
        // `_colours`.
        _colours << colours;
    }
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (_lines.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    const QFontMetrics metrics(font());
    const int lineHeight = metrics.lineSpacing();
    const int total = int(_lines.size()) * lineHeight;
    int y = area.top();
    if (_alignment & Qt::AlignBottom) {
        // `QRect::bottom()` is the last row inside, hence the + 1. For an area 40 high from 0 and
        // two lines of 15, the block starts at 39 + 1 - 30 = 10; centred it starts at 5.
        y = area.bottom() + 1 - total;
    } else if (!(_alignment & Qt::AlignTop)) {
        y = area.top() + (area.height() - total) / 2;
    }
    for (int i = 0; i < _lines.size(); ++i) {
        const QString& text = _lines.at(i);
        QTextLayout layout(text, font(), this);
        if (i < _colours.size()) {
            // One format per stretch of one colour.
            QList<QTextLayout::FormatRange> ranges;
            const QList<std::optional<QColor>>& colours = _colours.at(i);
            // Colours red, red, none, blue give two ranges: start 0 length 2 in red, and start 3
            // length 1 in blue.
            for (int start = 0; start < colours.size();) {
                int end = start + 1;
                while (end < colours.size() && colours.at(end) == colours.at(start)) {
                    ++end;
                }
                // Characters without a colour get no format and so fall back to the painter's pen,
                // the palette colour set above.
                if (colours.at(start)) {
                    QTextLayout::FormatRange range;
                    range.start = start;
                    range.length = end - start;
                    range.format.setForeground(*colours.at(start));
                    ranges << range;
                }
                start = end;
            }
            layout.setFormats(ranges);
        }
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid()) {
            // The text is already broken into lines; a practically unlimited width keeps this one
            // from wrapping again.
            line.setLineWidth(QWIDGETSIZE_MAX);
        }
        layout.endLayout();
        const double width = line.isValid() ? line.naturalTextWidth() : 0;
        double x = area.left();
        if (_alignment & Qt::AlignRight) {
            x = area.right() + 1 - width;
        } else if (_alignment & Qt::AlignHCenter) {
            x = area.left() + (area.width() - width) / 2;
        }
        layout.draw(&painter, QPointF(x, y + i * lineHeight));
    }
}

// Asks for the whole text on a single line, whatever the line limit; wrapping only comes in
// through `heightForWidth`.
QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    const int frame = 2 * frameWidth();
    QString full = fullText();
    full.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return {metrics.horizontalAdvance(full) + 1 + margins.left() + margins.right() + frame,
            metrics.lineSpacing() + margins.top() + margins.bottom() + frame};
}

// Room for the ellipsis alone, on one line, which is what lets a layout squeeze the label far
// below its text.
QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    const int frame = 2 * frameWidth();
    return {metrics.horizontalAdvance(kEllipsis) + margins.left() + margins.right() + frame,
            metrics.lineSpacing() + margins.top() + margins.bottom() + frame};
}

bool ElidedLabel::hasHeightForWidth() const {
    return _maxLines > 1;
}

int ElidedLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const int frame = 2 * frameWidth();
    // The given width is that of the whole widget, so the surroundings come off before measuring
    // and go back onto the height.
    const int lines = _linesAt(width - margins.left() - margins.right() - frame);
    return lines * QFontMetrics(font()).lineSpacing() + margins.top() + margins.bottom() + frame;
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // The cut depends on width only; a change of height just moves the lines, which the painter
    // works out anew.
    if (contentsRect().width() != _fittedWidth) {
        _refit();
    }
}

void ElidedLabel::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // A new font or style can change the text's measurements while the width stays the same, so
    // `resizeEvent` would not catch it.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        _fittedWidth = -1;
        _refit();
        updateGeometry();
    }
}
