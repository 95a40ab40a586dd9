#include "common/ui/views/elided_label.h"

#include <QEvent>
#include <QFontMetrics>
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
        if (position < start + run.text.size()) {
            return run.color;
        }
        start += run.text.size();
    }
    return runs.isEmpty() ? std::nullopt : runs.back().color;
}

}  // namespace

ElidedLabel::ElidedLabel(const QString& text, int maxLines, QWidget* parent)
    : QLabel(parent), _maxLines(std::max(1, maxLines)) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text) {
    setRuns({Run{text}});
}

void ElidedLabel::setRuns(QList<Run> runs) {
    _runs = std::move(runs);
    _fittedWidth = -1;
    _refit();
    updateGeometry();
}

QString ElidedLabel::fullText() const {
    return joinedRuns(_runs);
}

void ElidedLabel::setMaxLines(int lines) {
    _maxLines = std::max(1, lines);
    _fittedWidth = -1;
    _refit();
    updateGeometry();
}

QStringList ElidedLabel::elidedLines(const QString& text, const QFont& font, int width, int maxLines) {
    const QFontMetrics metrics(font);
    if (maxLines <= 1) {
        QString line = text;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return {metrics.elidedText(line, Qt::ElideRight, std::max(0, width))};
    }
    QString laid = text;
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
        line.setLineWidth(std::max(1, width));
        if (int(lines.size()) == maxLines - 1) {
            // The last line allowed takes the rest of the text, cut where it does not fit.
            QString rest = laid.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            lines << metrics.elidedText(rest, Qt::ElideRight, std::max(0, width));
            break;
        }
        QString part = laid.mid(line.textStart(), line.textLength());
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

int ElidedLabel::_linesAt(int width) const {
    return std::max(1, int(elidedLines(fullText(), font(), width, _maxLines).size()));
}

void ElidedLabel::_refit() {
    const int width = contentsRect().width();
    _fittedWidth = width;
    const QString full = fullText();
    // Before the first layout the whole text shows.
    const QStringList lines = width > 0 ? elidedLines(full, font(), width, _maxLines) : QStringList{full};
    QString shown = lines.join(QLatin1Char('\n'));
    _elided = lines.join(QString()).contains(kEllipsis) && !full.contains(kEllipsis);
    setToolTip(_elided ? full : QString());
    if (!hasColouredRun(_runs)) {
        setTextFormat(Qt::PlainText);
        QLabel::setText(shown);
        return;
    }
    // Runs in colours of their own: the shown lines are the joined text in order, less the line
    // breaks the wrapping dropped, the ellipsis taking the colour of what it stands for.
    QString html;
    qsizetype source = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            html += QStringLiteral("<br>");
            while (source < full.size() && (full.at(source) == QLatin1Char(' ') || full.at(source) == QLatin1Char('\n'))) {
                ++source;
            }
        }
        for (const QChar c : lines.at(i)) {
            const std::optional<QColor> colour = colourAt(_runs, source);
            const QString escaped = QString(c).toHtmlEscaped();
            html += colour ? QStringLiteral("<span style=\"color:%1\">%2</span>").arg(colour->name(QColor::HexArgb), escaped)
                           : escaped;
            if (c != kEllipsis && source < full.size()) {
                ++source;
            }
        }
    }
    setTextFormat(Qt::RichText);
    QLabel::setText(html);
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    QString full = fullText();
    full.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return {metrics.horizontalAdvance(full) + 1 + margins.left() + margins.right(),
            metrics.lineSpacing() + margins.top() + margins.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    return {metrics.horizontalAdvance(kEllipsis) + margins.left() + margins.right(),
            metrics.lineSpacing() + margins.top() + margins.bottom()};
}

bool ElidedLabel::hasHeightForWidth() const {
    return _maxLines > 1;
}

int ElidedLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const int lines = _linesAt(width - margins.left() - margins.right());
    return lines * QFontMetrics(font()).lineSpacing() + margins.top() + margins.bottom();
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (contentsRect().width() != _fittedWidth) {
        _refit();
    }
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        _fittedWidth = -1;
        _refit();
        updateGeometry();
    }
}
