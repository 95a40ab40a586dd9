#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A text cut with an ellipsis ("…") where it does not fit its width: on one line, or wrapped at word
// boundaries onto at most `maxLines` lines, the last one cut. It follows its width as the layout
// resizes it, so it may be squeezed to any width. The text may be made of runs in colours of their
// own (a lighter tail); a run without a colour takes the palette's window text.
//
// Its text is the whole text: `text()` and the accessible name give it, `setText` replaces it, and
// the cut is only what it paints (`shownLines`). It draws itself rather than being a QLabel, whose
// own setText and text would bypass the cut and give the cut text back.
class ElidedLabel : public QFrame {
    Q_OBJECT
public:
    struct Run {
        QString text;
        std::optional<QColor> color{};
    };

    explicit ElidedLabel(const QString& text = {}, int maxLines = 1, QWidget* parent = nullptr);

    // The whole text, before any cut.
    QString text() const { return fullText(); }
    void setText(const QString& text) { setFullText(text); }
    void setFullText(const QString& text);
    void setRuns(QList<Run> runs);
    const QList<Run>& runs() const { return _runs; }
    QString fullText() const;

    // The lines shown at the current width, the last cut with an ellipsis where the text goes on;
    // the whole text on one line before the first layout.
    const QStringList& shownLines() const { return _lines; }
    QString shownText() const { return _lines.join(QLatin1Char('\n')); }

    int maxLines() const { return _maxLines; }
    void setMaxLines(int lines);
    // Whether the shown text is cut.
    bool isElided() const { return _elided; }
    // Left and vertically centred unless told otherwise, as a label.
    Qt::Alignment alignment() const { return _alignment; }
    void setAlignment(Qt::Alignment alignment);

    // The lines `text` takes in `font` at `width`, at most `maxLines`, the last one cut with an
    // ellipsis when the text goes on.
    static QStringList elidedLines(const QString& text, const QFont& font, int width, int maxLines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _refit();
    int _linesAt(int width) const;
    // The colour of each character of the shown lines (none: the palette's); empty without
    // coloured runs.
    void _colourLines();

    QList<Run> _runs;
    int _maxLines;
    Qt::Alignment _alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QStringList _lines;
    QList<QList<std::optional<QColor>>> _colours;
    bool _elided = false;
    int _fittedWidth = -1;
};
