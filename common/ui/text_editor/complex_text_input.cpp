/*
 * Builds one of two inputs over a shared TextController, chosen once by maxLines in the
 * constructor. The single-line form hands the controller to a UserText and shows the length in a
 * counter that follows the controller. The multi-line form copies text both ways between the
 * controller and a QPlainTextEdit, with a limit applied before an edit reaches the controller.
 * Either way the controller holds the text its owner reads.
 */
#include "common/ui/text_editor/complex_text_input.h"

#include "common/ui/form/auto_focus.h"
#include "common/ui/form/text_controller.h"
#include "common/ui/form/text_length_limit.h"
#include "common/ui/form/user_text.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/style/kit_style.h"
#include "common/utils/theme/color_util.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

ComplexTextInput::ComplexTextInput(TextController* controller, Options options, QWidget* parent)
    : QWidget(parent), _controller(controller), _options(std::move(options)) {
    setObjectName(QStringLiteral("complexTextInput"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Zero and negative values get the single-line form too. It returns early, so _multi stays
    // null there, just as _single and _counter stay null in the other form.
    if (_options.maxLines <= 1) {
        auto* box = new KitPanel(PaletteColor::c_bg_white);
        box->setFixedHeight(40);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 6, 0);
        _single = new UserText(controller, _options.hint,
                               UserText::Options{.autofocus = _options.autofocus,
                                                 .contentPadding = QMargins(12, 10, 36, 10),
                                                 .fillColor = QColor(Qt::transparent),
                                                 .onSubmitted = [this](const QString&) {
                                                     // Calling an empty std::function would throw, so a
                                                     // missing action is checked for.
                                                     if (_options.onSubmit) {
                                                         _options.onSubmit();
                                                     }
                                                 }});
        boxLayout->addWidget(_single);
        column->addWidget(box);
        auto* row = new KitPanel(PaletteColor::c_bg_white);
        auto* rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(0, 5, 10, 8);
        if (_options.maxLength > 0) {
            _counter = new QLabel;
            _counter->setObjectName(QStringLiteral("textCounter"));
            rowLayout->addWidget(_counter, 0, Qt::AlignRight);
            connect(controller, &TextController::changed, this, &ComplexTextInput::_updateCounter);
            // The signal reports later changes only; this call shows the length of the text
            // already there.
            _updateCounter();
        }
        column->addWidget(row);
        return;
    }
    auto* box = new KitPanel(PaletteColor::c_white);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 14);
    _multi = new QPlainTextEdit;
    _multi->setObjectName(QStringLiteral("multiLineInput"));
    _multi->setFrameShape(QFrame::NoFrame);
    _multi->setPlaceholderText(_options.hint);
    // Filled before textChanged is connected, so the starting text is not written back to the
    // controller.
    _multi->setPlainText(controller->text());
    _multi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The filter sees key presses before the editor does, which lets Enter submit instead of
    // adding a line.
    _multi->installEventFilter(this);
    WidgetStyle::setTextStyle(_multi, TextStyleName::f_14_black80);
    auto* limit = _options.maxLength > 0 ? new PlainTextLengthLimit(_multi, _options.maxLength) : nullptr;
    connect(_multi, &QPlainTextEdit::textChanged, this, [this, limit] {
        // The length limit: what an edit inserts beyond it is not taken.
        if (limit != nullptr && limit->enforce()) {
            // When the limit steps in, this run leaves the controller as it was.
            return;
        }
        _controller->setText(_multi->toPlainText());
    });
    connect(controller, &TextController::changed, this, [this](const QString& text) {
        // The comparison ends the round trip: typing sets the controller, whose signal comes back
        // here with the same text. Setting it again would move the cursor to the start and drop
        // the undo history at each key.
        if (_multi->toPlainText() != text) {
            _multi->setPlainText(text);
        }
    });
    boxLayout->addWidget(_multi);
    column->addWidget(box);
    _applyMultiLineLook();
    // The style sheet and the palette hold fixed colours, so they have to be built again when the
    // theme changes.
    AppTheme::listen(this, [this] { _applyMultiLineLook(); });
    if (_options.autofocus) {
        AutoFocus::take(_multi);
    }
}

QWidget* ComplexTextInput::editor() const {
    return _single != nullptr ? _single->editor() : static_cast<QWidget*>(_multi);
}

void ComplexTextInput::_applyMultiLineLook() {
    const TextStyle text = KitStyle::text(TextStyleName::f_14_black80);
    const TextStyle hint = KitStyle::text(TextStyleName::f_12_black20);
    _multi->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; border-radius: 4px;"
                                         " padding: 10px 12px 10px 12px; %1 }")
                              .arg(text.fontStyleSheet()));
    QPalette palette = _multi->palette();
    palette.setColor(QPalette::PlaceholderText, hint.color);
    _multi->setPalette(palette);
    // Exactly the given number of lines, never under 88 pixels.
    const int lines = QFontMetrics(text.font()).lineSpacing() * _options.maxLines;
    // The 20 is the top and bottom padding of 10 in the style sheet above; change them together.
    // With a line spacing of 20 and a document margin of 4, five lines take 100 + 28 = 128 pixels,
    // while two take 68 and are raised to 88.
    const int margins = 2 * int(_multi->document()->documentMargin()) + 20;
    _multi->setFixedHeight(std::max(88, lines + margins));
}

void ComplexTextInput::_updateCounter() {
    if (_counter == nullptr) {
        return;
    }
    // UTF-16 code units, as the limit counts them.
    const qsizetype length = _controller->text().size();
    // With a maximum of 20, a text of 20 does not warn, and one of 21 shows "21/20" and does. A
    // character outside the basic plane, such as most emoji, counts as two.
    _counterWarns = length > _options.maxLength;
    _counter->setText(QStringLiteral("%1/%2").arg(length).arg(_options.maxLength));
    WidgetStyle::setTextStyle(_counter, _counterWarns ? TextStyleName::f_12_blue1 : TextStyleName::f_12_black80);
}

bool ComplexTextInput::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _multi && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            // The go action submits; Shift+Enter still starts a new line.
            if (_options.onSubmit) {
                _options.onSubmit();
            }
            // The key is taken even without an action, so a plain Enter never adds a line.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
