/*
 * Builds one editor, a line edit when maxLines is 1 and a plain text edit otherwise, and keeps it
 * in step with an optional text controller. Typing goes from the editor to the controller and then
 * to onChanged, while a change of the controller comes back through _showText. Validation reads
 * the controller, not the editor, and reports failures by toast. _applyLook needs the editor and
 * its trailing buttons to exist, and it runs again on theme changes, so it has to stay repeatable.
 */
#include "common/ui/form/user_text_base.h"

#include "common/ui/form/auto_focus.h"

#include "common/ui/form/text_controller.h"
#include "common/ui/form/text_length_limit.h"
#include "common/ui/style/focus_ring.h"
#include "common/ui/style/kit_icons.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/widget_style/field_decorator.h"
#include "common/utils/locale/kit_texts.h"
#include "common/ui/toast/toast_utils.h"
#include "common/utils/validation/input_validators.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QValidator>

namespace {

// The grey circle with a cross that empties the field.
class ClearButton : public QAbstractButton {
public:
    explicit ClearButton(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(20, 20);
        setCursor(Qt::ArrowCursor);
        // A click on the cross does not take the focus from the editor, and Tab passes it by.
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(KitText::clear.text());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        KitIcons::paint(painter, KitGlyph::cancel, rect(), 20, KitStyle::color(PaletteColor::c_grayCC));
    }
};

Qt::InputMethodHints hintsFor(KeyboardKind kind) {
    switch (kind) {
    case KeyboardKind::number:
        return Qt::ImhDigitsOnly;
    case KeyboardKind::phone:
        return Qt::ImhDialableCharactersOnly;
    case KeyboardKind::text:
        break;
    }
    return Qt::ImhNone;
}

}  // namespace

UserTextBase::UserTextBase(TextController* controller, Options options, QWidget* parent)
    : BaseValidator(parent), _controller(controller), _options(std::move(options)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    if (_options.maxLines == 1) {
        _line = new QLineEdit(this);
        _line->setReadOnly(_options.readOnly);
        if (_options.inputFormatter != nullptr) {
            // The line edit becomes the filter's parent and deletes it with itself, so a filter
            // cannot serve two fields.
            _options.inputFormatter->setParent(_line);
            _line->setValidator(_options.inputFormatter);
        }
        if (_options.maxLength) {
            LengthLimitValidator::install(_line, *_options.maxLength);
        }
        // Unlike textChanged, textEdited stays silent for setText, so onChanged hears of typing
        // but not of text set through the controller.
        connect(_line, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (_controller != nullptr) {
                _controller->setText(text);
            }
            if (_options.onChanged) {
                _options.onChanged(text);
            }
        });
        connect(_line, &QLineEdit::returnPressed, this, [this] {
            if (_options.onSubmitted) {
                _options.onSubmitted(_line->text());
            }
        });
        layout->addWidget(_line);
    } else {
        _block = new QPlainTextEdit(this);
        _block->setReadOnly(_options.readOnly);
        _block->setFrameShape(QFrame::NoFrame);
        _block->setPlaceholderText(_options.hintText);
        auto* limit = _options.maxLength ? new PlainTextLengthLimit(_block, *_options.maxLength) : nullptr;
        connect(_block, &QPlainTextEdit::textChanged, this, [this, limit] {
            if (limit != nullptr && limit->enforce()) {
                return;
            }
            const QString text = _block->toPlainText();
            // textChanged fires for setPlainText too. Text that came from the controller equals
            // what it holds, so this comparison keeps it from being reported to onChanged as
            // typing.
            if (_controller != nullptr && _controller->text() != text) {
                _controller->setText(text);
                if (_options.onChanged) {
                    _options.onChanged(text);
                }
            }
        });
        layout->addWidget(_block);
    }
    // The field's own buttons (a "Get phone code" at its end) are made after its text, so that they
    // follow it in the Tab order as they stand after it.
    const bool clearShown = _options.showClear.value_or(!_options.readOnly);
    _trailing = new QWidget(this);
    auto* trailingLayout = new QHBoxLayout(_trailing);
    trailingLayout->setContentsMargins(0, 0, 0, 0);
    trailingLayout->setSpacing(0);
    if (clearShown) {
        auto* clear = new ClearButton(_trailing);
        connect(clear, &QAbstractButton::clicked, this, &UserTextBase::clearText);
        trailingLayout->addWidget(clear);
        trailingLayout->addSpacing(6);
        _clear = clear;
    }
    if (_options.suffixIcon != nullptr) {
        // The row takes over the caller's widget, which is then deleted together with the field.
        _options.suffixIcon->setParent(_trailing);
        trailingLayout->addWidget(_options.suffixIcon);
        trailingLayout->addSpacing(6);
    }
    if (!clearShown && _options.suffixIcon == nullptr) {
        delete _trailing;
        // _applyLook takes null to mean that no room is to be kept at the end of the text.
        _trailing = nullptr;
    }

    editor()->setInputMethodHints(hintsFor(_options.keyboard));
    editor()->installEventFilter(this);
    WidgetStyle::setTextStyle(editor(), TextStyleName::f_14_black80);
    setFocusProxy(editor());

    if (_controller != nullptr) {
        // The controller's text is shown first, so a field made over a filled controller starts
        // with that text.
        _showText(_controller->text());
        connect(_controller, &TextController::changed, this, &UserTextBase::_showText);
    }
    _applyLook();
    AppTheme::listen(this, [this] { _applyLook(); });
    if (_options.autofocus) {
        AutoFocus::take(editor());
    }
}

