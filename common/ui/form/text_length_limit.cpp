#include "common/ui/form/text_length_limit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

TextLimitCut textLimitCut(const QString& before, const QString& after, qsizetype cursor, qsizetype limit) {
    const qsizetype over = after.size() - limit;
    if (limit < 0 || over <= 0) {
        return {};
    }
    // The insertion lies between the part both texts start with and the part both end with. Where
    // the text repeats itself ("aa" typed into "a"), the cursor says where the insertion ended.
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype tail = cursor >= 0 && cursor <= after.size() ? after.size() - cursor : -1;
    if (tail < 0 || tail > shorter || QStringView(after).right(tail) != QStringView(before).right(tail)) {
        tail = 0;
        while (tail < shorter && after.at(after.size() - 1 - tail) == before.at(before.size() - 1 - tail)) {
            ++tail;
        }
    }
    qsizetype head = 0;
    while (head < shorter - tail && after.at(head) == before.at(head)) {
        ++head;
    }
    const qsizetype insertedEnd = after.size() - tail;
    if (insertedEnd <= head) {
        return {};  // nothing was inserted: a deletion, or a text that was longer already
    }
    qsizetype keepEnd = std::max(head, insertedEnd - over);
    if (keepEnd > head) {
        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, after);
        clusters.setPosition(keepEnd);
        if (!clusters.isAtBoundary()) {
            keepEnd = std::max(head, clusters.toPreviousBoundary());
        }
    }
    return {keepEnd, insertedEnd - keepEnd};
}

// ---- plain-text editors ----

PlainTextLengthLimit::PlainTextLengthLimit(QPlainTextEdit* editor, int limit)
    : QObject(editor), _plain(editor), _limit(limit), _last(editor->toPlainText()) {}

PlainTextLengthLimit::PlainTextLengthLimit(QTextEdit* editor, int limit)
    : QObject(editor), _rich(editor), _limit(limit), _last(editor->toPlainText()) {}

QTextDocument* PlainTextLengthLimit::_document() const {
    return _plain != nullptr ? _plain->document() : _rich != nullptr ? _rich->document() : nullptr;
}

int PlainTextLengthLimit::_cursor() const {
    return _plain != nullptr ? _plain->textCursor().position() : _rich != nullptr ? _rich->textCursor().position() : 0;
}

bool PlainTextLengthLimit::enforce() {
    QTextDocument* document = _document();
    if (document == nullptr || _enforcing) {
        return false;
    }
    const QString text = document->toPlainText();
    const TextLimitCut cut = textLimitCut(_last, text, _cursor(), _limit);
    if (cut.count == 0) {
        _last = text;
        return false;
    }
    // Taken out through the document, so the editor's cursor moves with the text it stands by
    // and the undo step of the edit takes the cut along. The removal's textChanged reaches the
    // owner's handler (with the text that fits) while this call lets it through.
    _enforcing = true;
    QTextCursor excess(document);
    excess.joinPreviousEditBlock();
    excess.setPosition(int(cut.from));
    excess.setPosition(int(cut.from + cut.count), QTextCursor::KeepAnchor);
    excess.removeSelectedText();
    excess.endEditBlock();
    _last = document->toPlainText();
    _enforcing = false;
    return true;
}

void PlainTextLengthLimit::sync() {
    if (QTextDocument* document = _document()) {
        _last = document->toPlainText();
    }
}

// ---- line edits ----

LengthLimitValidator::LengthLimitValidator(int limit, QValidator* inner, QObject* parent)
    : QValidator(parent), _limit(limit), _inner(inner) {}

QValidator::State LengthLimitValidator::validate(QString& input, int& pos) const {
    const TextLimitCut cut = textLimitCut(_last, input, pos, _limit);
    if (cut.count > 0) {
        input.remove(cut.from, cut.count);
        if (pos >= cut.from + cut.count) {
            pos -= int(cut.count);
        } else if (pos > cut.from) {
            pos = int(cut.from);
        }
    }
    const State state = _inner != nullptr ? _inner->validate(input, pos) : Acceptable;
    if (state != Invalid) {
        _last = input;
    }
    return state;
}

void LengthLimitValidator::fixup(QString& input) const {
    if (_inner != nullptr) {
        _inner->fixup(input);
    }
}

LengthLimitValidator* LengthLimitValidator::install(QLineEdit* line, int limit) {
    auto* validator = new LengthLimitValidator(limit, const_cast<QValidator*>(line->validator()), line);
    validator->_last = line->text();
    line->setMaxLength(32767);
    line->setValidator(validator);
    return validator;
}
