#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QValidator>

class QLineEdit;
class QPlainTextEdit;
class QTextDocument;
class QTextEdit;

// Length limits of text fields, counted in UTF-16 code units as the fields and their counters
// count. An edit that would go beyond the limit keeps what was there and as much of what it
// inserted as fits; the rest of the insertion is dropped, cut only between two grapheme clusters
// (never inside a surrogate pair, nor between a character and its marks or the parts of a joined
// emoji), and the cursor stays where the edit left it. Text that was already longer stays whole.

// The part of `after` to drop: `after` is the text after an edit of `before`, with the cursor at
// `cursor` (the end of what a typed or pasted insertion put in). Nothing (count 0) when it fits.
struct TextLimitCut {
    qsizetype from = 0;
    qsizetype count = 0;

    bool operator==(const TextLimitCut&) const = default;
};
TextLimitCut textLimitCut(const QString& before, const QString& after, qsizetype cursor, qsizetype limit);

// The limit of a plain-text editor (a QPlainTextEdit, or a QTextEdit that holds plain text). The
// owner calls `enforce()` first in its handler of the editor's textChanged: when the edit went
// beyond the limit, the excess is taken out again (in the same undo step), which emits textChanged
// anew with the text that fits, and `enforce()` answers true so the handler of the longer text
// stops there.
class PlainTextLengthLimit : public QObject {
    Q_OBJECT
public:
    PlainTextLengthLimit(QPlainTextEdit* editor, int limit);
    PlainTextLengthLimit(QTextEdit* editor, int limit);

    bool enforce();
    // The editor's text was set by its owner (not typed): the next edit is measured from it.
    void sync();
    int limit() const { return _limit; }

private:
    QTextDocument* _document() const;
    int _cursor() const;

    QPointer<QPlainTextEdit> _plain;
    QPointer<QTextEdit> _rich;
    int _limit;
    QString _last;
    bool _enforcing = false;
};

// The limit of a line edit, as its validator: it trims an edit before the line edit takes it, so
// no signal ever carries the longer text. It answers with the field's own validator when one is
// given. Use it instead of QLineEdit::setMaxLength, which cuts an insertion inside a surrogate pair.
class LengthLimitValidator : public QValidator {
    Q_OBJECT
public:
    LengthLimitValidator(int limit, QValidator* inner, QObject* parent);

    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

    // Installs the limit on `line` (keeping the validator it has), following its text from now on.
    static LengthLimitValidator* install(QLineEdit* line, int limit);

private:
    int _limit;
    QPointer<QValidator> _inner;
    mutable QString _last;
};
