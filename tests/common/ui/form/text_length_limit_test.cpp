// Length limits of text fields: an edit beyond the limit loses the end of what it inserted, between
// whole characters (surrogate pairs, marks, flags and joined emoji stay whole), the text that was
// there stays, and the cursor stays where the edit left it; the same in every limited field.

#include "common/ui/form/text_length_limit.h"
#include "common/ui/form/user_form_text_base.h"
#include "common/ui/form/user_text_base.h"
#include "common/ui/text_editor/complex_text_input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kSmile = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600, two UTF-16 units
const QString kFlag = QString::fromUtf8("\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3");  // two regional indicators
// Man, ZWJ, woman, ZWJ, girl: one character of eight units.
const QString kFamily = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
const QString kAcute = QStringLiteral("e\u0301");  // e and a combining acute: one character

// Filler of one-unit letters, so counts and positions agree: after as(99) the next insert starts
// at 99.
QString as(int count) {
    return QString(count, QLatin1Char('a'));
}

}  // namespace

// Feeds the cut rule with plain strings and no widget. From the texts before and after an edit and
// the cursor behind it, the function gives the start and the length of the piece to remove.
TEST(TextLengthLimit, TheCutTakesOnlyTheEndOfWhatWasInsertedBetweenWholeCharacters) {
    // Positions, limit and count are in UTF-16 units. The cursor is where the edit ended, so the
    // inserted piece lies just before it: "abcd" to "abxyzcd" with cursor 5 means "xyz" at 2 to 5.
    // With limit 5, two units are too many and {3, 2} leaves "abxcd".
    struct Case {
        const char* what;
        QString before;
        QString after;
        qsizetype cursor;
        qsizetype limit;
        TextLimitCut cut;
    };
    // In "ab", emoji, "c" the excess over 3 is two units, but a cut at 3 would fall between the
    // emoji's halves at 2 and 3, so it moves back to 2 and takes three. In "aaa" only the cursor
    // tells which letter is new. Five letters plus "x" exceed 3 by three, yet only the one
    // inserted unit may go.
    const std::vector<Case> cases{
        {"fits", QStringLiteral("ab"), QStringLiteral("abc"), 3, 3, {}},
        {"an emoji at 99 of 100", as(99), as(99) + kSmile, 101, 100, {99, 2}},
        {"an emoji at 98 of 100", as(98), as(98) + kSmile, 100, 100, {}},
        {"a paste in the middle keeps its start", QStringLiteral("abcd"), QStringLiteral("abxyzcd"), 5, 5, {3, 2}},
        {"a cut inside an emoji takes the emoji", QStringLiteral("a"), QStringLiteral("ab") + kSmile + QStringLiteral("c"), 5, 3,
         {2, 3}},
        {"a letter with its mark", QStringLiteral("ab"), QStringLiteral("ab") + kAcute, 4, 3, {2, 2}},
        {"a flag", QStringLiteral("a"), QStringLiteral("a") + kFlag, 5, 3, {1, 4}},
        {"a joined emoji", QStringLiteral("a"), QStringLiteral("a") + kFamily, 9, 6, {1, 8}},
        {"a replaced selection", QStringLiteral("abcdef"), QStringLiteral("abXYZef"), 5, 6, {4, 1}},
        {"a letter typed between equal letters", QStringLiteral("aa"), QStringLiteral("aaa"), 2, 2, {1, 1}},
        {"a text that was longer already keeps it all", as(5), as(5) + QStringLiteral("x"), 6, 3, {5, 1}},
        {"a deletion from a text that was longer", as(5), as(4), 4, 3, {}},
        {"a whole new text from its owner", QString(), QStringLiteral("abc") + kSmile, 5, 4, {3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TextLimitCut cut = textLimitCut(c.before, c.after, c.cursor, c.limit);
        // Start and length are compared apart and without stopping, so a failure shows which one
        // is off and the other rows still run.
        EXPECT_EQ(cut.from, c.cut.from);
        EXPECT_EQ(cut.count, c.cut.count);
    }
}

namespace {

// A limited field as the user types into it: its editor, its text and its cursor.
struct LimitedField {
    // Builds the field without a parent, so whoever calls this owns the result.
    std::function<QWidget*(TextController*, int limit)> make;
    // Finds the inner widget that takes the keys. It casts without a check, so it must be given
    // the field that make of the same entry built.
    std::function<QWidget*(QWidget*)> editor;
};

// Whatever is not a QLineEdit is taken for a QPlainTextEdit unchecked, here and in the two helpers
// below. A field with another kind of editor needs its own branch in all three.
QString editorText(QWidget* editor) {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        return line->text();
    }
    return static_cast<QPlainTextEdit*>(editor)->toPlainText();
}

// Both kinds of editor count the position in UTF-16 units, so one expected number serves for all
// fields.
int editorCursor(QWidget* editor) {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        return line->cursorPosition();
    }
    return static_cast<QPlainTextEdit*>(editor)->textCursor().position();
}

void placeCursor(QWidget* editor, int position) {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setCursorPosition(position);
        return;
    }
    auto* block = static_cast<QPlainTextEdit*>(editor);
    // textCursor() gives a copy; moving it changes nothing in the editor until setTextCursor hands
    // it back.
    QTextCursor cursor = block->textCursor();
    cursor.setPosition(position);
    block->setTextCursor(cursor);
}

