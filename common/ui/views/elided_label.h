#pragma once

#include <QColor>
#include <QLabel>
#include <QList>
#include <QString>

#include <optional>

// A label whose text is cut with an ellipsis ("…") where it does not fit its width: on one line, or
// wrapped at word boundaries onto at most `maxLines` lines, the last one cut. It follows its width
// as the layout resizes it, so it may be squeezed to any width. The text may be made of runs in
// colours of their own (a lighter tail); a run without a colour takes the label's.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    struct Run {
        QString text;
        std::optional<QColor> color{};
    };

    explicit ElidedLabel(const QString& text = {}, int maxLines = 1, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    void setRuns(QList<Run> runs);
    // The whole text, before any cut.
    QString fullText() const;
    int maxLines() const { return _maxLines; }
    void setMaxLines(int lines);
    // Whether the shown text is cut.
    bool isElided() const { return _elided; }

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

private:
    void _refit();
    int _linesAt(int width) const;

    QList<Run> _runs;
    int _maxLines;
    bool _elided = false;
    int _fittedWidth = -1;
};