void UserTextBase::_applyLook() {
    const LayerStyles& layers = KitStyle::layers();
    const FieldDecoration look = layers.decoration_circularRound1(_options.borderRadius, _options.contentPadding,
                                                                   _options.fillColor, _options.hintText);
    if (_line != nullptr) {
        // The trailing controls are laid inside the field once; later looks only restyle it.
        const bool placeTrailing = _trailing != nullptr && _trailing->parentWidget() != _line;
        // The row is created as a child of this field, so the parent test holds until the row has
        // been moved into the line edit.
        FieldDecorator::apply(_line, look, nullptr, placeTrailing ? _trailing : nullptr);
        if (_trailing != nullptr) {
            // Keeps long text from running under the buttons. The margin is the row's width: a
            // clear button alone gives 20 + 6 = 26, a 24-wide suffix icon alone 24 + 6 = 30.
            _line->setTextMargins(0, 0, _trailing->sizeHint().width(), 0);
        }
        // A read-only field shows no caret: the keyboard's ring follows its rounded box.
        FocusRing::setShape(_line, look.effectiveRadius());
        return;
    }
    _block->setStyleSheet(look.styleSheet(QStringLiteral("QPlainTextEdit")));
    QPalette palette = _block->palette();
    // The placeholder is painted from this palette role, so the hint colour is set here in
    // addition to the style sheet.
    palette.setColor(QPalette::PlaceholderText, look.hintStyle.color);
    _block->setPalette(palette);
    // The height holds exactly maxLines lines plus the padding and the document's margin above and
    // below. With a line spacing of 20, three lines, a padding of 10 on each side and a margin of
    // 4 it is 60 + 20 + 8 = 88. With maxLines 0 no height is fixed.
    if (_options.maxLines > 1) {
        const int line = QFontMetrics(KitStyle::text(TextStyleName::f_14_black80).font()).lineSpacing();
        const QMargins pad = look.contentPadding;
        _block->setFixedHeight(line * _options.maxLines + pad.top() + pad.bottom() + 2 * int(_block->document()->documentMargin()));
    }
    if (_trailing != nullptr && _trailing->parentWidget() != this) {
        static_cast<QHBoxLayout*>(layout())->addWidget(_trailing, 0, Qt::AlignTop);
    }
}

// Setting the text anew would move the cursor and drop the undo history, so equal text is left
// alone. That lets a typed edit come back from the controller without disturbing the user.
void UserTextBase::_showText(const QString& text) {
    if (_line != nullptr && _line->text() != text) {
        _line->setText(text);
    } else if (_block != nullptr && _block->toPlainText() != text) {
        _block->setPlainText(text);
    }
}

QString UserTextBase::text() const {
    return _line != nullptr ? _line->text() : _block->toPlainText();
}

// The constructor sets either _line or _block and never both, so one of them is there to return.
QWidget* UserTextBase::editor() const {
    return _line != nullptr ? static_cast<QWidget*>(_line) : static_cast<QWidget*>(_block);
}

void UserTextBase::clearText() {
    // Not a change the user typed: onChanged stays quiet.
    if (_controller != nullptr) {
        _controller->clear();
    }
    // Covers a field without a controller; it does nothing when the controller's signal has
    // already emptied the editor.
    _showText(QString());
    editor()->setFocus(Qt::OtherFocusReason);
}

bool UserTextBase::checkValidator() {
    // The value to check comes from the controller, so without one the check fails even if the
    // editor holds text.
    if (_controller == nullptr) {
        ToastUtils::error(KitText::formNoController.text());
        return false;
    }
    const QString value = _controller->text();
    // The length bounds are tested only when there is no validator. A field that sets both must
    // have its validator look at the length, or minLength has no effect.
    if (!_options.validator) {
        if (const auto message = lengthValidator(value, _options.minLength, _options.maxLength)) {
            ToastUtils::waring(*message);
            editor()->setFocus(Qt::OtherFocusReason);
            return false;
        }
        return true;
    }
    if (const auto message = _options.validator(value)) {
        editor()->setFocus(Qt::OtherFocusReason);
        ToastUtils::error(*message);
        return false;
    }
    return true;
}

bool UserTextBase::opensByKey(const QKeyEvent* event) {
    // Enter on the numeric keypad arrives with the keypad modifier set; masking it lets that key
    // count as unmodified. Shift+Enter and Ctrl+Space still give false.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return modifiers == Qt::NoModifier;
    case Qt::Key_Down:
        // Down, or Alt+Down as a desktop's drop-down list opens.
        return modifiers == Qt::NoModifier || modifiers == Qt::AltModifier;
    default:
        return false;
    }
}

// Sees the editor's events before the editor does, and acts on them only when onTap is set.
// Opening keys are consumed by returning true; focus and mouse events are handed on, so the editor
// still handles them.
bool UserTextBase::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor() && _options.onTap) {
        // The deselect is queued because the editor selects its text in its own focus handling,
        // which runs after this filter. Called directly, it would come too early.
        if (event->type() == QEvent::FocusIn && _options.readOnly && _line != nullptr) {
            // Tab selects a field's whole text; a chooser's text is no text to edit, the ring shows it.
            QMetaObject::invokeMethod(_line, &QLineEdit::deselect, Qt::QueuedConnection);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            _options.onTap();
        } else if (event->type() == QEvent::KeyPress && _options.readOnly &&
                   opensByKey(static_cast<QKeyEvent*>(event))) {
            // A read-only field that opens a chooser opens it by the keys too. A copy: the action may
            // rebuild the form, this field with it.
            const auto onTap = _options.onTap;
            onTap();
            // Nothing after the action touches a member, since this field may be gone by then.
            return true;
        }
    }
    return BaseValidator::eventFilter(watched, event);
}