// What a keyboard or an input method delivers: the text of one key press.
void type(QWidget* editor, const QString& text) {
    // The whole string travels in one event, so "xyz" or both halves of an emoji arrive as a
    // single edit. One event for each unit would test the halves of a pair apart. Sent straight to
    // the editor, it needs no focus.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(editor, &press);
}

}  // namespace

TEST(TextLengthLimit, EveryLimitedFieldKeepsWholeCharactersAndTheCursor) {
    // The two UserTextBase entries differ only in maxLines.
    const std::vector<std::pair<const char*, LimitedField>> fields{
        {"multi-line editor input",
         {[](TextController* text, int limit) {
              return new ComplexTextInput(text, ComplexTextInput::Options{.maxLines = 4, .maxLength = limit});
          },
          [](QWidget* field) { return static_cast<ComplexTextInput*>(field)->editor(); }}},
        {"one-line kit field",
         {[](TextController* text, int limit) {
              return new UserTextBase(text, UserTextBase::Options{.maxLength = limit});
          },
          [](QWidget* field) { return static_cast<UserTextBase*>(field)->editor(); }}},
        {"multi-line kit field",
         {[](TextController* text, int limit) {
              return new UserTextBase(text, UserTextBase::Options{.maxLength = limit, .maxLines = 3});
          },
          [](QWidget* field) { return static_cast<UserTextBase*>(field)->editor(); }}},
        {"form field",
         {[](TextController* text, int limit) {
              return new UserFormTextBase(text, UserFormTextBase::Options{.text = text->text(), .maxLength = limit});
          },
          [](QWidget* field) { return static_cast<QWidget*>(static_cast<UserFormTextBase*>(field)->lineEdit()); }}},
    };
    struct Case {
        const char* what;
        QString text;
        int cursor;
        QString typed;
        int limit;
        QString result;
        int cursorAfter;
    };
    // In "abcd" with limit 5 there is room for one unit, so of "xyz" typed at 2 only "x" stays and
    // the cursor ends at 3. "a" plus "b" and an emoji makes four units against 3; dropping one
    // would split the emoji, so both its units go.
    const std::vector<Case> cases{
        {"an emoji at 99 of 100 is refused whole", as(99), 99, kSmile, 100, as(99), 99},
        {"an emoji at 98 of 100 is taken", as(98), 98, kSmile, 100, as(98) + kSmile, 100},
        {"typed at the start of a full text", QStringLiteral("abc"), 0, QStringLiteral("x"), 3, QStringLiteral("abc"), 0},
        {"what fits of a paste in the middle", QStringLiteral("abcd"), 2, QStringLiteral("xyz"), 5,
         QStringLiteral("abxcd"), 3},
        {"a paste cut before the emoji it would split", QStringLiteral("a"), 1, QStringLiteral("b") + kSmile, 3,
         QStringLiteral("ab"), 2},
        {"a letter with its mark", QStringLiteral("ab"), 2, kAcute, 3, QStringLiteral("ab"), 2},
        {"a flag", QStringLiteral("a"), 1, kFlag, 3, QStringLiteral("a"), 1},
        {"a joined emoji", QStringLiteral("a"), 1, kFamily, 6, QStringLiteral("a"), 1},
    };
    for (const auto& [name, field] : fields) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.what);
            // Declared before the widget, which gets a pointer to it, so that the widget is
            // destroyed first.
            TextController text(c.text);
            std::unique_ptr<QWidget> widget(field.make(&text, c.limit));
            QWidget* editor = field.editor(widget.get());
            // These two checks end the test on failure: the helpers would use a null editor, and
            // the cursor positions of the row mean nothing in another starting text.
            ASSERT_NE(editor, nullptr);
            ASSERT_EQ(editorText(editor), c.text);
            placeCursor(editor, c.cursor);
            type(editor, c.typed);
            EXPECT_EQ(editorText(editor), c.result);
            EXPECT_EQ(editorCursor(editor), c.cursorAfter);
            // What the field's controller holds is what it shows: never a lone half of a pair.
            EXPECT_EQ(text.text(), c.result);
        }
    }
}
